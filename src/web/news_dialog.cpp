/*
 * Builds a frameless window around a web view and draws its title row, background and dragging
 * itself. The constructor wires the view and the page bridge first and loads the news address
 * last. Each time the page's window object is cleared, the bridge is attached again, and the
 * page's questions then arrive as bridge signals that PageMember answers. Mouse events move the
 * window through a drag offset kept between press and release, and a state change rebuilds the
 * window flags.
 */
#include "web/news_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "webview/dorevapi.h"
#include "webview/linkpolicy.h"
#include "service/pagemessage.h"
#include "webview/servicehosts.h"
#include "webview/webview.h"
#include "webview/webviewsetup.h"
#include "web/pagemember.h"
#include "widgets/pushbutton.h"

Qt::WindowFlags News_Dialog::ownFlags()
{
    return Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint;
}

News_Dialog::News_Dialog(QWidget *parent)
    : QDialog(parent)
{
    resize(700, 450);
    setWindowFlags(ownFlags());
    // With a translucent background the system fills nothing behind the widgets; what shows there
    // comes from paintEvent.
    setAttribute(Qt::WA_TranslucentBackground);

    m_logoLabel = new QLabel(this);
    m_logoLabel->setFixedSize(105, 24);
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/dialogui/zoda_logo")));
    m_logoLabel->setScaledContents(true);
    const QString name = GlobalVariables::currentUserInfo ? GlobalVariables::currentUserInfo->HYname : QString();
    m_greetingLabel = new QLabel(QStringLiteral("你好:%0").arg(name), this);
    // Plain text keeps a member name that contains markup from being rendered as rich text.
    m_greetingLabel->setTextFormat(Qt::PlainText);
    m_greetingLabel->setStyleSheet(QStringLiteral("color:grey;"));
    m_greetingLabel->setFixedHeight(25);
    m_minButton = new PushButton(this);
    m_minButton->setPicName(QStringLiteral(":/mini/minimin"));
    connect(m_minButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    m_closeButton = new PushButton(this);
    m_closeButton->setPicName(QStringLiteral(":/mini/miniclose"));
    // Hiding keeps the page, its state and the bridge alive, so showing the window again needs no
    // new load.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);

    m_titleLayout = new QHBoxLayout;
    m_titleLayout->addWidget(m_logoLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLayout->addSpacing(30);
    m_titleLayout->addWidget(m_greetingLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLayout->addStretch();
    m_titleLayout->addWidget(m_minButton, 0, Qt::AlignLeft | Qt::AlignTop);
    m_titleLayout->addSpacing(5);
    m_titleLayout->addWidget(m_closeButton, 0, Qt::AlignLeft | Qt::AlignTop);
    m_titleLayout->addSpacing(5);
    m_titleLayout->setContentsMargins(10, 5, 5, 0);

    m_centerLayout = new QVBoxLayout;
    m_centerLayout->setContentsMargins(0, 0, 0, 0);
    m_centerLayout->setSpacing(0);

    // Plug-ins stay off here too: the news page needs none, and they are the
    // one part of a page that runs outside the web engine's sandbox.
    m_webView = new WebView(this);
    m_webView->engineWidget()->setContextMenuPolicy(Qt::NoContextMenu);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_webView->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_webView->setLinkRule(LinkPolicy::forNewsDialog);
    // Clicked links and requests for a new window share one handler, so both follow the same path.
    connect(m_webView, &WebView::linkClicked, this, &News_Dialog::openLinkSlot);
    connect(m_webView, &WebView::windowRequested, this, &News_Dialog::openLinkSlot);
    m_bridge = new DorevApi(this);
    // Clearing the window object drops whatever was attached to it, so the bridge has to be put
    // back for every new page, not just once here.
    connect(m_webView, &WebView::windowObjectCleared, this, &News_Dialog::attachWindowObject);
    connect(m_bridge, &DorevApi::signal_loadUser, this, &News_Dialog::slot_loadUser);
    connect(m_bridge, &DorevApi::signal_loadUserVip, this, &News_Dialog::slot_loadUserVip);
    connect(m_bridge, &DorevApi::signal_loadUserPCID, this, &News_Dialog::slot_loadUserPCID);
    // Loading comes after the link rule and the connections, so the first page already finds them
    // in place.
    m_webView->load(QUrl(GlobalVariables::dj_dj_news_url, QUrl::TolerantMode));

    m_centerLayout->addWidget(m_webView, 1);
    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(5);
    m_mainLayout->addLayout(m_titleLayout);
    m_mainLayout->addLayout(m_centerLayout, 1);
    m_mainLayout->addStretch();
    m_mainLayout->setContentsMargins(6, 0, 6, 6);
    setLayout(m_mainLayout);
    setStyleSheet(QStringLiteral("font-size:12px;"));
}

News_Dialog::~News_Dialog() = default;

QString News_Dialog::greetingText() const
{
    return m_greetingLabel->text();
}

void News_Dialog::attachWindowObject()
{
    WebViewSetup::attachBridge(m_webView, m_bridge);
}

void News_Dialog::openLinkSlot(QUrl url)
{
    m_webView->followLink(url);
}

QString News_Dialog::slot_loadUser(QString)
{
    return PageMember::name(m_webView);
}

// A signed-out member reads as "0", while a page that is not the service's, or a missing member
// record, gets an empty text.
QString News_Dialog::slot_loadUserVip(QString)
{
    return PageMember::field(m_webView, &Entity_Userinfo::HYVIP, QStringLiteral("0"));
}

QString News_Dialog::slot_loadUserPCID(QString)
{
    return PageMember::machineId(m_webView);
}

void News_Dialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    // The offset is the pointer's distance from the window's corner. A press at (500, 300) on a
    // window at (400, 200) stores (100, 100); moving to (520, 310) then puts the window at (420,
    // 210).
    m_dragOffset = event->globalPos() - pos();
    QDialog::mousePressEvent(event);
}

void News_Dialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void News_Dialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void News_Dialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outline: a 700 by 450 window gives a rectangle at (1, 1) of
    // 698 by 448. The picture is stretched over the same rectangle after the outline, and without
    // a picture only the outline is drawn.
    const QRect area(1, 1, width() - 2, height() - 2);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(area);
    const QPixmap picture(QStringLiteral(":/dialogui/zoda_bg"));
    if (!picture.isNull())
        painter.drawPixmap(area, picture, picture.rect());
}

void News_Dialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Re-applying the flags brings the frameless window back from the task
    // bar; the state changes that this causes itself are not acted on again.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && !m_restoring) {
        // Changing flags and showing the window can raise further state changes, which would
        // re-enter this branch without the guard.
        m_restoring = true;
        // Qt ignores flags equal to the current ones, so a different set goes in first to make the
        // next call take effect.
        setWindowFlags(Qt::Window);
        setWindowFlags(ownFlags());
        // setWindowFlags hides the window, so it must be shown again explicitly.
        showNormal();
        activateWindow();
        m_restoring = false;
    }
}
