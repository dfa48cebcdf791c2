#pragma once

#include <QList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
struct Entity_ChunShao;

// STAND-IN for the mix-segment list that the settings dialogs build later
// (it will replace this file). It has the real popup's name, constructor,
// loadData(), resetData() and sign_Seeking(), so that the player bar can
// show it beside its mix button and seek from it.
//
// One 300 x 35 row per piece ("[showTime] QSmusicName"); the piece whose
// current flag is set carries the playing mark. A click on a row emits
// sign_Seeking(start second * 1000, row). The popup hides itself when its
// window loses activation. It does not own the list it shows (the player
// bar keeps it alive). GUI thread only.
class ChunShao_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit ChunShao_Dialog(QWidget *parent = nullptr);
    ~ChunShao_Dialog() override;

    void loadData(QList<Entity_ChunShao *> *segments);
    // Moves the playing mark to row.
    void resetData(int row);

    QList<Entity_ChunShao *> *segments() const { return m_segments; }
    // Row with the playing mark, -1 for none.
    int markedRow() const { return m_markedRow; }
    QListWidget *listWidget() const { return m_list; }

signals:
    void sign_Seeking(qint64 ms, int row);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rowClicked(QListWidgetItem *item);

    QListWidget *m_list;
    QList<Entity_ChunShao *> *m_segments = nullptr;
    int m_markedRow = -1;
};
