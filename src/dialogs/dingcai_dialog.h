#pragma once

#include <QStringList>
#include <QWidget>

class RoundImageView;
struct Entity_MusicIfo;

// STAND-IN for the listeners card that the settings dialogs build later
// (it will replace this file). It has the real card's name, constructor and
// loadData(), so that the player bar can show it under its listener count.
//
// Shows the 120-pixel pictures of up to five listeners of a statistics
// record (by their home ids); the record is read at once and not kept.
// GUI thread only.
class Dingcai_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit Dingcai_Dialog(QWidget *parent = nullptr);
    ~Dingcai_Dialog() override;

    void loadData(Entity_MusicIfo *record);

    // Home ids whose pictures the card shows, in order.
    QStringList shownIds() const { return m_ids; }

private:
    QList<RoundImageView *> m_pictures;
    QStringList m_ids;
};
