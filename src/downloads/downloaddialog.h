#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "downloads/purchasedialog.h"

class PlayListItem;
class QLabel;
class QNetworkAccessManager;
class QRadioButton;
struct Entity_Music;

// Buying one track: the service prices it in up to three qualities (320
// kbps, lossless, 64 kbps); the member picks one and a download folder; a
// 64 kbps download is free (ten a day, counted here), a paid quality asks
// the service for the download address, which charges the member. The
// track then joins the download queue (table and model) and the dialog
// closes with signal_ChangeToDownloadTab().
//
// Refusals made here: no folder, no quality, the day's free downloads used
// up, a VIP-only work for a member whose VIP flag is "0"; a track already
// queued or downloaded asks whether to download it again. The service's
// answer decides about money.
//
// GUI thread only; the two requests run as described in PurchaseDialog.
class DownloadDialog : public PurchaseDialog
{
    Q_OBJECT
public:
    enum Quality { High = 0, Lossless = 1, Low = 2 };

    explicit DownloadDialog(QWidget *parent = nullptr);
    ~DownloadDialog() override;

    // Takes ownership of music.
    void reloadCenter(Entity_Music *music);
    void reloadCenter(PlayListItem *item);

    // The track record; null before reloadCenter().
    const Entity_Music *music() const { return m_music.get(); }

    QRadioButton *checkButton(Quality quality) const { return m_options[quality].check; }
    QLabel *vipLabel(Quality quality) const { return m_options[quality].vip; }
    QLabel *sizeLabel(Quality quality) const { return m_options[quality].size; }
    QLabel *priceLabel(Quality quality) const { return m_options[quality].price; }
    QLabel *wordsLabel(Quality quality) const { return m_options[quality].words; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *badgeLabel() const { return m_badgeLabel; }
    QString badgePicture() const { return m_badgePicture; }
    QLabel *spectrumLabel() const { return m_spectrumLabel; }

    // The free 64 kbps downloads of a day.
    static constexpr int kFreePerDay = 10;

private slots:
    void bntDownload_Click();
    void bntReDownload_Click();
    void chkHighToggleSlot();
    void chkHigh3ToggleSlot();
    void chkLowToggleSlot();

private:
    struct Option
    {
        QRadioButton *check = nullptr;
        QLabel *picture = nullptr;
        QLabel *vip = nullptr;
        QLabel *placeholder = nullptr;
        QLabel *words = nullptr;
        QLabel *size = nullptr;
        QLabel *price = nullptr;
    };
    // Where a purchase goes, fixed at the click.
    struct Target
    {
        QString format;
        QString musickey;
        QString folder;
    };

    void initTitle();
    void initCenter();
    Option makeOption(const QString &text, const QString &picture, const QString &words, bool vipMark);
    void handleDownloaded(const QList<Entity_Download_Info> &prices);
    void handleReqDownloadInfo(const PurchaseAnswer &answer, const Target &target);
    void loadTupu(const QString &name, bool high, int trackId);
    void showCount(Quality quality);
    // True when the key is in the queue or among the finished downloads.
    bool alreadyHave(const QString &musickey) const;
    void askReDownload(const QString &musickey);
    // The queue and finished rows of a key the member chose to download
    // again, removed just before its new row goes in.
    void dropReplaced(const QString &musickey);
    bool freeQuotaAllows();
    void enqueue(const Target &target, bool paid, const QString &backInfo);

    std::unique_ptr<Entity_Music> m_music;
    Option m_options[3];
    QList<Entity_Download_Info> m_prices;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_badgeLabel = nullptr;
    QString m_badgePicture;
    QLabel *m_countLabel = nullptr;
    QLabel *m_spectrumLabel = nullptr;
    QNetworkAccessManager *m_pictures = nullptr;
    QString m_reDownloadKey;
    // The key "确定重新下载" was chosen for; its old rows stay until the
    // new download is queued.
    QString m_replacing;
};
