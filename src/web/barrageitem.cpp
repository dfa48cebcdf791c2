#include "web/barrageitem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

BarrageItem::BarrageItem(QWidget *parent)
    : QWidget(parent)
{
}

BarrageItem::~BarrageItem() = default;

void BarrageItem::init(QString text)
{
    m_textLabel = new QLabel(QStringLiteral(" %1").arg(text));
    // Comments are the listeners' words: never rich text.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setStyleSheet(QStringLiteral(
        "color:black;background-image:url(:/dialogui/message_bg);background-repeat:repeat-x;"));
    m_textLabel->setMinimumHeight(23);
    m_textLabel->setMaximumHeight(23);

    auto *left = new QLabel;
    left->setPixmap(QPixmap(QStringLiteral(":/dialogui/message_bg_left")));
    auto *right = new QLabel;
    right->setPixmap(QPixmap(QStringLiteral(":/dialogui/message_bg_right")));

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left, 0, Qt::AlignLeft);
    layout->addWidget(m_textLabel, 0, Qt::AlignLeft);
    layout->addWidget(right, 0, Qt::AlignLeft);
    layout->addStretch();

    setLayout(layout);
    // As wide as what it shows: a new label's own width (hundreds of
    // pixels) would leave a clear band over the page that takes the
    // member's clicks for as long as the bubble stays.
    resize(sizeHint().width(), 23);
}

QString BarrageItem::text() const
{
    return m_textLabel ? m_textLabel->text() : QString();
}
