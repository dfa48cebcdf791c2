// The player bar's buttons that act on the playing track: favourites (add
// to a cloud folder, remove after a confirmation), download, comment and
// share.

#include "window/mainlefttopwidget.h"

#include <QMenu>
#include <QPointer>

#include "database/entity_folder.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"
#include "service/entity_musicifo.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/parser_collect_folder.h"
#include "service/servicequery.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "web/comment_dialog.h"
#include "downloads/downloaddialog.h"
#include "widgets/globalwidgets.h"
#include "web/share_dialog.h"
#include "widgets/dialogowner.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "utility/watchedjob.h"
#include "widgets/dialogplacement.h"
#include "widgets/menutext.h"

namespace {

using GlobalVariables::toast;

QString localTrackToast()
{
    return QStringLiteral("本地音乐不能操作.");
}

Entity_Result *sendAction(const QString &url)
{
    return parser_collect_action().startParser(url);
}

} // namespace

QDialog *MainLeftTopWidget::openSignin()
{
    return m_dialogs ? m_dialogs->open(DialogOwner::Signin, this) : nullptr;
}

void MainLeftTopWidget::Logined(QString userName)
{
    emit signal_logined(userName);
}

void MainLeftTopWidget::bntCollect_Click()
{
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    if (member->HYname.isEmpty()) {
        openSignin();
        return;
    }
    PlayListItem *item = startedItem();
    if (!item)
        return;
    m_collectMusicId = item->value(PlayListItem::MusicId);
    if (!isServiceTrack(m_collectMusicId)) {
        toast(localTrackToast());
        return;
    }
    if (!m_statistics)
        return;
    // A press while this track's last change is unanswered would act on the
    // state before it.
    if (m_favouriteChanges.contains(m_collectMusicId) || m_foldersOnTheirWay)
        return;

    if (m_statistics->SCgequ == QLatin1String("0")) {
        if (GlobalVariables::g_CollectFolderList && !GlobalVariables::g_CollectFolderList->isEmpty()) {
            showMenu();
            return;
        }
        const QString url = ServiceQuery::collectFolders(member->HYname);
        m_foldersOnTheirWay = true;
        startWatchedJob(
            this, [url]() { return parser_collect_folder().startParser(url); },
            [this](QList<Entity_Folder *> *folders) {
                m_foldersOnTheirWay = false;
                handleGetCollectFolderData(folders);
            });
    } else if (m_statistics->SCgequ == QLatin1String("1")) {
        // The question runs the event loop: the list, its items and the
        // member record may all change before it is answered. What the
        // request needs is taken now.
        const QString musicId = m_collectMusicId;
        const QString memberName = member->HYname;
        item = nullptr;
        // The shared question box is guarded like the bar: either may go
        // while the question is open.
        const QPointer<MsgBox> box = GlobalVariables::msg_box;
        if (!box)
            return;
        box->setInfo(QStringLiteral("问题"), QStringLiteral("你真的要取消收藏吗?"),
                     QPixmap(QStringLiteral(":/sysButton/attention")), false);
        const QPointer<MainLeftTopWidget> alive(this);
        if (box->exec() != QDialog::Accepted || !alive || !box)
            return;
        if (m_favouriteChanges.contains(musicId))
            return;
        const QString url = ServiceQuery::collectMusicDelete(memberName, musicId);
        m_favouriteChanges.insert(musicId);
        startWatchedJob(
            this, [url]() { return sendAction(url); },
            [this, musicId, memberName](Entity_Result *answer) {
                std::unique_ptr<Entity_Result> owned(answer);
                m_favouriteChanges.remove(musicId);
                // The favourites shown elsewhere drop the track, whatever
                // plays now.
                if (answer && answer->backValue == QLatin1String("1"))
                    emit favouriteRemoved(memberName, musicId);
                // The playing track may have changed meanwhile; the button
                // and the record then belong to another track.
                if (musicId == m_currentTrackId || !answer || answer->backValue != QLatin1String("1"))
                    handleClearCollect(answer);
                else
                    toast(answer->backInfo);
            });
    }
}

void MainLeftTopWidget::handleGetCollectFolderData(QList<Entity_Folder *> *folders)
{
    // The folder list is shared with the pages; it is replaced here, in the
    // GUI thread, never from the job.
    if (QList<Entity_Folder *> *old = GlobalVariables::g_CollectFolderList) {
        qDeleteAll(*old);
        delete old;
    }
    GlobalVariables::g_CollectFolderList = folders ? folders : new QList<Entity_Folder *>;
    if (!GlobalVariables::g_CollectFolderList->isEmpty())
        showMenu();
    else
        toast(QStringLiteral("获取收藏列表失败，请稍后再试。"));
}

void MainLeftTopWidget::showMenu()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("collectFolderMenu"));
    QAction *heading = menu.addAction(QStringLiteral("添加云收藏"));
    heading->setEnabled(false);
    menu.addSeparator();
    const QList<Entity_Folder *> folders = *GlobalVariables::g_CollectFolderList;
    for (const Entity_Folder *folder : folders) {
        QAction *action = menu.addAction(menuText(folder->folder_name));
        const QString choice = QStringLiteral("%0_%1").arg(folder->id).arg(m_collectMusicId);
        connect(action, &QAction::triggered, this, [this, choice] { slot_AddCollect(choice); });
    }
    menu.exec(mapToGlobal(m_bntCollect->pos() + QPoint(50, 20)));
}

void MainLeftTopWidget::slot_AddCollect(QString s)
{
    if (s.isEmpty())
        return;
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    if (member->HYname.isEmpty()) {
        openSignin();
        return;
    }
    const QStringList parts = s.split(QLatin1Char('_'));
    const QString folderId = parts.value(0);
    const QString musicId = parts.value(1);
    // The slot is public: a choice that reaches it while this track's last
    // change is unanswered would send that change a second time.
    if (m_favouriteChanges.contains(musicId))
        return;
    m_collectMusicId = musicId;
    // The record of the track chosen, taken now, for the favourites shown
    // elsewhere; none when another track started meanwhile.
    std::shared_ptr<Entity_Music> track;
    if (PlayListItem *item = startedItem()) {
        if (item->value(PlayListItem::MusicId) == musicId)
            track.reset(TrackConversion::musicFromItem(*item));
    }
    const QString memberName = member->HYname;
    // Ids that are not decimal give no address, and the reader then
    // reports a failure without sending anything.
    const QString url = ServiceQuery::collectMusicAdd(member->HYname, folderId, musicId);
    m_favouriteChanges.insert(musicId);
    startWatchedJob(
        this, [url]() { return sendAction(url); },
        [this, musicId, memberName, folderId, track](Entity_Result *answer) {
            std::unique_ptr<Entity_Result> owned(answer);
            m_favouriteChanges.remove(musicId);
            if (track && answer && answer->backValue == QLatin1String("1"))
                emit favouriteAdded(memberName, folderId, *track);
            if (musicId == m_currentTrackId || !answer || answer->backValue != QLatin1String("1"))
                handleAddCollectMusic(answer);
            else
                toast(QStringLiteral("音乐已收藏."));
        });
}

void MainLeftTopWidget::handleAddCollectMusic(const Entity_Result *answer)
{
    if (!answer) {
        toast(QStringLiteral("音乐收藏失败."));
    } else if (answer->backValue != QLatin1String("1")) {
        toast(answer->backInfo);
    } else {
        m_bntCollect->setPicName(QStringLiteral(":/sysButton/player_collectted"));
        if (m_statistics)
            m_statistics->SCgequ = QStringLiteral("1");
        toast(QStringLiteral("音乐已收藏."));
    }
}

void MainLeftTopWidget::handleClearCollect(const Entity_Result *answer)
{
    if (!answer) {
        toast(QStringLiteral("删除收藏音乐失败，请稍后再试."));
    } else if (answer->backValue != QLatin1String("1")) {
        toast(answer->backInfo);
    } else {
        m_bntCollect->setPicName(QStringLiteral(":/sysButton/player_collect"));
        if (m_statistics)
            m_statistics->SCgequ = QStringLiteral("0");
        toast(answer->backInfo);
    }
}

void MainLeftTopWidget::bntDownload_Click()
{
    if (GlobalVariables::currentUserInfo->HYname.isEmpty()) {
        openSignin();
        return;
    }
    if (!startedItem())
        return;
    PlayListManager *manager = PlayListManager::instance();
    PlayListModel *list = manager ? manager->currentPlayList() : nullptr;
    std::unique_ptr<Entity_Music> record(list ? list->itemMusic(list->currentIndex()) : nullptr);
    if (!record)
        return;
    if (!isServiceTrack(QString::number(record->musicid))) {
        toast(localTrackToast());
        return;
    }
    if (m_dialogs)
        m_dialogs->open<DownloadDialog>(DialogOwner::Download, this, {},
                                        [&record](DownloadDialog *dialog) { dialog->reloadCenter(record.release()); });
}

void MainLeftTopWidget::bntComment_Click()
{
    PlayListItem *item = startedItem();
    if (!item || !m_dialogs)
        return;
    m_dialogs->open(DialogOwner::Comment, this,
                    {QString::number(ServiceQuery::pageMusicId(item->value(PlayListItem::MusicId)))});
}

void MainLeftTopWidget::bntShare_Click()
{
    PlayListItem *item = startedItem();
    if (!item || !m_dialogs)
        return;
    m_dialogs->open(DialogOwner::Share, this,
                    {QString::number(ServiceQuery::pageMusicId(item->value(PlayListItem::MusicId))),
                     item->value(PlayListItem::Name)});
}
