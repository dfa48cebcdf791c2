#pragma once

#include "transfer/musiccheckboxdelegate.h"

// The check-box cell filled first with the Qt::GlobalColor numbered by
// Qt::UserRole + 4 (0, white, when unset). GUI thread only.
class MusicQueryTableDelegate : public MusicCheckBoxDelegate
{
    Q_OBJECT
public:
    explicit MusicQueryTableDelegate(QObject *parent = nullptr);
    ~MusicQueryTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
