#include "widgets/popupwidget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
const char *const kIcon = ":/notifier_icon.png";
}

PopupWidget::PopupWidget(QWidget *parent)
    : QFrame(parent)
    , m_hideTimer(new QTimer(this))
    , m_textLabel(new QLabel(this))
    , m_iconLabel(new QLabel(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("PopupWidget"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The panel picture has rounded corners: let the desktop show beside them.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(290, 118);

    // Notices may carry the service's own texts: never interpret them.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setObjectName(QStringLiteral("PopupWidgetText"));
    m_iconLabel->setFixedSize(32, 32);
    m_iconLabel->setPixmap(QPixmap(QLatin1String(kIcon)));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowOpacity(0.8);

    m_hideTimer->setInterval(2000);
    m_hideTimer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the notice stays its full time.
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

PopupWidget::~PopupWidget() = default;

QString PopupWidget::text() const
{
    return m_textLabel->text();
}

void PopupWidget::showMetaData(const QString &text)
{
    m_hideTimer->stop();
    m_textLabel->setText(text);
    m_textLabel->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    m_iconLabel->setPixmap(QPixmap(QLatin1String(kIcon)));
    m_iconLabel->setFixedSize(32, 32);
    updateGeometry();
    update();
    show();
    placeOnScreen();
    m_hideTimer->start();
    emit shown(text);
}

void PopupWidget::placeOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + area.width() / 2 - width() / 2, area.y() + 5 + area.height() / 2 - height() / 2);
}

void PopupWidget::mousePressEvent(QMouseEvent *)
{
    hide();
}

void PopupWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/dialogui/toast")));
}
