/*
 * Shows a fixed-size picture bubble where the caller asks and takes it away again through one
 * single-shot timer or a click.
 */
#include "account/popviphighmusic.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

popVipHighMusic::popVipHighMusic(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_picture(new QLabel(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("popVipHighMusic"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    resize(149, 40);

    m_picture->setPixmap(QPixmap(QStringLiteral(":/dialogui/viptip")));
    m_picture->setFixedSize(149, 40);

    m_timer->setInterval(5000);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

popVipHighMusic::~popVipHighMusic() = default;

void popVipHighMusic::showMetaData(QString, int x, int y)
{
    // An earlier countdown ends here and a full one begins below: shown at 0 and again at 3000 ms,
    // the bubble goes at 8000 ms, not at 5000.
    m_timer->stop();
    updateGeometry();
    update();
    show();
    move(x, y);
    m_timer->start();
}

void popVipHighMusic::mousePressEvent(QMouseEvent *)
{
    hide();
}

void popVipHighMusic::paintEvent(QPaintEvent *)
{
    // Nothing: neither frame nor background, only the picture label.
}
