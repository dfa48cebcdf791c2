#include "transfer/musiclabeldelegate.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

MusicLabelDelegate::MusicLabelDelegate(QObject *parent)
    : QItemDelegate(parent)
    , m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    // Titles and status words are shown as they are, never as markup.
    m_label->setTextFormat(Qt::PlainText);
}

MusicLabelDelegate::~MusicLabelDelegate()
{
    delete m_label;
}

QSize MusicLabelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 25);
}

void MusicLabelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
    painter->save();
    // The label lays the cell out: the picture, when there is one, replaces
    // the text; either sits in the middle.
    m_label->resize(option.rect.size());
    if (!m_path.isEmpty()) {
        const QPixmap picture(m_path);
        const QRect box = QStyle::alignedRect(Qt::LeftToRight, m_label->alignment(), picture.size(), option.rect);
        painter->drawPixmap(box, picture);
    } else {
        m_label->setText(index.data(Qt::UserRole + 5).toString());
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect, int(m_label->alignment()), m_label->text());
    }
    painter->restore();
}
