/*
 * Paints the time digit by digit into an off-screen pixmap and hands that to the base class.
 * setTime() draws whenever it is called; setNeedToShowTime() only governs the delayed blanking and
 * whether clicks and skin changes redraw the last time. The click's choice is read in the
 * constructor and written back in the destructor.
 */
#include "widgets/timeindicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include "qmmp.h"
#include "widgets/skin.h"

namespace {
const QSize kCanvasSize(130, 26);
}

TimeIndicator::TimeIndicator(QWidget *parent)
    : PixmapWidget(parent)
    , m_canvas(kCanvasSize)
    , m_skin(Skin::instance())
    , m_resetTimer(nullptr)
{
    readSettings();
    // Safe before the timer exists, since reset() only touches the canvas.
    reset();
    connect(m_skin, &Skin::skinChanged, this, &TimeIndicator::updateSkin);
    m_resetTimer = new QTimer(this);
    m_resetTimer->setInterval(125);
    m_resetTimer->setSingleShot(true);
    connect(m_resetTimer, &QTimer::timeout, this, &TimeIndicator::reset);
}

TimeIndicator::~TimeIndicator()
{
    writeSettings();
}

void TimeIndicator::setTime(int seconds)
{
    m_time = seconds;
    m_canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is handed on.
        QPainter painter(&m_canvas);
        const int t = qMax(0, seconds);
        // The hundreds digit appears from 100 minutes on: 6125 s gives 1, 0, 2 and 0, 5, that is
        // 102:05. A negative time counts as 0.
        if (t >= 6000)
            painter.drawPixmap(2, 0, m_skin->getNumberGlyph(uint((t / 6000) % 10)));
        painter.drawPixmap(26, 0, m_skin->getNumberGlyph(uint((t / 600) % 10)));
        painter.drawPixmap(52, 0, m_skin->getNumberGlyph(uint((t / 60) % 10)));
        painter.drawPixmap(86, 0, m_skin->getNumberGlyph(uint((t % 60) / 10)));
        painter.drawPixmap(112, 0, m_skin->getNumberGlyph(uint((t % 60) % 10)));
    }
    setPixmap(m_canvas);
}

void TimeIndicator::setSongDuration(int seconds)
{
    m_songDuration = seconds;
}

void TimeIndicator::setNeedToShowTime(bool show)
{
    m_needToShowTime = show;
    // Showing again within the 125 ms cancels the blanking, so a short stop does not flicker.
    if (show)
        m_resetTimer->stop();
    else
        m_resetTimer->start();
}

void TimeIndicator::reset()
{
    m_canvas.fill(Qt::transparent);
    setPixmap(m_canvas);
}

void TimeIndicator::updateSkin()
{
    m_canvas = QPixmap(kCanvasSize);
    if (m_needToShowTime)
        setTime(m_time);
}

void TimeIndicator::mousePressEvent(QMouseEvent *event)
{
    if (m_needToShowTime && event->button() == Qt::LeftButton) {
        m_elapsed = !m_elapsed;
        setTime(m_time);
    }
    QWidget::mousePressEvent(event); // the press goes on to the parent too
}

// An empty handler leaves the event accepted, so unlike the press it does not reach the parent.
void TimeIndicator::mouseReleaseEvent(QMouseEvent *)
{
}

void TimeIndicator::mouseMoveEvent(QMouseEvent *)
{
}

void TimeIndicator::readSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    m_elapsed = settings.value(QStringLiteral("disp_elapsed"), true).toBool();
    settings.endGroup();
}

void TimeIndicator::writeSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    settings.setValue(QStringLiteral("disp_elapsed"), m_elapsed);
    settings.endGroup();
}
