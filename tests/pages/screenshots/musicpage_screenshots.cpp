// Shows the program's window with the my-music page in its states and saves
// what the screen shows:
//   musicpage-list.png          a local list, one track playing
//   musicpage-hint.png          an empty own list: the add-music hint
//   musicpage-signin.png        the favourites tab, nobody signed in
//   musicpage-listmenu.png      the title bar's local-list menu
//   musicpage-recentmenu.png    the title bar's recent-plays menu
//   musicpage-trackmenu.png     the track list's menu on selected rows
//   musicpage-favourites.png    a favourites folder ending in the next-page row
//   musicpage-loading.png       the loading overlay while a page is on its way
//   musicpage-cloudmenu.png     the title bar's favourites menu, a folder with "&"
//   musicpage-cloudtrackmenu.png the track list's favourites menu
//   musicpage-collectmenu.png   the folder menu "添加云收藏" of a web page's track
//
//   sonvi_musicpage_screenshots <output folder>
//
// Run under a real X server (scripts/screenshot-musicpage runs it under
// Xvfb). Not a test.

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>

#include "../../support/screenshotsupport.h"
#include "windowpictures.h"
#include "fakefavourites.h"
#include "database/entity_folder.h"
#include "pages/m_music_widget3.h"
#include "pages/playlisttitlebar.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "widgets/listwidget.h"
#include "widgets/pushbutton.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"

namespace {

void showList(MainLeftMiddleWidget *strip, const QString &name)
{
    FoldersModel *column = FolderManager::instance()->selectedPlayList();
    for (int row = 0; row < column->count(); ++row) {
        if (column->item(row)->FolderName() == name) {
            column->setCurrent(row);
            strip->bnt_GridItemList_Clicked();
            return;
        }
    }
}

// Grabs the screen while the next popup menu is open, then closes it;
// submenu (if any) is opened first.
void grabMenu(const QString &path, const QString &submenu, bool *ok)
{
    WindowTest::whenModal([path, submenu, ok](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        if (!menu) {
            *ok = false;
            return;
        }
        const auto actions = menu->actions();
        for (QAction *action : actions) {
            if (!submenu.isEmpty() && action->text() == submenu && action->menu()) {
                menu->setActiveAction(action);
                action->menu()->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
            }
        }
        QTest::qWait(600);
        *ok = Screenshot::save(path) && *ok;
        if (QMenu *sub = submenu.isEmpty() ? nullptr : qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            sub->close();
        menu->close();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WindowTest::PictureWorld world(&app, argc, argv);
    if (!world.isValid())
        return world.exitCode();
    const QString out = world.outputFolder();
    WindowTest::Environment &env = world.env();
    if (!WindowTest::seedPictureTracks(env))
        return 1;
    Entity_Folder party{0, QStringLiteral("派对 & 夜店"), 0};
    WindowTest::store()->insertFolder(&party);

    auto window = WindowTest::makePictureWindow();
    MainLeftMiddleWidget *strip = window->leftWidget()->middleWidget();
    M_Music_Widget3 *page = strip->musicPage();

    bool ok = true;
    // A track plays, as after a double click on its row.
    showList(strip, QStringLiteral("默认列表"));
    PlayListModel *shown = PlayListManager::instance()->selectedPlayList();
    shown->setCurrent(1);
    page->item_Clicked(shown->item(1)->value(PlayListItem::MusicId).toInt());
    QTest::qWait(3000);
    ok = Screenshot::save(out + QStringLiteral("/musicpage-list.png")) && ok;

    grabMenu(out + QStringLiteral("/musicpage-listmenu.png"), QStringLiteral("排序"), &ok);
    QTest::mouseClick(page->titleBar()->menuButton(), Qt::LeftButton);
    QTest::qWait(300);

    shown->setSelected(2, true);
    shown->setSelected(3, true);
    grabMenu(out + QStringLiteral("/musicpage-trackmenu.png"), QStringLiteral("添加到播放列表"), &ok);
    {
        ListWidget *view = page->trackView();
        const QPoint at(60, 26 * 3 + 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &event);
    }
    QTest::qWait(300);

    showList(strip, QStringLiteral("最近播放"));
    QTest::qWait(300);
    grabMenu(out + QStringLiteral("/musicpage-recentmenu.png"), QString(), &ok);
    QTest::mouseClick(page->titleBar()->menuButton(), Qt::LeftButton);
    QTest::qWait(300);

    showList(strip, QStringLiteral("派对 & 夜店"));
    QTest::qWait(500);
    ok = Screenshot::save(out + QStringLiteral("/musicpage-hint.png")) && ok;

    QTest::mouseClick(strip->collectButton(), Qt::LeftButton);
    QTest::qWait(500);
    ok = Screenshot::save(out + QStringLiteral("/musicpage-signin.png")) && ok;

    // The favourites of a member: folders, one of them with "&" in its name.
    FakeFavourites favourites(env.service());
    const QString member = QStringLiteral("dj");
    favourites.addFolder(member, 5, QStringLiteral("默认歌单"));
    favourites.addFolder(member, 7, QStringLiteral("夜店 & 车载"));
    favourites.addFolder(member, 8, QStringLiteral("Party 2024"));
    const QStringList cloudNames{QStringLiteral("Animals (Martin Garrix Remix)"), QStringLiteral("最美的期待 DJ 版"),
                                 QStringLiteral("Faded (Club Mix)"), QStringLiteral("野狼 Disco 加长版"),
                                 QStringLiteral("Tremor 2024 Bootleg"), QStringLiteral("午夜慢摇 Deep House")};
    for (int i = 0; i < 45; ++i)
        favourites.setTrackName(7000 + i, cloudNames.at(i % cloudNames.size()) + QStringLiteral(" #%1").arg(i + 1));
    favourites.addTracks(member, 7, 45, 7000);
    favourites.setPageSize(12);
    GlobalVariables::currentUserInfo->HYname = member;
    window->slot_logIned(member);
    QTest::qWait(1500);
    page->GetCollectFolderMusicData(7);
    QTest::qWait(1000);
    ok = Screenshot::save(out + QStringLiteral("/musicpage-favourites.png")) && ok;

    grabMenu(out + QStringLiteral("/musicpage-cloudmenu.png"), QString(), &ok);
    QTest::mouseClick(page->titleBar()->menuButton(), Qt::LeftButton);
    QTest::qWait(300);

    shown = PlayListManager::instance()->selectedPlayList();
    shown->clearSelection();
    shown->setSelected(1, true);
    shown->setSelected(2, true);
    grabMenu(out + QStringLiteral("/musicpage-cloudtrackmenu.png"), QStringLiteral("转移到"), &ok);
    {
        ListWidget *view = page->trackView();
        const QPoint at(60, 26 * 2 + 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &event);
    }
    QTest::qWait(300);

    grabMenu(out + QStringLiteral("/musicpage-collectmenu.png"), QString(), &ok);
    page->addCollectMusic(QStringLiteral("{\"a\":\"9001\",\"b\":\"%E5%A4%9C%E5%BA%97\",\"c\":\"%2Fdj%2F9001.mp3\","
                                         "\"d\":\"03%3A05\",\"e\":\"2.9M\",\"f\":\"dj\",\"g\":\"1\",\"h\":\"77\","
                                         "\"i\":\"3\",\"j\":\"0\"}"));
    QTest::qWait(300);

    // The next page, slow to come: the overlay covers the page meanwhile.
    favourites.setDelay(QString::fromLatin1(FakeFavourites::kPage), 3000);
    page->item_Clicked(-1);
    QTest::qWait(800);
    ok = Screenshot::save(out + QStringLiteral("/musicpage-loading.png")) && ok;
    QTest::qWait(3000);

    window.reset();
    return ok ? 0 : 1;
}
