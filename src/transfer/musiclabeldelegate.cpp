#include "transfer/musiclabeldelegate.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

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
    m_label->setText(index.data(Qt::UserRole + 5).toString());
    if (!m_path.isEmpty())
        m_label->setPixmap(QPixmap(m_path));
    m_label->resize(option.rect.size());
    m_label->render(painter, option.rect.topLeft(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}
