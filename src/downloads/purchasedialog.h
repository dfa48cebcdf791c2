#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include "service/entity_download_info.h"
#include "service/entity_download_url.h"
#include "widgets/dropshadowdialog.h"

class DialogOwner;
class Alert_Dialog;
class DatabaseManager;
class DownloadModel;
class ImageView;
class PushButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLightBoxWidget;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class SettingDialog;
struct Entity_Music;

// The service's answer to a purchase as the dialogs keep it: a plain copy
// of the reader's record, handed from the pool job to the GUI thread.
// What both purchase dialogs read of the store and the download queue.
namespace PurchaseShared {
DatabaseManager *store();
DownloadModel *queueModel();
// True when the queue model holds a row of this musickey.
bool queuedInModel(const QString &musickey);
// The queued and finished rows of these keys go, as for a download bought
// again: a queued row the way the page's delete takes it (task stopped,
// work files and row gone); the file of a finished download stays.
void dropDownloadRows(const QStringList &musickeys);
QLabel *styled(const QString &text, const char *style);
} // namespace PurchaseShared

struct PurchaseAnswer
{
    QString HYVIP;
    QString DJbi;
    QString JinBi;
    QString backValue;
    QString backInfo;
    QList<Entity_Download_Url> urls;
    // The member the request was made for.
    QString member;

    // The request failed (transport error, error status, time-out) or the
    // answer carries no outcome.
    bool failed() const { return backValue.isEmpty(); }
};

// What the single-track and the batch purchase dialogs share: the painted
// frame with its title row, the loading overlay, the member band with the
// top-up and change-member buttons, the download-folder combo (remembered
// folders as AccountItem rows, "更改目录", "下载设置"), the alerts, and the
// two service requests.
//
// The requests run on Qt's global pool. A job works on copies made on the
// GUI thread (addresses built from the member's name and password there)
// and hands its result back through its own future; the handler runs in the
// GUI thread on this dialog, or not at all when the dialog is gone. Only
// one charging request runs at a time: the download button is disabled
// from the price query's start until its answer and again while the
// download-address request runs. A dialog let go with deleteLater() while
// a request runs (an opener replacing it with a new one) stays until that
// answer has been handled, and an alert it raised has been answered: a
// purchase the service has charged for is still queued, or its refusal
// read.
//
// GUI thread only.
class PurchaseDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    ~PurchaseDialog() override;

    ImageView *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *vipMark() const { return m_vipMark; }
    QLabel *djLabel() const { return m_djLabel; }
    QLabel *goldLabel() const { return m_goldLabel; }
    QComboBox *folderBox() const { return m_folderBox; }
    QListWidget *folderList() const { return m_folderList; }
    PushButton *downloadButton() const { return m_downloadButton; }
    QLightBoxWidget *overlay() const { return m_overlay; }
    PushButton *closeButton() const { return m_closeButton; }
    QPushButton *chongButton() const { return m_chongButton; }
    QPushButton *jinBiButton() const { return m_jinBiButton; }
    QPushButton *changeUserButton() const { return m_changeUserButton; }
    QPushButton *changeFolderButton() const { return m_changeFolderButton; }
    QPushButton *settingButton() const { return m_settingButton; }
    Alert_Dialog *alert() const;
    SettingDialog *settingDialog() const;
    // The window's owner of the shared dialogs, for the options "设置" opens.
    void setDialogOwner(DialogOwner *dialogs);
    // True while a price query or a download-address request runs.
    bool isBusy() const { return m_busy; }

    // At exit: waits, at most timeoutMs in all, for the download-address
    // requests still running in any purchase dialog (the service may be
    // charging the member for them) and handles their answers there and
    // then, so that what was bought is queued in the store and downloads at
    // the next start. Runs no event loop: only those requests' own
    // notifications are delivered. False if one was still running.
    static bool settleCharges(int timeoutMs);

    // Asks for the folder of "更改目录", opening at startFolder; the
    // program's own directory chooser unless a test puts another here.
    static std::function<QString(QWidget *parent, const QString &startFolder)> directoryChooser;

    // "2" to "9", "12", "13": only VIP members may download the work.
    static bool isVipOnly(const QString &code);
    // The VIP mark at side x side: the account bar's picture, which is
    // drawn for a bigger place than the dialogs' rows.
    static QPixmap vipPicture(int side);

signals:
    void signal_ChongJi();
    void signal_BuyJinBi();
    void signal_ChangeUser();
    void signal_ChangeToDownloadTab();

public slots:
    void bntChong_DJBi_Click();
    void bntChong_JinBi_Click();
    void bntChangeUser_Click();
    void bntChangeFolder_Click();
    void bntDownloadSetting_Click();
    void showAccount(QString account, QString password);
    void removeAccount(QString account);

protected:
    explicit PurchaseDialog(QWidget *parent);

    bool event(QEvent *event) override;
    // Only a fresh Enter buys: a held one repeats, and the key that opened
    // the dialog (a page's download button, say) would go on to buy what
    // the member has not seen yet. The repeats are stopped here and, when
    // the download button itself has the focus, at the button.
    void keyPressEvent(QKeyEvent *event) override;
    // Enter on a green button the member tabbed to presses it on release.
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The green button that holds the focus (Tab took it there), if any.
    QPushButton *focusedGreenButton() const;
    // An Enter press or release handed to that button as a Space; false
    // when the key is not Enter or no green button holds the focus.
    bool enterAsSpace(QKeyEvent *event);

    // Builders used by the derived layouts.
    QHBoxLayout *makeTitleRow(const QString &title);
    void makeMemberWidgets(int labelWidth, int djWidth);
    void makeFolderWidgets(const QSize &comboSize);
    // The folder row of the widgets above: "下载到:", the combo and the two
    // buttons, indent pixels in from the left.
    QHBoxLayout *makeFolderRow(int indent);
    void makeOverlay();
    // The member band's own widget, in its colour. The colour is the band's
    // alone: it must not reach the buttons on it, which the program's style
    // sheet draws.
    static QWidget *makeMemberBand();
    // A column of the member band: top and bottom under a 10 px margin,
    // 5 px apart.
    static QVBoxLayout *bandColumn(QWidget *top, QWidget *bottom);
    void addComboxData();
    // The member band from the signed-in member, kept following the
    // member while the dialog lives.
    void fillMemberBand();
    // The band's picture, name, VIP mark and balances from the signed-in
    // member.
    void showMember();
    // The band's VIP mark and balances from the signed-in member.
    void showBalances();
    // After the band has been filled again.
    virtual void memberShown() {}

    // The folder combo's text as the download folder: false, with the
    // toast "请选择下载目录.", when it is empty; otherwise the setting (in
    // memory) without one trailing "/" and the folder tree rebuilt.
    bool takeDownloadFolder();
    // Closes the alert opened last and opens a new one (not run yet).
    Alert_Dialog *newAlert();
    // The VIP alert or the service's refusal (top-up form), modal over
    // this dialog.
    void showTopUpAlert(const QString &text);
    // Centres an alert and opens it modal over this dialog's window; its
    // buttons carry on from there.
    void runModal(QDialog *dialog);
    void setBusy(bool busy);

    // Starts the price query of ids (one id, or a list for the batch).
    void startPriceQuery(const QString &ids, bool batch,
                         std::function<void(const QList<Entity_Download_Info> &)> handler);
    // Starts the download-address request.
    void startAddressRequest(const QString &ids, const QString &quality,
                             std::function<void(const PurchaseAnswer &)> handler);
    // Steps of an answer both dialogs share: false, with the toast, when the
    // request failed; the balances taken from it (and shown in the band)
    // unless it reports a sign-in error or another member has signed in or
    // out since the request went out; false, with the refusal alert, when
    // it refuses.
    bool acceptAnswer(const PurchaseAnswer &answer);

    static void toast(const QString &text);

    QLightBoxWidget *m_overlay = nullptr;
    PushButton *m_closeButton = nullptr;
    ImageView *m_avatar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_vipMark = nullptr;
    QLabel *m_djLabel = nullptr;
    QLabel *m_goldLabel = nullptr;
    QPushButton *m_chongButton = nullptr;
    QPushButton *m_jinBiButton = nullptr;
    QPushButton *m_changeUserButton = nullptr;
    QComboBox *m_folderBox = nullptr;
    QListWidget *m_folderList = nullptr;
    QPushButton *m_changeFolderButton = nullptr;
    QPushButton *m_settingButton = nullptr;
    PushButton *m_downloadButton = nullptr;

private:
    void addFolderRow(const QString &path, const QString &id);
    // A folder row the combo made current itself (arrow keys, the wheel,
    // Enter in the drop-down), chosen as a click on the row chooses it.
    void takeFolderRow(int index);
    // The download folder the options dialog has just saved.
    void showSavedFolder();
    // After a job's handler: a dialog let go meanwhile goes now.
    void releaseIfLetGo();

    QPointer<Alert_Dialog> m_alert;
    QPointer<DialogOwner> m_dialogs;
    // The download-address request running, until its answer is handled.
    QPointer<QObject> m_charge;
    bool m_busy = false;
    // The download button held the keys when a request began: the dialog
    // holds them until the answer, then hands them back.
    bool m_keysHeldForDownload = false;
    // deleteLater() came while a request ran.
    bool m_letGo = false;
};
