#pragma once

#include <QItemDelegate>

class QCheckBox;

// Paints a check box, ticked by Qt::UserRole + 1, centred in each cell of
// its column. The one check box is never shown: it is a stencil rendered
// into every cell, so a list of any length costs one widget. GUI thread
// only.
class MusicCheckBoxDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit MusicCheckBoxDelegate(QObject *parent = nullptr);
    ~MusicCheckBoxDelegate() override;

    // The cell's width, 25 high.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    QCheckBox *m_checkBox;
};
