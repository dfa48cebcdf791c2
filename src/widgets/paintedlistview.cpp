/*
 * Gives the painted lists their model-independent behaviour: font settings, skin repaint, resizing
 * and drag filtering. Subclasses supply loadColors() and updateList(). readFontSettings() creates
 * m_metrics, so it must run before text is measured with it.
 */
#include "widgets/paintedlistview.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QSettings>

#include "qmmp.h"
#include "utility/globalvariables.h"
#include "widgets/skin.h"
#include "widgets/referencedrop.h"

PaintedListBase::PaintedListBase(QWidget *parent)
    : QWidget(parent)
    , m_skin(Skin::instance())
{
    connect(m_skin, &Skin::skinChanged, this, &PaintedListBase::updateSkin);
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking, true);
    // Only set up here; dragSelection() starts it when the pointer is outside the view.
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
}

PaintedListBase::~PaintedListBase() = default;

void PaintedListBase::readFontSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    m_font.fromString(settings.value(QStringLiteral("pl_font"), QApplication::font().toString()).toString());
    // A positive program size overrides the one stored in pl_font; otherwise the stored size
    // stays.
    if (GlobalVariables::g_FontSize > 0)
        m_font.setPointSize(GlobalVariables::g_FontSize);
    m_showNumbers = settings.value(QStringLiteral("pl_show_numbers"), true).toBool();
    m_alignNumbers = settings.value(QStringLiteral("pl_align_numbers"), false).toBool();
    // Built last, since metrics do not follow later changes to the font.
    m_metrics = std::make_unique<QFontMetrics>(m_font);
}

void PaintedListBase::updateSkin()
{
    loadColors();
    update();
}

void PaintedListBase::resizeEvent(QResizeEvent *event)
{
    // The row state learns the height first, because updateList() reads the rows that fit.
    m_state.resize(height());
    updateList();
    QWidget::resizeEvent(event);
}

void PaintedListBase::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        ReferenceDrop::accept(event);
    else
        event->ignore();
}
