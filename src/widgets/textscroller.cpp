#include "widgets/textscroller.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include "soundcore.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/skin.h"

namespace {
const QSize kStaticSize(150, 15);
const int kBaseline = 12;
const int kTickMs = 50;
// Buffering states since the last new track before the member is told the
// network is slow.
const int kSlowNetworkCount = 3;

// The engine reports buffering at the start of every track, files on disk
// included; only a stream's buffering says anything about the network.
bool isStreamAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
}

TextScroller::TextScroller(const QString &colorName, QWidget *parent)
    : QWidget(parent)
    , m_colorName(colorName)
    , m_defaultText(QStringLiteral("欢迎使用Sonvi。"))
    , m_skin(Skin::instance())
    , m_core(SoundCore::instance())
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &TextScroller::addOffset);
    m_timer->start();

    connect(m_skin, &Skin::skinChanged, this, &TextScroller::updateSkin);
    if (m_core) {
        connect(m_core, &SoundCore::stateChanged, this, &TextScroller::processState);
        connect(m_core, &SoundCore::metaDataChanged, this, &TextScroller::processMetaData);
        // A strip made while a track plays or waits paused (the mini
        // window, made anew each time) starts with that track's name: the
        // engine told it before the strip was listening. Stopped, it greets.
        if (m_core->state() != Qmmp::Stopped)
            m_titleText = m_core->mname();
    } else {
        qWarning("TextScroller: no sound engine, the title will not follow playback");
    }
    updateSkin();
}

TextScroller::~TextScroller()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Skinned/autoscroll"), true);
}

bool TextScroller::isTicking() const
{
    return m_timer->isActive();
}

void TextScroller::setText(const QString &text)
{
    m_text = text;
    updateText();
}

void TextScroller::setBufferingText(const QString &text)
{
    m_bufferText = text;
}

void TextScroller::clear()
{
    m_text.clear();
    updateText();
}

void TextScroller::updateText()
{
    if (!m_text.isEmpty()) {
        renderStatic(m_text);
        m_timer->stop();
    } else if (!m_bufferText.isEmpty()) {
        renderStatic(m_bufferText);
        m_timer->stop();
    } else if (!m_titleText.isEmpty()) {
        renderScrolling(m_titleText);
        // Hidden strips wait for showEvent.
        if (isVisible())
            m_timer->start();
    } else {
        renderStatic(m_defaultText);
        m_timer->stop();
    }
    update();
}

void TextScroller::renderStatic(const QString &text)
{
    m_shownText = text;
    m_scrolling = false;
    // Drawn at the next paint: the strip is made on the way to the window's
    // first map, and the bold face of its text is loaded and drawn by
    // nothing else there. The old picture stays until then, so that a drag
    // begun on a scrolling title still has its width.
    m_staticPending = true;
}

void TextScroller::drawPendingStatic() const
{
    if (!m_staticPending)
        return;
    m_staticPending = false;
    m_pixmap = QPixmap(kStaticSize);
    m_pixmap.fill(Qt::transparent);
    QPainter painter(&m_pixmap);
    painter.setPen(m_color);
    painter.setFont(m_font);
    painter.drawText(0, kBaseline, m_shownText);
}

void TextScroller::renderScrolling(const QString &text)
{
    m_shownText = text;
    m_scrolling = true;
    m_staticPending = false;
    const QString unit = text + QStringLiteral("   ");
    const int w = qMax(1, m_metrics->horizontalAdvance(unit));
    const int n = kStaticSize.width() / w + 1;
    m_pixmap = QPixmap(n * w, kStaticSize.height());
    m_pixmap.fill(Qt::transparent);
    {
        QPainter painter(&m_pixmap);
        painter.setPen(m_color);
        painter.setFont(m_font);
        painter.drawText(0, kBaseline, unit.repeated(n));
    }
    m_firstOffset = 0;
    m_secondOffset = m_pixmap.width();
}

void TextScroller::addOffset()
{
    if (!m_scrolling) {
        m_timer->stop();
        return;
    }
    const int w = m_pixmap.width();
    --m_firstOffset;
    --m_secondOffset;
    if (m_firstOffset < -w)
        m_firstOffset = w;
    if (m_secondOffset < -w)
        m_secondOffset = w;
    updateTextRows();
}

void TextScroller::updateTextRows()
{
    // The strip is taller than its line of text, and whatever lies beneath
    // it repaints with it twenty times a second: a step repaints the text's
    // rows only.
    update(0, 0, width(), m_pixmap.height());
}

void TextScroller::paintEvent(QPaintEvent *)
{
    drawPendingStatic();
    QPainter painter(this);
    if (m_scrolling) {
        painter.drawPixmap(m_firstOffset, 0, m_pixmap);
        painter.drawPixmap(m_secondOffset, 0, m_pixmap);
    } else {
        painter.drawPixmap(4, 0, m_pixmap);
    }
}

void TextScroller::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    if (event->button() == Qt::LeftButton && m_scrolling) {
        m_timer->stop();
        m_pressOffset = event->x() - m_firstOffset;
        m_dragging = true;
        return;
    }
    QWidget::mousePressEvent(event);
}

void TextScroller::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int w = m_pixmap.width();
    int d = (event->x() - m_pressOffset) % w; // C++ keeps the dividend's sign
    if (d > 0)
        d -= w;
    m_firstOffset = d;
    m_secondOffset = d + w;
    updateTextRows();
}

void TextScroller::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        m_dragging = false;
        return;
    }
    if (event->button() == Qt::LeftButton && m_scrolling) {
        m_timer->start();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
    m_dragging = false;
}

void TextScroller::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_scrolling)
        m_timer->start();
}

void TextScroller::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void TextScroller::setProgress(int percent)
{
    m_bufferText = QStringLiteral("缓冲: %1%").arg(percent);
    updateText();
}

void TextScroller::processState(Qmmp::State state)
{
    switch (state) {
    case Qmmp::Playing:
        disconnect(m_core, &SoundCore::bufferingProgress, this, &TextScroller::setProgress);
        m_bufferText.clear();
        updateText();
        break;
    case Qmmp::Stopped:
        // A stop while buffering ends the buffering too; without this the
        // last percentage would stay in place of the welcome text.
        disconnect(m_core, &SoundCore::bufferingProgress, this, &TextScroller::setProgress);
        m_bufferText.clear();
        m_titleText.clear();
        updateText();
        break;
    case Qmmp::Buffering:
        connect(m_core, &SoundCore::bufferingProgress, this, &TextScroller::setProgress, Qt::UniqueConnection);
        if (isStreamAddress(m_core->url()) && ++m_bufferingCount >= kSlowNetworkCount) {
            m_bufferingCount = 0;
            if (GlobalVariables::g_PopupWidget)
                GlobalVariables::g_PopupWidget->showMetaData(QStringLiteral("你当前的网速比较慢，建议暂停一会。"));
        }
        break;
    case Qmmp::Paused:
    case Qmmp::NormalError:
    case Qmmp::FatalError:
        break;
    }
}

void TextScroller::processMetaData()
{
    m_bufferingCount = 0;
    m_titleText = m_core ? m_core->mname() : QString();
    updateText();
}

void TextScroller::updateSkin()
{
    m_color.setNamedColor(m_colorName);
    setCursor(m_skin->getSkinCursor(Skin::CurTitleBar));
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    m_font.fromString(settings.value(QStringLiteral("Skinned/mw_font"), QApplication::font().toString()).toString());
    m_font.setWeight(QFont::Bold);
    m_font.setPointSize(GlobalVariables::g_FontSize);
    m_metrics = std::make_unique<QFontMetrics>(m_font);
    updateText();
}
