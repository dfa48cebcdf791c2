// The member actions of the radio page: on the playing radio track
// (dislike, share, collect into a favourites folder, download) and on a
// station (collect it on the service), with the sign-in and registration
// dialogs the page opens for them.

#include "pages/m_radio_widget3.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSet>

#include "account/signindialog.h"
#include "widgets/dialogowner.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "downloads/downloaddialog.h"
#include "pages/radiolistwidget.h"
#include "playback/playlistitem.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"
#include "service/collectfolders.h"
#include "service/entity_result.h"
#include "service/pagemessage.h"
#include "service/parser_collect_action.h"
#include "service/servicequery.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/watchedjob.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/dialogplacement.h"
#include "widgets/menutext.h"

namespace {

using GlobalVariables::toast;

// Gives an empty string when no member record is set, which signInFirst takes as nobody signed in.
// The result is a value, so a job can keep it while currentUserInfo changes.
QString memberName()
{
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    return member ? member->HYname : QString();
}

// An action's answer as the job hands it back.
struct Answer
{
    // Stays false when the parser gives no result, so the handlers can tell a service that did not
    // answer from one that refused and said why.
    bool answered = false;
    QString backValue;
    QString backInfo;
};

// Runs inside the pool jobs, so it must touch neither widgets nor the page's fields. The texts are
// copied out and the parser's result is deleted here, which leaves the handler a plain value with
// nothing to free.
Answer askAction(const QString &url)
{
    Answer answer;
    parser_collect_action reader;
    Entity_Result *result = reader.startParser(url);
    if (result) {
        answer.answered = true;
        answer.backValue = result->backValue;
        answer.backInfo = result->backInfo;
        delete result;
    }
    return answer;
}

} // namespace

// Callers return at once on true, and the action they were about to do is dropped, not resumed
// after the sign-in. The answer is true even without a dialog owner, so the action is refused
// although no dialog opens.
bool M_Radio_Widget3::signInFirst()
{
    if (!memberName().isEmpty())
        return false;
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Signin, this);
    return true;
}

void M_Radio_Widget3::register_button_Click()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Register, this);
}

void M_Radio_Widget3::Logined(QString userName)
{
    emit signal_logined(userName);
}

bool M_Radio_Widget3::radioPlays()
{
    if (isRadioPlaying())
        return true;
    toast(QStringLiteral("当前电台不在播放，不能进行此操作."));
    return false;
}

// Acts on the playing list's current track. The row only serves to turn down a click on a missing
// row or on the end marker.
void M_Radio_Widget3::slot_BreakHeart_Clicked(int row)
{
    if (!m_hasRadioTracks || m_radioTracks.isEmpty())
        return;
    if (!radioPlays())
        return;
    const RadioItem *item = shown()->item(row);
    PlayListModel *playing = PlayListManager::instance()->currentPlayList();
    PlayListItem *track = playing->currentItem();
    if (!item || item->isEndMarker() || !track)
        return;
    // An id that is not a number leaves ok false: the track is then not recorded as disliked, but
    // it still leaves the playing list.
    bool ok = false;
    const qint64 trackId = track->value(PlayListItem::MusicId).toLongLong(&ok);
    // The station whose tracks make up the playing list, whichever row
    // the button was drawn on.
    if (ok && m_playingRadioId > 0 && GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->insertRadioSkipList(m_playingRadioId, trackId);
    // The index is read before the removal because the following track slides into it. With 5
    // tracks and index 2, qMin(2, 3) gives 2, the former fourth track; with index 4, qMin(4, 3)
    // gives 3, the new last one.
    const int at = playing->currentIndex();
    if (m_controller)
        m_controller->stop();
    playing->removeItem(track);
    // When the disliked track was the only one, the player stays stopped.
    if (playing->count() == 0)
        return;
    // The track after the disliked one sounds next.
    playing->setCurrent(qMin(at, playing->count() - 1));
    if (m_controller)
        m_controller->play();
}

// Needs a playing radio but no signed-in member, unlike collecting and downloading.
void M_Radio_Widget3::slot_Share_Clicked(int)
{
    if (!radioPlays())
        return;
    const PlayListItem *track = playingRadioTrack();
    if (!track)
        return;
    emit shareWanted(ServiceQuery::pageMusicId(track->value(PlayListItem::MusicId)), track->value(PlayListItem::Name));
}

void M_Radio_Widget3::slot_Collect_Clicked(int)
{
    if (signInFirst())
        return;
    if (!radioPlays())
        return;
    const PlayListItem *track = playingRadioTrack();
    if (!track)
        return;
    // Copied before the menu opens: exec runs an event loop, and the player may move on meanwhile.
    // The choice still applies to the track that played at the click.
    const QString trackId = track->value(PlayListItem::MusicId);
    const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList;
    // The fetch only fills the list for later. No menu opens when the folders arrive, so the
    // member has to click again.
    if (!folders || folders->isEmpty()) {
        toast(QStringLiteral("获取收藏数据失败，请稍后再试。"));
        startFolderList();
        return;
    }
    // The menu may delete itself on closing, so it is held by a QPointer, which turns null then
    // and keeps the code after exec from using a dead menu.
    QPointer<QMenu> menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *title = menu->addAction(QStringLiteral("添加云收藏"));
    title->setEnabled(false);
    menu->addSeparator();
    for (const Entity_Folder *folder : *folders) {
        // The lowest marker is filled first, so folder 12 and track 345 give "12_345", the form
        // slot_AddCollect splits. Each entry captures its own key, so replacing the folder list
        // while the menu is open does no harm to it.
        const QString key = QStringLiteral("%0_%1").arg(folder->id).arg(trackId);
        QAction *entry = menu->addAction(menuText(folder->folder_name));
        connect(entry, &QAction::triggered, this, [this, key] { slot_AddCollect(key); });
    }
    menu->exec(mapToGlobal(QPoint(50, 20)));
    if (menu)
        menu->deleteLater();
}

void M_Radio_Widget3::startFolderList()
{
    // Read on the GUI thread before the job starts; the handler compares it with the member signed
    // in when the answer comes.
    const QString name = memberName();
    startWatchedJob(
        m_jobs, this, [name]() { return CollectFolders::fetch(name); },
        [this, name](const std::optional<QList<Entity_Folder>> &folders) {
            // A failed request leaves the list as it was, and the folders of
            // a member who signed out meanwhile are not the next one's.
            if (folders && !name.isEmpty() && name == memberName())
                CollectFolders::install(*folders);
            emit requestHandled();
        });
}

void M_Radio_Widget3::slot_AddCollect(QString key)
{
    if (key.isEmpty())
        return;
    // Asked again although slot_Collect_Clicked has asked: the member may have signed out while
    // the menu was open.
    if (signInFirst())
        return;
    // Exactly two parts are needed: "12_345" passes, while "12" and "12_3_4" leave the address
    // empty and end in the failure toast.
    const QStringList parts = key.split(QLatin1Char('_'));
    // Ids that are not decimal give no address: the member hears of the
    // failure as when the service does not answer.
    const QString url = parts.count() == 2 ? ServiceQuery::collectMusicAdd(memberName(), parts.at(0), parts.at(1))
                                           : QString();
    if (url.isEmpty()) {
        toast(QStringLiteral("音乐收藏失败."));
        emit requestHandled();
        return;
    }
    startWatchedJob(
        m_jobs, this, [url]() { return askAction(url); },
        [this](const Answer &answer) {
            // Only "1" counts as success. Any other value shows the service's own text, and no
            // answer at all shows the fixed one.
            if (!answer.answered)
                toast(QStringLiteral("音乐收藏失败."));
            else if (answer.backValue != QLatin1String("1"))
                toast(answer.backInfo);
            else
                toast(QStringLiteral("音乐已收藏."));
            emit requestHandled();
        });
}

void M_Radio_Widget3::slot_Download_Clicked(int)
{
    if (signInFirst())
        return;
    if (!radioPlays())
        return;
    PlayListItem *track = playingRadioTrack();
    if (!track)
        return;
    // The callable holds the bare item pointer, so it may only run while that item exists.
    if (m_dialogs)
        m_dialogs->open<DownloadDialog>(DialogOwner::Download, this, {},
                                        [track](DownloadDialog *dialog) { dialog->reloadCenter(track); });
}

// Works on the station of the clicked row, whether or not it is playing, so radioPlays is not
// asked.
void M_Radio_Widget3::slot_Heart_Click(int row)
{
    if (signInFirst())
        return;
    const RadioItem *item = shown()->item(row);
    if (!item || item->isEndMarker())
        return;
    startCollectRadio(item->radioID());
}

void M_Radio_Widget3::collectRadioAuthor(QString json)
{
    if (signInFirst())
        return;
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(json, &ok);
    if (!ok)
        return;
    // Keeps a station named twice in one message from being sent twice: ids 7, 7, 0, 9 start
    // requests for 7 and 9 only. Each request ends with its own toast.
    QSet<qint64> sent;
    for (const PageMessage::Record &record : records) {
        const qint64 id = PageMessage::number(record, QStringLiteral("a"));
        if (id <= 0 || sent.contains(id))
            continue;
        sent.insert(id);
        startCollectRadio(QString::number(id));
    }
}

void M_Radio_Widget3::startCollectRadio(const QString &radioId)
{
    // A station id that is not decimal gives no address: the member hears
    // of the failure as when the service does not answer.
    const QString url = ServiceQuery::collectRadio(memberName(), radioId);
    if (url.isEmpty()) {
        toast(QStringLiteral("收藏失败."));
        emit requestHandled();
        return;
    }
    startWatchedJob(
        m_jobs, this, [url]() { return askAction(url); },
        [this](const Answer &answer) {
            // backValue is not looked at here: the service's text is shown whether it accepted or
            // refused.
            toast(answer.answered ? answer.backInfo : QStringLiteral("收藏失败."));
            emit requestHandled();
        });
}
