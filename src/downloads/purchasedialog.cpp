#include "downloads/purchasedialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QComboBox>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "account/accountitem.h"
#include "account/alert_dialog.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "filedialog/qtfiledialog.h"
#include "playback/playlistitem.h"
#include "dialogs/settingdialog.h"
#include "widgets/dialogowner.h"
#include "service/entity_download_req.h"
#include "service/parser_download.h"
#include "service/parser_download_real.h"
#include "service/servicequery.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/fileutils.h"
#include "utility/globalvariables.h"
#include "utility/memberpicture.h"
#include "utility/membersession.h"
#include "utility/watchedjob.h"
#include "widgets/globalwidgets.h"
#include "widgets/imageview.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "utility/takerecords.h"
#include "widgets/dialogplacement.h"
#include "widgets/skinbackground.h"

namespace {

QPushButton *greenButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("loginGreenButton"));
    button->setFixedSize(82, 25);
    button->setCursor(Qt::PointingHandCursor);
    // Enter belongs to "立即下载" unless the member has tabbed to one of
    // these (keyPressEvent): as an automatic default the first of them in
    // tab order would take Enter as the dialog opens and leave for the
    // top-up page. Nor does a click leave the focus here, so the ring only
    // shows on a button the keyboard chose.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QString withoutTrailingSlash(QString path)
{
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

DatabaseManager *PurchaseShared::store()
{
    return GlobalVariables::g_databaseManager;
}

DownloadModel *PurchaseShared::queueModel()
{
    DownloadManager *manager = DownloadManager::instance();
    return manager ? manager->selectedPlayList() : nullptr;
}

bool PurchaseShared::queuedInModel(const QString &musickey)
{
    const DownloadModel *queue = queueModel();
    if (!queue)
        return false;
    for (const PlayListItem *row : queue->items()) {
        if (row->value(PlayListItem::MusicKey) == musickey)
            return true;
    }
    return false;
}

void PurchaseShared::dropDownloadRows(const QStringList &musickeys)
{
    if (musickeys.isEmpty())
        return;
    if (DownloadScheduler *scheduler = DownloadScheduler::instance()) {
        for (const QString &key : musickeys)
            scheduler->removeQueuedKey(key);
    } else if (DownloadModel *queue = queueModel()) {
        for (PlayListItem *row : queue->items()) {
            if (musickeys.contains(row->value(PlayListItem::MusicKey)))
                queue->removeItem(row);
        }
    }
    if (DatabaseManager *db = store()) {
        db->deleteMusicDownloadLog3(musickeys);
        db->deleteMusicDownloaded3(musickeys);
    }
}

QLabel *PurchaseShared::styled(const QString &text, const char *style)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

// Qt's chooser, which goes with the purchase dialog as a cancelled choice
// when a sign-out or the window closing deletes the dialog while it is open.
std::function<QString(QWidget *, const QString &)> PurchaseDialog::directoryChooser =
    [](QWidget *parent, const QString &startFolder) {
        return QtFileDialog().existingDirectory(parent, QStringLiteral("请选择文件夹"), startFolder);
    };

PurchaseDialog::PurchaseDialog(QWidget *parent)
    : DropShadowDialog(parent)
{
}

PurchaseDialog::~PurchaseDialog() = default;

Alert_Dialog *PurchaseDialog::alert() const
{
    return m_alert;
}

void PurchaseDialog::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}

SettingDialog *PurchaseDialog::settingDialog() const
{
    return m_dialogs ? m_dialogs->last<SettingDialog>(DialogOwner::Setting) : nullptr;
}

bool PurchaseDialog::isVipOnly(const QString &code)
{
    static const QStringList codes{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                   QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                   QStringLiteral("12"), QStringLiteral("13")};
    return codes.contains(code);
}

QPixmap PurchaseDialog::vipPicture(int side)
{
    return QPixmap(QStringLiteral(":/sysButton/vip_button"))
        .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void PurchaseDialog::toast(const QString &text)
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->showMetaData(text);
}

// --- building ----------------------------------------------------------------

QHBoxLayout *PurchaseDialog::makeTitleRow(const QString &title)
{
    auto *logo = new QLabel;
    logo->setFixedSize(16, 16);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/sysButton/logo_header")));
    auto *label = new QLabel(title);
    label->setFixedHeight(25);
    label->setStyleSheet(QStringLiteral("color:white;"));
    m_closeButton = new PushButton;
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    connect(m_closeButton, &PushButton::clicked, this, &QDialog::close);
    auto *row = new QHBoxLayout;
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    row->setSpacing(5);
    row->setContentsMargins(10, 0, 5, 0);
    return row;
}

void PurchaseDialog::makeMemberWidgets(int labelWidth, int djWidth)
{
    m_avatar = new ImageView;
    m_avatar->setPicName(QStringLiteral(":/sysButton/user"), 50, 50);
    m_nameLabel = new QLabel;
    m_nameLabel->setFixedWidth(labelWidth);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_vipMark = new QLabel;
    const QPixmap vip = vipPicture(18);
    m_vipMark->setPixmap(vip);
    m_vipMark->setFixedSize(vip.size());
    m_vipMark->hide();
    m_djLabel = new QLabel(QStringLiteral("DJ币：0"));
    m_djLabel->setFixedWidth(djWidth);
    m_goldLabel = new QLabel(QStringLiteral("金币：0"));
    m_chongButton = greenButton(QStringLiteral("充DJ币升VIP"));
    m_jinBiButton = greenButton(QStringLiteral("购买金币"));
    m_changeUserButton = greenButton(QStringLiteral("更换用户"));
    connect(m_chongButton, &QPushButton::clicked, this, &PurchaseDialog::bntChong_DJBi_Click);
    connect(m_jinBiButton, &QPushButton::clicked, this, &PurchaseDialog::bntChong_JinBi_Click);
    connect(m_changeUserButton, &QPushButton::clicked, this, &PurchaseDialog::bntChangeUser_Click);
}

void PurchaseDialog::makeFolderWidgets(const QSize &comboSize)
{
    m_folderBox = new QComboBox;
    m_folderBox->setEditable(true);
    m_folderBox->lineEdit()->setReadOnly(true);
    m_folderBox->setFixedSize(comboSize);
    m_folderList = new QListWidget;
    m_folderBox->setModel(m_folderList->model());
    m_folderBox->setView(m_folderList);
    // Enter in the field would add the shown text as a bare row beside the
    // remembered folders, one that is in no table and cannot be deleted.
    m_folderBox->setInsertPolicy(QComboBox::NoInsert);
    // The rows are widgets over empty model rows: a row the combo makes
    // current itself would put its empty text in the field.
    connect(m_folderBox, qOverload<int>(&QComboBox::activated), this, &PurchaseDialog::takeFolderRow);
    m_changeFolderButton = greenButton(QStringLiteral("更改目录"));
    m_settingButton = greenButton(QStringLiteral("下载设置"));
    connect(m_changeFolderButton, &QPushButton::clicked, this, &PurchaseDialog::bntChangeFolder_Click);
    connect(m_settingButton, &QPushButton::clicked, this, &PurchaseDialog::bntDownloadSetting_Click);
    m_downloadButton = new PushButton;
    m_downloadButton->setPicName(QStringLiteral(":/sysButton/bnt_download"));
    m_downloadButton->setCursor(Qt::PointingHandCursor);
    // As the default button it is pressed by Enter (not while disabled: one
    // purchase at a time). Tab reaches it, a click leaves the focus where it
    // was, and the dialog may hand it the focus when it is shown.
    m_downloadButton->setFocusPolicy(Qt::TabFocus);
    m_downloadButton->setDefault(true);
    m_downloadButton->installEventFilter(this);
}

QHBoxLayout *PurchaseDialog::makeFolderRow(int indent)
{
    auto *row = new QHBoxLayout;
    row->addSpacing(indent);
    row->addWidget(PurchaseShared::styled(QStringLiteral("下载到:"), "font-weight:bold;"));
    row->addWidget(m_folderBox);
    row->addSpacing(5);
    row->addWidget(m_changeFolderButton);
    row->addSpacing(5);
    row->addWidget(m_settingButton);
    row->addStretch();
    return row;
}

QWidget *PurchaseDialog::makeMemberBand()
{
    auto *band = new QWidget;
    band->setObjectName(QStringLiteral("memberBand"));
    band->setStyleSheet(QStringLiteral("#memberBand{background-color:#daede7;}"));
    return band;
}

QVBoxLayout *PurchaseDialog::bandColumn(QWidget *top, QWidget *bottom)
{
    auto *column = new QVBoxLayout;
    column->addSpacing(10);
    column->addWidget(top);
    column->addSpacing(5);
    column->addWidget(bottom);
    column->addStretch();
    return column;
}

void PurchaseDialog::makeOverlay()
{
    m_overlay = QLightBoxWidget::loadingOverlay(this);
}

void PurchaseDialog::addFolderRow(const QString &path, const QString &id)
{
    auto *item = new AccountItem;
    item->setAccountNumber(path, id);
    connect(item, &AccountItem::showAccount, this, &PurchaseDialog::showAccount);
    connect(item, qOverload<QString>(&AccountItem::removeAccount), this, &PurchaseDialog::removeAccount);
    auto *row = new QListWidgetItem(m_folderList);
    row->setSizeHint(m_folderBox->size());
    m_folderList->setItemWidget(row, item);
}

void PurchaseDialog::takeFolderRow(int index)
{
    const auto *item = qobject_cast<AccountItem *>(m_folderList->itemWidget(m_folderList->item(index)));
    if (item)
        showAccount(item->getAccountNumber(), item->hiddenText());
}

void PurchaseDialog::addComboxData()
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    QList<Entity_Folder *> *folders = store ? store->getPsyFolderList() : nullptr;
    std::unique_ptr<QList<Entity_Folder *>> owned(folders ? folders : new QList<Entity_Folder *>);
    if (owned->isEmpty()) {
        auto *first = new Entity_Folder;
        first->folder_name = GlobalVariables::folder_root;
        if (store)
            store->insertPsyFolder(first);
        first->id = 1;
        owned->append(first);
    }
    m_folderList->clear();
    for (const Entity_Folder *folder : qAsConst(*owned))
        addFolderRow(folder->folder_name, QString::number(folder->id));
    qDeleteAll(*owned);
    m_folderBox->setCurrentIndex(-1);
}

void PurchaseDialog::fillMemberBand()
{
    if (!GlobalVariables::currentUserInfo)
        return;
    showMember();
    // A dialog that stays open shows the member signed in now, whoever
    // changed the record: a purchase's new balances, a sign-out, another
    // member's sign-in.
    connect(MemberSession::instance(), &MemberSession::changed, this, &PurchaseDialog::showMember,
            Qt::UniqueConnection);
    if (GlobalVariables::systemSetting)
        m_folderBox->setEditText(GlobalVariables::systemSetting->download_folder);
}

void PurchaseDialog::showMember()
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (!user)
        return;
    QString picture = QStringLiteral(":/sysButton/user");
    // The address is the service's text: only a web address is fetched, and
    // only its stored copy is read from disk, never a path it names.
    if (MemberPicture::isRemoteAddress(user->homeImg)) {
        const QString cached = MemberPicture::cachePath(user->homeImg);
        picture = !cached.isEmpty() && QFileInfo(cached).isFile() ? cached : user->homeImg.trimmed();
    }
    // The same picture is not fetched again for every new balance.
    if (picture != m_avatar->picName())
        m_avatar->setPicName(picture, 50, 50);
    m_nameLabel->setText(user->HYname);
    showBalances();
    memberShown();
}

void PurchaseDialog::showBalances()
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (!user)
        return;
    m_vipMark->setVisible(user->HYVIP == QLatin1String("1"));
    m_djLabel->setText(QStringLiteral("DJ币：%1").arg(user->DJbi));
    m_djLabel->setProperty("DJBi", user->DJbi);
    m_goldLabel->setText(QStringLiteral("金币：%1").arg(user->JinBi));
    m_goldLabel->setProperty("JinBi", user->JinBi);
}

// --- lifetime ----------------------------------------------------------------

bool PurchaseDialog::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete && m_busy) {
        // The service may be charging the member right now: the answer is
        // handled first, and the dialog goes after it.
        m_letGo = true;
        return true;
    }
    return DropShadowDialog::event(event);
}

void PurchaseDialog::keyPressEvent(QKeyEvent *event)
{
    if (isHeldEnter(event)) {
        event->accept();
        return;
    }
    // Enter buys from anywhere else, but a green button the member has
    // tabbed to shows its ring as the one the keys press: Enter presses it
    // as Space does, down on the press and clicked on the release. Each
    // green button opens a window of its own (a chooser, the options, the
    // sign-in, a page) that would take the repeats of an Enter still held
    // and press its own default button with them.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && enterAsSpace(event))
        return;
    DropShadowDialog::keyPressEvent(event);
}

void PurchaseDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (!enterAsSpace(event))
        DropShadowDialog::keyReleaseEvent(event);
}

bool PurchaseDialog::enterAsSpace(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QPushButton *green = focusedGreenButton();
    if (!green)
        return false;
    event->accept();
    // The button's own Space handling: repeats press nothing, and a press
    // whose focus left the button before the release (which then reaches
    // another widget) is dropped with the focus.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), event->isAutoRepeat());
    QCoreApplication::sendEvent(green, &space);
    return true;
}

QPushButton *PurchaseDialog::focusedGreenButton() const
{
    for (QPushButton *button : {m_chongButton, m_jinBiButton, m_changeUserButton, m_changeFolderButton, m_settingButton}) {
        if (button && button->hasFocus() && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

bool PurchaseDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_downloadButton && isHeldEnter(event))
        return true;
    return DropShadowDialog::eventFilter(watched, event);
}

void PurchaseDialog::releaseIfLetGo()
{
    if (!m_letGo || m_busy)
        return;
    // An alert about the answer (the service's refusal) stays until the
    // member has answered it.
    if (m_alert && m_alert->isVisible())
        connect(m_alert, &QDialog::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    else
        deleteLater();
}

// --- painting ----------------------------------------------------------------

void PurchaseDialog::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);
    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    paintDialogGround(this, skinBackgroundPicture(skin), 35);
}

// --- buttons and folders -----------------------------------------------------

void PurchaseDialog::bntChong_DJBi_Click()
{
    close();
    emit signal_ChongJi();
}

void PurchaseDialog::bntChong_JinBi_Click()
{
    close();
    emit signal_BuyJinBi();
}

void PurchaseDialog::bntChangeUser_Click()
{
    close();
    emit signal_ChangeUser();
}

void PurchaseDialog::runModal(QDialog *dialog)
{
    centreOnDesktop(dialog);
    dialog->open();
}

void PurchaseDialog::bntDownloadSetting_Click()
{
    // Over this dialog, which waits under it. A folder saved there is the
    // one this dialog downloads into from then on: the download takes the
    // folder shown, so the field follows every save.
    if (!m_dialogs)
        return;
    m_dialogs->open(DialogOwner::Setting, this, {}, [this](QDialog *dialog) {
        if (auto *settings = qobject_cast<SettingDialog *>(dialog))
            connect(settings, &SettingDialog::saved, this, &PurchaseDialog::showSavedFolder, Qt::UniqueConnection);
    });
}

void PurchaseDialog::showSavedFolder()
{
    if (GlobalVariables::systemSetting)
        m_folderBox->setEditText(GlobalVariables::systemSetting->download_folder);
}

void PurchaseDialog::bntChangeFolder_Click()
{
    // The chooser opens at the folder shown, not in the working folder.
    const QString start = FileUtils::dialogStartFolder(m_folderBox->currentText());
    const QPointer<PurchaseDialog> self(this);
    const QString chosen = directoryChooser ? directoryChooser(this, start) : QString();
    // The chooser's loop may have seen this dialog deleted (a sign-out, the
    // window closing): the choice goes with it.
    if (!self || chosen.isEmpty())
        return;
    m_folderBox->setEditText(chosen);
    const QString folder = withoutTrailingSlash(m_folderBox->currentText());
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->download_folder = folder;
    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        store->updateSetting_Field(QStringLiteral("download_folder"), folder);
        Entity_Folder remembered;
        remembered.folder_name = chosen;
        store->insertPsyFolder(&remembered);
    }
}

void PurchaseDialog::showAccount(QString account, QString password)
{
    m_folderBox->setEditText(account);
    m_folderBox->setProperty("id", password);
    const QString folder = m_folderBox->currentText();
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->download_folder = folder;
    if (DatabaseManager *store = GlobalVariables::g_databaseManager)
        store->updateSetting_Field(QStringLiteral("download_folder"), folder);
    m_folderBox->hidePopup();
}

void PurchaseDialog::removeAccount(QString account)
{
    if (GlobalVariables::systemSetting && account == GlobalVariables::systemSetting->download_folder) {
        toast(QStringLiteral("不能刪除当前目录."));
        return;
    }
    for (int i = 0; i < m_folderList->count(); ++i) {
        QListWidgetItem *row = m_folderList->item(i);
        auto *item = qobject_cast<AccountItem *>(m_folderList->itemWidget(row));
        if (!item || item->getAccountNumber() != account)
            continue;
        m_folderList->removeItemWidget(row);
        delete m_folderList->takeItem(i);
        break;
    }
    if (DatabaseManager *store = GlobalVariables::g_databaseManager)
        store->deletePsyFolder(account);
    m_folderBox->hidePopup();
}

bool PurchaseDialog::takeDownloadFolder()
{
    const QString text = m_folderBox->currentText();
    if (text.isEmpty()) {
        toast(QStringLiteral("请选择下载目录."));
        return false;
    }
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->download_folder = withoutTrailingSlash(text);
    GlobalVariables::createFolders();
    return true;
}

// --- alerts --------------------------------------------------------------------

Alert_Dialog *PurchaseDialog::newAlert()
{
    return DialogOwner::renew(m_alert, this);
}

void PurchaseDialog::showTopUpAlert(const QString &text)
{
    Alert_Dialog *alert = newAlert();
    alert->setInfo(QStringLiteral("温馨提示"), text, QPixmap(QStringLiteral(":/sysButton/alert_error")), false);
    connect(alert, &Alert_Dialog::chongDJBi, this, &PurchaseDialog::bntChong_DJBi_Click);
    runModal(alert);
}

// --- requests -----------------------------------------------------------------------

void PurchaseDialog::setBusy(bool busy)
{
    m_busy = busy;
    if (busy && m_downloadButton->hasFocus()) {
        // Disabled with the focus, the button would hand it on along the
        // chain (the batch's "select all" box, whose Space then changes what
        // the next Enter buys), and its default mark would go with it: once
        // the answer came, Enter pressed nothing. The dialog itself holds
        // the keys meanwhile, where Enter and Space press nothing.
        setFocus(Qt::OtherFocusReason);
        m_keysHeldForDownload = true;
    }
    m_downloadButton->setEnabled(!busy);
    if (busy)
        return;
    m_downloadButton->setDefault(true);
    if (m_keysHeldForDownload) {
        m_keysHeldForDownload = false;
        // Unless the member has put the keys elsewhere since.
        if (focusWidget() == this || !focusWidget())
            m_downloadButton->setFocus(Qt::OtherFocusReason);
    }
}

void PurchaseDialog::startPriceQuery(const QString &ids, bool batch,
                                     std::function<void(const QList<Entity_Download_Info> &)> handler)
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    // Built here, from the member record as it is now: the job reads none
    // of the GUI thread's records.
    const QString url = ServiceQuery::downloadPrice(ids, user ? user->HYname : QString(),
                                                    user ? user->HYpwd : QString(), batch);
    setBusy(true);
    startWatchedJob(
        this,
        [url] {
            parser_download reader;
            QList<Entity_Download_Info> prices = takeRecords(reader.startParser(url));
            // A record the answer broke off in is no price to buy at: it
            // may have none, or only the first digits of one.
            prices.erase(std::remove_if(prices.begin(), prices.end(),
                                        [](const Entity_Download_Info &price) { return price.cutShort; }),
                         prices.end());
            return prices;
        },
        [this, handler](const QList<Entity_Download_Info> &prices) {
            setBusy(false);
            handler(prices);
            releaseIfLetGo();
        });
}

void PurchaseDialog::startAddressRequest(const QString &ids, const QString &quality,
                                         std::function<void(const PurchaseAnswer &)> handler)
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    const QString pid = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->pid : QString();
    const QString member = user ? user->HYname : QString();
    const QString url = ServiceQuery::downloadAddress(ids, member, user ? user->HYpwd : QString(), pid, quality);
    setBusy(true);
    m_charge = startWatchedJob(
        this,
        [url, member] {
            parser_download_real reader;
            std::unique_ptr<Entity_Download_Req> record(reader.startParser(url));
            PurchaseAnswer answer;
            answer.member = member;
            if (!record)
                return answer;
            answer.HYVIP = record->HYVIP;
            answer.DJbi = record->DJbi;
            answer.JinBi = record->JinBi;
            answer.backValue = record->backValue;
            answer.backInfo = record->backInfo;
            for (const Entity_Download_Url *entry : qAsConst(*record->urls)) {
                if (entry)
                    answer.urls << *entry;
            }
            return answer;
        },
        [this, handler](const PurchaseAnswer &answer) {
            m_charge = nullptr;
            setBusy(false);
            handler(answer);
            releaseIfLetGo();
        });
}

bool PurchaseDialog::settleCharges(int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    bool settled = true;
    // Guarded first: an answer's handler may close widgets of its own.
    QList<QPointer<PurchaseDialog>> charging;
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<PurchaseDialog *>(widget);
        if (dialog && dialog->m_charge)
            charging << dialog;
    }
    for (const QPointer<PurchaseDialog> &dialog : qAsConst(charging)) {
        // The answer's notifications reach the watcher as posted events;
        // delivering just those runs the handler here, and nothing else of
        // the program runs meanwhile.
        while (dialog && dialog->m_charge) {
            QCoreApplication::sendPostedEvents(dialog->m_charge, QEvent::FutureCallOut);
            if (!dialog || !dialog->m_charge)
                break;
            if (deadline.hasExpired()) {
                settled = false;
                break;
            }
            QThread::msleep(5);
        }
    }
    return settled;
}

bool PurchaseDialog::acceptAnswer(const PurchaseAnswer &answer)
{
    if (answer.failed()) {
        // Nothing came back that says what happened to the money: the
        // balances stay as they were.
        toast(QStringLiteral("添加下载失败，请稍后再试."));
        return false;
    }
    MemberSession *session = MemberSession::instance();
    // The balances of the member who bought: another member signed in
    // meanwhile keeps their own, and nobody signed in gets none.
    if (GlobalVariables::currentUserInfo && !answer.backInfo.contains(QStringLiteral("登录出错"))
        && session->isSignedIn() && session->name() == answer.member) {
        Entity_Userinfo next = session->member();
        next.DJbi = answer.DJbi;
        next.JinBi = answer.JinBi;
        next.HYVIP = answer.HYVIP;
        session->update(next);
    }
    if (answer.backValue != QLatin1String("1")) {
        showTopUpAlert(answer.backInfo);
        return false;
    }
    return true;
}
