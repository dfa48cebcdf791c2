#pragma once

#include <QList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QMovie;
struct Entity_ChunShao;

// The mix-segment list of the player bar: one row per segment ("[showTime]"
// and the title), the segment now playing marked with an animated picture.
// A click on a row emits sign_Seeking(start in ms, row). It shows the
// player bar's list, which it does not own, and hides when its window is
// deactivated or on Escape.
//
// GUI thread only.
class ChunShao_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit ChunShao_Dialog(QWidget *parent = nullptr);
    ~ChunShao_Dialog() override;

    // Keeps the list and rebuilds the rows.
    void loadData(QList<Entity_ChunShao *> *list);
    // Moves the marker to row.
    void resetData(int row);

    QList<Entity_ChunShao *> *segments() const { return m_list; }
    QListWidget *listWidget() const { return m_listWidget; }
    // The row whose marker shows the animation, -1 for none.
    int markedRow() const;
    QMovie *marker() const { return m_marker; }

signals:
    void sign_Seeking(qint64 ms, int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void singleclicked(QListWidgetItem *item);

private:
    QList<Entity_ChunShao *> *m_list = nullptr;
    QMovie *m_marker = nullptr;
    QListWidget *m_listWidget;
};
