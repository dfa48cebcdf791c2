#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class RoundImageView;
struct Entity_MusicIfo;

// The listeners card under the player bar's listen count: the circular
// pictures of up to five listeners of a track (by their home ids) and a
// "more" mark when there are five or more. The player bar shows and hides
// it; the record is read at once and not kept. Shown, it holds the
// keyboard focus: Escape puts it away as leaving the count does, and the
// window beneath gets the keys back.
//
// GUI thread only.
class Dingcai_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit Dingcai_Dialog(QWidget *parent = nullptr);
    ~Dingcai_Dialog() override;

    void loadData(Entity_MusicIfo *info);

    // The home ids whose pictures the card asked for, in order.
    QStringList shownIds() const { return m_ids; }
    // The five avatar places and the "more" place.
    QList<RoundImageView *> places() const { return m_places; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<RoundImageView *> m_places;
    QStringList m_ids;
};
