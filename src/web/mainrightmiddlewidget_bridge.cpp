// The page bridge side of MainRightMiddleWidget: what the service's pages
// ask of the program through "api".

#include "web/mainrightmiddlewidget.h"

#include <QDate>
#include <QFutureWatcher>
#include <QtConcurrent>

#include "database/databasemanager.h"
#include "playback/entity_music.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/servicequery.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "webview/dorevapi.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "widgets/dialogplacement.h"
#include "widgets/globalwidgets.h"
#include "widgets/mainwindowlink.h"
#include "service/pagemessage.h"
#include "widgets/dialogowner.h"
#include "webview/webview.h"
#include "webview/webviewsetup.h"
#include "widgets/popupwidget.h"
#include "web/pagemember.h"

namespace {

using GlobalVariables::toast;

bool signedIn()
{
    return GlobalVariables::currentUserInfo && !GlobalVariables::currentUserInfo->HYname.isEmpty();
}

// The records of a member message from a page; none when the message is not
// one, or when start-up has not made the member and settings records that
// the message is written into. A record with a field past its bound is left
// out: the name, the password ("a", read in passwordForm) and the avatar go
// to the store and onto the account bar.
QList<PageMessage::Record> memberRecords(const QString &json, PageMessage::Form passwordForm)
{
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(json, &ok);
    if (!ok || !GlobalVariables::currentUserInfo || !GlobalVariables::systemSetting)
        return {};
    QList<PageMessage::Record> fitting;
    for (const PageMessage::Record &record : records) {
        if (PageMessage::fits(record, {{"a0", PageMessage::Decoded, PageMessage::kMaxNameLength},
                                       {"a", passwordForm, PageMessage::kMaxNameLength},
                                       {"b", PageMessage::AsText, PageMessage::kMaxFieldLength},
                                       {"c", PageMessage::AsText, PageMessage::kMaxFieldLength},
                                       {"d", PageMessage::AsText, PageMessage::kMaxFieldLength},
                                       {"e", PageMessage::AsText, PageMessage::kMaxFieldLength},
                                       {"f", PageMessage::AsText, PageMessage::kMaxAddressLength},
                                       {"g", PageMessage::AsText, PageMessage::kMaxFieldLength}}))
            fitting << record;
    }
    return fitting;
}

// The membership fields that both the sign-in and the update messages carry.
void takeMembership(Entity_Userinfo *user, const PageMessage::Record &record)
{
    user->HYVIP = PageMessage::text(record, QStringLiteral("b"));
    user->VIPdate = PageMessage::text(record, QStringLiteral("c"));
    user->DJbi = PageMessage::text(record, QStringLiteral("d"));
    user->JinBi = PageMessage::text(record, QStringLiteral("e"));
    user->homeImg = PageMessage::text(record, QStringLiteral("f"));
    user->homeID = PageMessage::text(record, QStringLiteral("g"));
}

// The member's password goes to the settings and to the member's account
// row together, so that the next start signs in with the one just set. It
// is kept on disk only for a member who asked to stay signed in ("保存密码，
// 下次自动登录"); otherwise it lives in memory for this run, where pages
// ask for it, and the stored rows stay without it.
void storePassword(const Entity_Userinfo *user, Entity_Setting *setting, DatabaseManager *db, bool keep)
{
    setting->password = user->HYpwd;
    if (db && keep) {
        db->updateSetting_Field(QStringLiteral("password"), user->HYpwd);
        db->updateAccount(user->HYname, user->HYpwd);
    }
}

} // namespace

void MainRightMiddleWidget::connectBridge()
{
    DorevApi *api = m_bridge;
    connect(api, &DorevApi::addMusicWithFolder, this, &MainRightMiddleWidget::slot_addMusicWithFolder);
    connect(api, &DorevApi::addMusic, this, &MainRightMiddleWidget::slot_addMusicToList);
    connect(api, &DorevApi::addMusicDownload, this, &MainRightMiddleWidget::slot_addMusicDownload);
    connect(api, &DorevApi::addMusicSingleDownload, this, &MainRightMiddleWidget::slot_addMusicSingleDownload);
    connect(api, &DorevApi::appendMusicToListWidthFolder, this,
            &MainRightMiddleWidget::slot_appendMusicToListWidthFolder);
    connect(api, &DorevApi::appendMusicToList, this, &MainRightMiddleWidget::slot_appendMusicToList);
    connect(api, &DorevApi::addRadio, this, &MainRightMiddleWidget::slot_addRadio);
    connect(api, &DorevApi::addCollectMusic, this, &MainRightMiddleWidget::slot_addCollectMusic);
    connect(api, &DorevApi::addCollectRadio, this, &MainRightMiddleWidget::slot_addCollectRadio);
    connect(api, &DorevApi::addGuangZhuAuthor, this, &MainRightMiddleWidget::slot_addGuangZhuAuthor);
    connect(api, &DorevApi::signal_updateUser, this, &MainRightMiddleWidget::pageUpdateUser);
    connect(api, &DorevApi::signal_loginUser, this, &MainRightMiddleWidget::pageLoginUser);
    connect(api, &DorevApi::openHighTest, this, &MainRightMiddleWidget::slot_openHighTest);
    connect(api, &DorevApi::addCollectMusicZJ, this, &MainRightMiddleWidget::slot_CollectMusicZJ);
    connect(api, &DorevApi::signal_loadUser, this, &MainRightMiddleWidget::slot_loadUser);
    connect(api, &DorevApi::signal_loadUserHYpwd, this, &MainRightMiddleWidget::slot_loadUserHYpwd);
    connect(api, &DorevApi::signal_loadUserPCID, this, &MainRightMiddleWidget::slot_loadUserPCID);
}

void MainRightMiddleWidget::attachWindowObject()
{
    WebViewSetup::attachBridge(m_pageView, m_bridge);
}

// --- relays ----------------------------------------------------------------------

void MainRightMiddleWidget::slot_addMusicWithFolder(QString music_json)
{
    emit transferAddMusicWithFolder(music_json);
}

void MainRightMiddleWidget::slot_addMusicToList(QString music_json)
{
    emit transferAddMusic(music_json);
}

void MainRightMiddleWidget::slot_appendMusicToListWidthFolder(QString music_json)
{
    emit transferAppenMusicWidhFolder(music_json);
}

void MainRightMiddleWidget::slot_appendMusicToList(QString music_json)
{
    emit transferAppenMusic(music_json);
}

void MainRightMiddleWidget::slot_addRadio(QString music_json)
{
    emit transferAddRadio(music_json);
}

void MainRightMiddleWidget::slot_addCollectMusic(QString music_json)
{
    emit transferCollectMusic(music_json);
}

void MainRightMiddleWidget::slot_addCollectRadio(QString music_json)
{
    emit transferCollectRadio(music_json);
}

void MainRightMiddleWidget::slot_addGuangZhuAuthor(QString music_json)
{
    emit transferCollectZuoZhe(music_json);
}

void MainRightMiddleWidget::slot_openHighTest(QString v)
{
    Q_UNUSED(v)
    MainWindowLink::call(this, &MainWindowLink::slot_HighSongTest);
}

// --- dialogs -----------------------------------------------------------------------

void MainRightMiddleWidget::runSigninPrompt()
{
    // Shown beside the page, which is answered at once: nothing waits.
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Signin, this);
}

void MainRightMiddleWidget::slot_addMusicSingleDownload(QString music_json)
{
    if (!signedIn()) {
        runSigninPrompt();
        return;
    }
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(music_json, &ok);
    if (!ok) {
        toast(QStringLiteral("添加下载失败."));
        return;
    }
    if (records.isEmpty())
        return;
    // Only the last record counts; one the reader refuses is no download.
    Entity_Music *music = PageMessage::musicFromRecord(records.last());
    if (!music) {
        toast(QStringLiteral("添加下载失败."));
        return;
    }

    std::unique_ptr<Entity_Music> record(music);
    if (m_dialogs)
        m_dialogs->open<DownloadDialog>(DialogOwner::Download, this, {},
                                        [&record](DownloadDialog *dialog) { dialog->reloadCenter(record.release()); });
}

void MainRightMiddleWidget::slot_addMusicDownload(QString music_json)
{
    if (!signedIn()) {
        runSigninPrompt();
        return;
    }
    // An earlier batch dialog stays open; it is only forgotten.
    auto *dialog = m_dialogs ? m_dialogs->make<DownloadBatchDialog>(DialogOwner::BatchDownload, this) : nullptr;
    if (!dialog)
        return;
    m_downloadBatchDialog = dialog;
    // Once a page's tracks are queued, the window shows the downloads.
    connect(dialog, &DownloadBatchDialog::signal_ChangeToDownloadTab, m_dialogs,
            &DialogOwner::signal_ChangeToDownloadTab);
    dialog->setList(music_json);
    dialog->show();
}

// --- member ------------------------------------------------------------------------

void MainRightMiddleWidget::pageLoginUser(QString music_json)
{
    if (ServiceHosts::viewIsService(m_pageView))
        slot_loginUser(music_json);
}

void MainRightMiddleWidget::pageUpdateUser(QString music_json)
{
    if (ServiceHosts::viewIsService(m_pageView))
        slot_updateUser(music_json);
}

void MainRightMiddleWidget::slot_loginUser(QString music_json)
{
    const QList<PageMessage::Record> records = memberRecords(music_json, PageMessage::Decoded);
    MemberSession *session = MemberSession::instance();
    Entity_Setting *setting = GlobalVariables::systemSetting;
    DatabaseManager *db = GlobalVariables::g_databaseManager;
    for (const PageMessage::Record &record : records) {
        // A record without a member name would sign in nobody and overwrite
        // the stored member and password with empty texts.
        const QString name = PageMessage::decoded(record, QStringLiteral("a0"));
        if (name.isEmpty())
            continue;
        Entity_Userinfo next = session->member();
        next.HYname = name;
        next.HYpwd = PageMessage::decoded(record, QStringLiteral("a"));
        takeMembership(&next, record);
        session->signIn(next);
        const Entity_Userinfo *user = &session->member();
        // Signing in on the service's own page keeps the member signed in.
        storePassword(user, setting, db, true);

        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (setting->lastlogindate != today) {
            if (db) {
                db->updateSetting_Field(QStringLiteral("days"), QString::number(setting->days + 1));
                db->updateSetting_Field(QStringLiteral("lastlogindate"), today);
            }
            setting->days += 1;
            setting->lastlogindate = today;
        }

        setting->currentuser_name = user->HYname;
        setting->password = user->HYpwd;
        setting->autologin = 1;
        if (db) {
            db->insertAccount(setting->currentuser_name, setting->password);
            db->updateSetting(setting);
        }
        Logined(setting->currentuser_name);
    }
}

void MainRightMiddleWidget::slot_updateUser(QString music_json)
{
    const QList<PageMessage::Record> records = memberRecords(music_json, PageMessage::AsText);
    MemberSession *session = MemberSession::instance();
    Entity_Setting *setting = GlobalVariables::systemSetting;
    DatabaseManager *db = GlobalVariables::g_databaseManager;
    for (const PageMessage::Record &record : records) {
        // Without a password the update would wipe the stored one.
        const QString password = PageMessage::text(record, QStringLiteral("a"));
        if (password.isEmpty())
            continue;
        Entity_Userinfo next = session->member();
        next.HYpwd = password;
        takeMembership(&next, record);
        session->update(next);
        const Entity_Userinfo *user = &session->member();
        storePassword(user, setting, db, setting->autologin == 1);
    }
}

void MainRightMiddleWidget::Logined(QString userName)
{
    const QString memberIndex = ServiceHosts::base(ServiceHosts::Member) + QStringLiteral("/index.asp");
    if (pageView()->currentFrameUrl().toString() == memberIndex)
        loadAddress(QUrl(memberIndex, QUrl::TolerantMode));
    MainWindowLink::call(this, &MainWindowLink::slot_logIned, userName);
}

QString MainRightMiddleWidget::slot_loadUser(QString music_json)
{
    if (!ServiceHosts::viewIsService(m_pageView) || !GlobalVariables::systemSetting)
        return QString();
    const QString answer = PageMember::name(m_pageView);
    if (answer.isEmpty() && music_json != QLatin1String("nologin"))
        runSigninPrompt();
    return answer;
}

QString MainRightMiddleWidget::slot_loadUserHYpwd(QString music_json)
{
    Q_UNUSED(music_json)
    if (!ServiceHosts::viewIsInside(m_pageView) || !GlobalVariables::systemSetting
        || !MemberSession::instance()->isSignedIn())
        return QString();
    return PageMessage::urlText(GlobalVariables::systemSetting->password);
}

QString MainRightMiddleWidget::slot_loadUserPCID(QString music_json)
{
    Q_UNUSED(music_json)
    return PageMember::machineId(m_pageView);
}

// --- site track lists -----------------------------------------------------------

void MainRightMiddleWidget::slot_CollectMusicZJ(QString music_json)
{
    m_folderId = PageMessage::folderIdFromRecord(music_json);
    const QString name = GlobalVariables::currentUserInfo ? GlobalVariables::currentUserInfo->HYname : QString();
    // The folder id is page text: an id that is not decimal digits gives no
    // address, so the reader sends nothing and the member sees the failure.
    const QString url = ServiceQuery::collectTrackList(name, m_folderId);

    auto *watcher = new QFutureWatcher<QSharedPointer<Entity_Result>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, &MainRightMiddleWidget::handleCollectMusicZJ);
    m_collectWatchers.append(watcher);
    watcher->setFuture(QtConcurrent::run(&MainRightMiddleWidget::startCollectMusicZJ, url));
}

QSharedPointer<Entity_Result> MainRightMiddleWidget::startCollectMusicZJ(QString url)
{
    parser_collect_action reader;
    return QSharedPointer<Entity_Result>(reader.startParser(url));
}

void MainRightMiddleWidget::handleCollectMusicZJ()
{
    auto *watcher = static_cast<QFutureWatcher<QSharedPointer<Entity_Result>> *>(sender());
    if (!watcher || !m_collectWatchers.removeOne(watcher))
        return;
    watcher->disconnect();
    watcher->deleteLater();

    m_collectAnswer = watcher->result();
    if (!m_collectAnswer)
        toast(QStringLiteral("收藏歌单失败，请稍后再试."));
    else
        toast(m_collectAnswer->backInfo);
}
