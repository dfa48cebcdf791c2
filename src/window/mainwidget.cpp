#include "window/mainwidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QVBoxLayout>

#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/util.h"
#include "widgets/pushbutton.h"

namespace {
// The message a second start sends to bring this window forward.
const char kRaiseMessage[] = "bzxbb_hjtppj_dzcw";
}

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Window)
    , m_titleLabel(new QLabel(this))
    , m_versionLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("MainWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(QStringLiteral("Sonvi"));
    resize(1000, 680);
    setMinimumSize(780, 560);

    chooseMachineAddresses();

    m_titleLabel->setObjectName(QStringLiteral("MainTitle"));
    // The header title is looked up under the translator's source text.
    m_titleLabel->setText(QCoreApplication::translate("MainLeftHeaderWidget", "logo_title\xc2\x92"));
    m_titleLabel->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #ffffff;"));
    m_versionLabel->setText(GlobalVariables::g_global_version.trimmed());
    m_versionLabel->setStyleSheet(QStringLiteral("color: #8a8f9c;"));

    auto *minimise = new PushButton(this);
    minimise->setPicName(QStringLiteral(":/sysButton/minimun_button"));
    minimise->setToolTip(tr("minimize"));
    auto *close = new PushButton(this);
    close->setPicName(QStringLiteral(":/sysButton/close_button"));
    close->setToolTip(tr("close"));
    connect(minimise, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(close, &QPushButton::clicked, qApp, &QCoreApplication::quit);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 10, 10);
    header->addWidget(m_titleLabel);
    header->addSpacing(8);
    header->addWidget(m_versionLabel, 0, Qt::AlignBottom);
    header->addStretch();
    header->addWidget(minimise);
    header->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addStretch();
}

MainWidget::~MainWidget() = default;

QString MainWidget::headerTitle() const
{
    return m_titleLabel->text();
}

void MainWidget::chooseMachineAddresses()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString hw = iface.hardwareAddress();
        if (!hw.isEmpty() && hw != QLatin1String("00:00:00:00:00:00")) {
            GlobalVariables::mac_address = hw;
            break;
        }
    }
    GlobalVariables::ip_address = Util::getLocalHostIP();
}

void MainWidget::showWidget()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWidget::handleMessage(const QString &text)
{
    if (text == QLatin1String(kRaiseMessage)) {
        qDebug("MainWidget: brought forward by another start");
        showWidget();
    }
}

void MainWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        qDebug("MainWidget: shown");
    }
}

void MainWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void MainWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void MainWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
