#include "account/popviphighmusic.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>

popVipHighMusic::popVipHighMusic(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_timer(new QTimer(this))
{
    setFixedSize(149, 40);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(5000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

popVipHighMusic::~popVipHighMusic() = default;

void popVipHighMusic::showMetaData(QString, int x, int y)
{
    m_timer->stop();
    move(x, y);
    show();
    m_timer->start();
}

void popVipHighMusic::mousePressEvent(QMouseEvent *)
{
    hide();
}

void popVipHighMusic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/dialogui/viptip")));
}
