/*
 * Builds a titled dialog around one web view and keeps that view to a single link rule. The
 * constructor lays out the title row and the page and wires the view's signals. A derived class
 * then calls loadPage() with the address it wants shown. Clicked links and windows asked for by
 * scripts both come back through openLinkSlot(), while painting reads the current skin name each
 * time.
 */
#include "webview/webpagedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "webview/linkpolicy.h"
#include "webview/webview.h"
#include "widgets/pushbutton.h"
#include "widgets/skinbackground.h"

WebPageDialog::WebPageDialog(const QString &title, QWidget *parent)
    : DropShadowDialog(parent)
{
    resize(700, 500);

    m_logoLabel = new QLabel(this);
    m_logoLabel->setFixedSize(16, 16);
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/sysButton/logo_header")));
    m_logoLabel->setScaledContents(true);
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    m_titleLabel->setFixedHeight(25);
    m_closeButton = new PushButton(this);
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_titleLayout = new QHBoxLayout;
    m_titleLayout->addWidget(m_logoLabel, 0, Qt::AlignVCenter);
    m_titleLayout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    m_titleLayout->addStretch();
    m_titleLayout->addWidget(m_closeButton, 0, Qt::AlignTop);
    m_titleLayout->setSpacing(5);
    m_titleLayout->setContentsMargins(10, 0, 5, 0);

    m_centerLayout = new QVBoxLayout;
    m_centerLayout->setContentsMargins(0, 0, 0, 0);
    m_bottomLayout = new QHBoxLayout;
    m_bottomLayout->setContentsMargins(0, 10, 0, 0);

    m_webView = new WebView(this);
    // Set on the widget that fills the view, since that is where a right click lands; without an
    // engine this is the notice label, so the pointer is not null.
    m_webView->engineWidget()->setContextMenuPolicy(Qt::NoContextMenu);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Needed before the first load: with no rule the view drops every followed link and refuses a
    // redirect to another site.
    m_webView->setLinkRule(LinkPolicy::forPageDialog);
    connect(m_webView, &WebView::linkClicked, this, &WebPageDialog::openLinkSlot);
    connect(m_webView, &WebView::windowRequested, this, &WebPageDialog::openLinkSlot);
    m_centerLayout->addWidget(m_webView, 1);

    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(5);
    m_mainLayout->addLayout(m_titleLayout);
    // The page takes the room; the closing stretch only fills what is left.
    m_mainLayout->addLayout(m_centerLayout, 1);
    m_mainLayout->addLayout(m_bottomLayout);
    m_mainLayout->addStretch();
    m_mainLayout->setContentsMargins(6, 0, 6, 6);
    setLayout(m_mainLayout);
    setStyleSheet(QStringLiteral("font-size:12px;"));
}

WebPageDialog::~WebPageDialog() = default;

QString WebPageDialog::titleText() const
{
    return m_titleLabel->text();
}

void WebPageDialog::loadPage(const QUrl &address)
{
    // Stored even when empty, and not updated by links followed later, so pageAddress() keeps the
    // address the dialog opened with.
    m_pageAddress = address;
    if (!address.isEmpty())
        m_webView->load(address);
}

void WebPageDialog::openLinkSlot(QUrl url)
{
    m_webView->followLink(url);
}

QString WebPageDialog::backgroundPictureFor(const QString &skinName)
{
    return skinBackgroundPicture(skinName);
}

void WebPageDialog::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the skin picture lands on top of its drawing.
    DropShadowDialog::paintEvent(event);

    // Without loaded settings the skin name is empty, and painting still goes on.
    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    paintDialogGround(this, backgroundPictureFor(skin), 35);
}
