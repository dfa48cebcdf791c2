/*
 * Sets up a web view of 300 x 200 with a close button over its upper right corner, in a frameless
 * tool window that starts hidden. Building it loads nothing; the page is requested when loadPage()
 * is called. Each of the three timers is tied to a slot that stops it, and the last slot closes
 * the window too.
 */
#include "dialogs/widget.h"

#include <QTimer>
#include <QVBoxLayout>

#include "utility/globalvariables.h"
#include "webview/webview.h"
#include "widgets/pushbutton.h"

namespace {
// A popup of the service's: its scripts open no windows and it has no
// developer tools.
WebEngine::Options popupOptions()
{
    WebEngine::Options options;
    options.scriptsMayOpenWindows = false;
    options.developerTools = false;
    return options;
}
} // namespace

Widget::Widget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_view(new WebView(nullptr, popupOptions()))
    , m_close(new PushButton(this))
    , m_moveTimer(new QTimer(this))
    , m_stayTimer(new QTimer(this))
    , m_closeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Widget"));
    m_view->setFixedSize(300, 200);
    m_view->engineWidget()->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setScrollBarsShown(false);
    connect(m_view, &WebView::linkClicked, this, &Widget::openLinkSlot);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The margins are zero, so the window takes the view's size. The close button's place is
    // reckoned from this width: 300 - 30 puts it at x = 270.
    setFixedSize(sizeHint());

    connect(m_moveTimer, &QTimer::timeout, this, &Widget::myMove);
    connect(m_stayTimer, &QTimer::timeout, this, &Widget::myStay);
    connect(m_closeTimer, &QTimer::timeout, this, &Widget::myClose);

    m_close->setPicName(QStringLiteral(":/mini/miniclose"));
    m_close->move(width() - 30, 5);
    // The view became a child of the window after the button did, when the layout took it, and
    // would cover the button without this.
    m_close->raise();
    connect(m_close, &PushButton::clicked, this, &QWidget::close);
    hide();
}

Widget::~Widget() = default;

QUrl Widget::pageAddress()
{
    return QUrl(GlobalVariables::serviceBase(QStringLiteral("content")) + QStringLiteral("/miniweb/pop.htm"));
}

void Widget::loadPage()
{
    m_view->load(pageAddress());
}

void Widget::setMsg(QString title, QString content, QString url)
{
    Q_UNUSED(title)
    Q_UNUSED(content)
    Q_UNUSED(url)
}

// The popup is never shown, so no link reaches it.
void Widget::openLinkSlot(QUrl url)
{
    Q_UNUSED(url)
}

// Draws nothing of its own, since the view fills the whole window.
void Widget::paintEvent(QPaintEvent *)
{
}

// The slide-in that nothing starts.
void Widget::myMove()
{
    m_moveTimer->stop();
}

void Widget::myStay()
{
    m_stayTimer->stop();
}

void Widget::myClose()
{
    // A QTimer repeats unless told otherwise, so it is stopped before the window closes.
    m_closeTimer->stop();
    close();
}
