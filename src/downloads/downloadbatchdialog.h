#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "downloads/purchasedialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
struct Entity_Music;

// Buying many tracks at 320 kbps in one purchase: the tracks of a web
// page's message (JSON track objects) or the selected rows of the shown
// list ("part") are priced by the service, shown one row each with their
// work-class marks, price and size, and totalled against the member's
// balances. The download click asks the service to charge for the checked
// tracks that are neither queued nor downloaded yet (or, after "确定重新下载",
// also those) and queues every track of the answer in one transaction.
//
// The totals never block: the service decides about money. Refusals made
// here: no folder, nothing left to buy, VIP-only works for a member whose
// VIP flag is "0".
//
// GUI thread only; the requests run as described in PurchaseDialog.
class DownloadBatchDialog : public PurchaseDialog
{
    Q_OBJECT
public:
    explicit DownloadBatchDialog(QWidget *parent = nullptr);
    ~DownloadBatchDialog() override;

    void setList(QString musicList);

    // The ids of the last price query, joined with ",".
    QString priceIds() const { return m_priceIds; }
    // The ids of the last purchase, joined with ",".
    QString purchaseIds() const { return m_purchaseIds; }
    int trackCount() const { return int(m_tracks.size()); }
    const Entity_Music *track(int index) const;
    QListWidget *trackList() const { return m_trackList; }
    QCheckBox *selectAll() const { return m_chkAll; }
    // The check box of a shown row.
    QCheckBox *rowCheck(int row) const;
    QLabel *countLabel() const { return m_countLabel; }
    QLabel *costLabel() const { return m_costLabel; }
    QLabel *balanceLabel() const { return m_balanceLabel; }

private slots:
    void bntDownload_Click();
    void bntReDownload_Click();
    void bntSkipDownload_Click();
    void chkAll_stateChanged(int state);
    void chkSelect_stateChanged(int state);

protected:
    // The remainder follows the member's balances.
    void memberShown() override;

private:
    void initTitle();
    void initCenter();
    void initBottom();
    void handleDownloaded(const QList<Entity_Download_Info> &prices);
    void handleReqDownloadInfo(const PurchaseAnswer &answer);
    void addRow(const Entity_Download_Info &info);
    void calculateCount();
    Entity_Music *findMusic(qint64 musicid) const;
    // The old rows of the tracks the member chose to download again and
    // the answer has sold, removed before the new rows go in.
    void dropReplaced(const PurchaseAnswer &answer);

    bool m_skip = false;
    QString m_priceIds;
    QString m_purchaseIds;
    QStringList m_downloadedKeys;
    // Keys "确定重新下载" was chosen for; their old rows stay until bought.
    QStringList m_replacing;
    std::vector<std::unique_ptr<Entity_Music>> m_tracks;
    QListWidget *m_trackList = nullptr;
    QCheckBox *m_chkAll = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_costLabel = nullptr;
    QLabel *m_balanceLabel = nullptr;
};
