#pragma once

#include <QList>
#include <QString>

#include "widgets/dropshadowdialog.h"

class MusicFileSenderServer;
class PlayListItem;
class QTableWidgetItem;
class Ui_TransferMusic_UI;

// The window in which the member picks local tracks and sends them to the
// paired phone: local tracks with check boxes on the left, the phone queue
// (table transfer_music_list) with each row's status on the right. "传 歌"
// queues the checked tracks, asking first about tracks already queued, and
// starts the phone link when it is idle; the queue follows the link's
// progress and finished files.
//
// The dialog owns the track items of both lists. Shown without blocking by
// the transfer page, which replaces it on its next start. GUI thread only.
class TransferMusicDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit TransferMusicDialog(QWidget *parent = nullptr);
    ~TransferMusicDialog() override;

    Ui_TransferMusic_UI *form() const { return m_ui; }
    int progressRow() const { return m_progressRow; }
    // The status text a queue row shows for a stored status word.
    static QString statusText(const QString &status);

public slots:
    int exec() override;
    void selectedAllItems(bool check);
    void startToTransferWIFIFiles();

private slots:
    void on_bntClose2_clicked();
    void slot_send_file_finished();
    void solt_itemClicked(QTableWidgetItem *item);
    void slot_send_file_progress(QString musickey, int percent);
    void slot_delete_click(int row, int column);
    void slot_cell_click();

private:
    void createAllItems();
    void createAllTransferItems();
    void reloadQueue();
    QList<PlayListItem *> checkedLocalItems() const;
    void startFiles(const QList<PlayListItem *> &checked);
    void updateSummary();

    Ui_TransferMusic_UI *m_ui;
    QList<PlayListItem *> m_localItems;
    QList<PlayListItem *> m_queueItems;
    MusicFileSenderServer *m_server = nullptr;
    int m_progressRow = -1;
};
