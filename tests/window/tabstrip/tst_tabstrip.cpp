/*
 * Drives a real main window the way its user would, with clicks on list entries and tab buttons,
 * menu actions and dialogs answered from a callback, then checks the page stack, the globals, the
 * toast and the store. The window is made anew for each test, but the environment with its store
 * lasts for the whole run, so lists written by one test are still there in the next. A test that
 * needs a list of its own mostly writes it to the store first and then rebuilds the window, so
 * that the column shows it. An answer to a dialog has to be armed with whenModal before the
 * command that opens the dialog, because question boxes and file dialogs run inside that command.
 */
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtTest>

#include "../windowtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/playlistitem.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "widgets/folderlistview.h"
#include "widgets/msgbox.h"
#include "widgets/playlistslider.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "dialogs/addfolderdialog.h"
#include "downloads/engine/downloadscheduler.h"
#include "downloads/m_download_widget3.h"
#include "pages/m_radio_widget3.h"
#include "pages/m_music_widget3.h"
#include "transfer/m_transfer_widget.h"
#include "widgets/listwidget.h"
#include "pages/localmusicadder.h"
#include "utility/configfile.h"
#include "tonefiles.h"

// The left tab strip with its page stack, and the local-list menu: create,
// rename, clear, delete and sort with the protected lists refused, and
// files and folders added through the file dialog registry.
class tst_TabStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this before each test function and each data row, so rows of one table do not
    // share a window either.
    void init();
    void cleanup();

    void tabsSwitchPages_data();
    void tabsSwitchPages();
    void localListAfterTabsResetsButtons();
    void changeTabOnlyForIndexOne();
    void scrollBarFollowsListColumn();
    void workingPagesComeAfterTheFirstFrame();

    void createList();
    void createListWithTakenName();
    void protectedListsRefused_data();
    void protectedListsRefused();
    void renameOwnList();
    void clearList_data();
    void clearList();
    void deleteOwnList();
    void listAfterADeletedOneShownByAClick();
    void listActionsWithoutCurrentEntryDoNothing();
    void sortShownList();
    void addFilesThroughDialog();
    void addFolderThroughDialog();
    void addingTellsWhatCameOfIt();
    void addingTellsOfFoldersItCouldNotRead();
    void dialogsOpenWhereTheMemberLastAddedFrom();
    void dialogsOpenInTheMusicFolderAtFirst_data();
    void dialogsOpenInTheMusicFolderAtFirst();
    void addRefusedWhileRecentPlaysShown();

private:
    // Looked up through m_window at each call, because many tests replace the window halfway. A
    // pointer kept from before the reset would point into the window that is gone.
    MainLeftMiddleWidget *strip() const { return m_window->leftWidget()->middleWidget(); }
    FoldersModel *folders() const { return FolderManager::instance()->selectedPlayList(); }
    // Asked for again at each use. changeTabOnlyForIndexOne compares two results by address to
    // tell that the list was not read a second time.
    PlayListModel *shown() const { return PlayListManager::instance()->selectedPlayList(); }
    int rowOf(const QString &name) const;
    // Makes an entry of the list column current as the member does: a click.
    void clickEntry(const QString &name);
    QAction *menuAction(const QString &text) const;
    int ownListId(const QString &name);

    // Declared before m_window on purpose of order: members are destroyed in reverse, so a window
    // still alive at the end goes before the environment it runs against.
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
    // Paths of the three tracks seeded in initTestCase. They are also the whole content of the
    // default list, which other tests count.
    QStringList m_tones;
};

void tst_TabStrip::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    // Seeded out of alphabetical order, c, a, b, so that sortShownList can tell a sorted list from
    // an untouched one. The title checked in localListAfterTabsResetsButtons counts these three,
    // so a test that adds to the default list would break it.
    m_tones = WindowTest::seedTracks(m_env->path() + QStringLiteral("/tones"),
                                     {QStringLiteral("c-tone"), QStringLiteral("a-tone"), QStringLiteral("b-tone")});
    QCOMPARE(m_tones.size(), 3);
}

void tst_TabStrip::init()
{
    // The settings are put back before the window is built, since the window reads them while it
    // starts.
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
    // A toast left from the start would otherwise be read as the answer to the first command of
    // the test.
    WindowTest::hideToast();
}

// Runs after a failed test too, so the next one does not start beside an old window.
void tst_TabStrip::cleanup()
{
    m_window.reset();
    WindowTest::hideToast();
}

// Gives the row in the model, not the place on screen, and the first match if a name occurs twice.
// The result is -1 when no entry has the name, which deleteOwnList uses as proof that an entry is
// gone.
int tst_TabStrip::rowOf(const QString &name) const
{
    for (int row = 0; row < folders()->count(); ++row) {
        if (folders()->item(row)->FolderName() == name)
            return row;
    }
    return -1;
}

// Scrolls until the view reports the entry somewhere in its height, then clicks it there. A failed
// check leaves this helper only; the calling test runs on, with the failure recorded.
void tst_TabStrip::clickEntry(const QString &name)
{
    const int row = rowOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    FolderListView *view = strip()->listColumn();
    // Earlier tests leave lists behind: scroll the entry into view first.
    view->scroll(0);
    // Tries one scroll position after another and stops at the first where some pixel row belongs
    // to the entry. The height is probed through rowAt() so that the test needs no knowledge of
    // the view's row geometry.
    for (int first = 0; first <= row; ++first) {
        bool shown = false;
        for (int y = 0; y < view->height() && !shown; ++y)
            shown = view->rowAt(y) == row;
        if (shown)
            break;
        view->scroll(first + 1);
    }
    // The first match from the top is the upper edge of the entry, and the click lands three
    // pixels below it. The check on currentIndex() then catches a click that reached another row.
    for (int y = 0; y < view->height(); ++y) {
        if (view->rowAt(y) == row) {
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, y + 3));
            QCOMPARE(folders()->currentIndex(), row);
            return;
        }
    }
    QFAIL("entry not on screen");
}

// Searches the menu's actions by their visible text, nested ones included, and gives a null
// pointer when none matches. The texts in the tests must therefore follow the wording of the menu
// exactly.
QAction *tst_TabStrip::menuAction(const QString &text) const
{
    const auto actions = strip()->listMenu()->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Finds the list or creates it, so a test works whether or not an earlier one or an earlier data
// row left the list behind. It writes to the store alone: a window already built does not show the
// new entry, which is why most callers make a new window afterwards.
int tst_TabStrip::ownListId(const QString &name)
{
    int id = WindowTest::store()->findFolder(name);
    if (id > 0)
        return id;
    Entity_Folder folder;
    folder.folder_name = name;
    return WindowTest::store()->insertFolder(&folder);
}

// "tab" is the place in the button list, "page" the index in the page stack and "mainPage" the
// value of g_CurrentPage. The last is one higher than the tab because 0 belongs to the local
// lists, as localListAfterTabsResetsButtons checks.
void tst_TabStrip::tabsSwitchPages_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("mainPage");
    QTest::newRow("favourites") << 0 << 0 << 1;
    QTest::newRow("radio") << 1 << 1 << 2;
    QTest::newRow("downloads") << 2 << 2 << 3;
    QTest::newRow("phone") << 3 << 3 << 4;
}

void tst_TabStrip::tabsSwitchPages()
{
    QFETCH(int, tab);
    QFETCH(int, page);
    QFETCH(int, mainPage);
    const QList<QPushButton *> buttons{strip()->collectButton(), strip()->radioButton(), strip()->downloadButton(),
                                       strip()->transferButton()};
    // Another tab first, so that one button carries its own style.
    QPushButton *other = buttons.at((tab + 1) % 4);
    // The remainder wraps the last tab round to the first: for tab 3 the other button is (3 + 1) %
    // 4 = 0, the favourites. The click also takes the current mark off the local lists, which the
    // next line checks.
    QTest::mouseClick(other, Qt::LeftButton);
    QVERIFY(folders()->currentIndex() < 0);

    // A download finished meanwhile: only opening the downloads tab
    // refreshes the page's finished counter.
    DatabaseManager *db = GlobalVariables::g_databaseManager;
    QLabel *finished = strip()->downloadPage()->finishedCountLabel();
    // Read after the click on the other tab, not before. In the radio row that other tab is (1 +
    // 1) % 4 = 2, the downloads tab, whose opening has itself just refreshed the counter.
    const QString countBefore = finished->text();
    // Writes a finished download straight into the store, so no page hears of it. The key carries
    // the tab number and a letter, which keeps the records of the four rows apart in the store
    // they share.
    auto finishOne = [db](const QString &key) {
        PlayListItem done;
        done.setValue(PlayListItem::Name, key);
        done.setValue(PlayListItem::MusicId, QStringLiteral("7"));
        done.setValue(PlayListItem::MusicKey, key);
        done.setValue(PlayListItem::UploadUrl, QStringLiteral("/tmp/") + key + QStringLiteral(".mp3"));
        QVERIFY(db->insertMusicDownloaded(&done));
    };
    finishOne(QStringLiteral("tab%1a_320k").arg(tab));
    // Taken from the store rather than written as a number, because the records of earlier rows
    // are still counted.
    const QString countNow = QStringLiteral("(%1)").arg(db->getMusicDownloadedCount());
    QTest::mouseClick(buttons.at(tab), Qt::LeftButton);
    QCOMPARE(strip()->pageStack()->currentIndex(), page);
    QCOMPARE(GlobalVariables::g_CurrentPage, mainPage);
    // The chosen button is marked twice, by a property and by a style sheet of its own. The button
    // left behind has to lose its selected style, or two tabs would look chosen.
    QCOMPARE(buttons.at(tab)->property("selected").toString(), QStringLiteral("yes"));
    QVERIFY(buttons.at(tab)->styleSheet().contains(QLatin1String("_selected")));
    QVERIFY(buttons.at(tab)->styleSheet().contains(QLatin1String("#ffb400")));
    QVERIFY(!other->styleSheet().contains(QLatin1String("_selected")));
    QCOMPARE(finished->text(), tab == 2 ? countNow : countBefore);
    // The phone page is made only when its tab first shows it, and then
    // shows at once.
    if (tab == 3)
        QVERIFY(strip()->transferPage()->isVisible());
    // Nobody signed in: the favourites tab shows the sign-in block alone.
    if (tab == 0) {
        QVERIFY(strip()->musicPage()->signInBlock()->isVisibleTo(strip()->musicPage()));
        QVERIFY(!strip()->musicPage()->trackView()->isVisibleTo(strip()->musicPage()));
    }
    // No local list stays marked.
    QVERIFY(!folders()->currentItem());

    // The same tab again loads again and changes nothing else.
    finishOne(QStringLiteral("tab%1b_320k").arg(tab));
    QTest::mouseClick(buttons.at(tab), Qt::LeftButton);
    QCOMPARE(strip()->pageStack()->currentIndex(), page);
    // The second record raises the stored count by one, so on the downloads tab the text must
    // change again although the page was already in front. On the other tabs it still reads as it
    // did at the start.
    QCOMPARE(finished->text(), tab == 2 ? QStringLiteral("(%1)").arg(db->getMusicDownloadedCount()) : countBefore);
}

void tst_TabStrip::localListAfterTabsResetsButtons()
{
    // Two tabs in a row, so that both buttons have worn the selected style before the list is
    // opened. Neither may keep it.
    QTest::mouseClick(strip()->radioButton(), Qt::LeftButton);
    QTest::mouseClick(strip()->downloadButton(), Qt::LeftButton);
    clickEntry(QStringLiteral("默认列表"));
    QCOMPARE(strip()->pageStack()->currentIndex(), 0);
    QCOMPARE(GlobalVariables::g_CurrentPage, 0);
    // The default list has the id 1 in the store; listActionsWithoutCurrentEntryDoNothing reads
    // its tracks by the same number.
    QCOMPARE(GlobalVariables::g_CurrentFolderID, 1);
    for (QPushButton *button : {strip()->radioButton(), strip()->downloadButton()})
        QVERIFY(!button->styleSheet().contains(QLatin1String("_selected")));
    QCOMPARE(strip()->musicPage()->titleText(), QStringLiteral("共 3 首歌曲 - 默认列表"));
}

void tst_TabStrip::changeTabOnlyForIndexOne()
{
    clickEntry(QStringLiteral("默认列表"));
    QTest::mouseClick(strip()->radioButton(), Qt::LeftButton);
    // Negative at this point, since the click on the radio tab has taken the mark off the lists.
    // changeTab(1) brings the list page back but must not mark an entry again, so the same value
    // is expected below.
    const int current = folders()->currentIndex();
    // The radio page has to stay in front for these, shown by index 1 in the stack and 2 in
    // g_CurrentPage. They cover a value on either side of 1 and one that is no tab at all.
    for (int index : {0, 2, -1}) {
        strip()->changeTab(index);
        QCOMPARE(strip()->pageStack()->currentIndex(), 1);
        QCOMPARE(GlobalVariables::g_CurrentPage, 2);
    }
    // The shown model is not read again.
    PlayListModel *before = shown();
    strip()->changeTab(1);
    QCOMPARE(strip()->pageStack()->currentIndex(), 0);
    QCOMPARE(GlobalVariables::g_CurrentPage, 0);
    QCOMPARE(folders()->currentIndex(), current);
    QCOMPARE(shown(), before);
}

void tst_TabStrip::scrollBarFollowsListColumn()
{
    const int h = strip()->listColumn()->height();
    QVERIFY(h > 0);
    // The integer division rounds the height down to a whole multiple of 26. A column 200 pixels
    // high gives 200 / 26 = 7, and so a bar of 182.
    QCOMPARE(strip()->listScrollBar()->height(), h / 26 * 26);
    QCOMPARE(strip()->listScrollBar()->pos(), QPoint(74, 24));
    QCOMPARE(strip()->listColumn()->width(), 83);
    QCOMPARE(strip()->collectButton()->width(), 83);
}

// The radio and downloads pages are not in the first frame, yet they work
// while hidden (the station catalogue, the download queue): the window
// makes them, unasked, once that frame is up, with their relays in place.
void tst_TabStrip::workingPagesComeAfterTheFirstFrame()
{
    // The window from init() has been shown already, so its pages may exist. It is reset on a line
    // of its own because the assignment alone would build the new window while the old one still
    // lives, and the two would share the process-wide objects. The tests below rebuild in the same
    // two steps.
    m_window.reset();
    m_window = WindowTest::makeWindow(false);
    MainLeftMiddleWidget *tabs = strip();
    QVERIFY(!tabs->isRadioPageMade());
    QVERIFY(!tabs->isDownloadPageMade());
    // The scheduler comes with the downloads page, so its absence confirms that nothing has made
    // that page behind the getters' back.
    QVERIFY(!DownloadScheduler::instance());

    m_window->showWidget();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(tabs->isRadioPageMade() && tabs->isDownloadPageMade(), 30000);
    QVERIFY(DownloadScheduler::instance());
    // Neither stands in front of the page the window opened on.
    QCOMPARE(tabs->pageStack()->currentIndex(), 0);

    // The two signals are emitted by hand in place of the pages. A request reaches the service
    // only if the window has connected them, so this tests the relays and not just that the pages
    // exist.
    emit tabs->radioPage()->radioIndexWanted();
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/txt/dianTai/index.htm")));
    emit tabs->downloadPage()->signal_loadDownloadRecords();
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/downDJ.asp")));
}

void tst_TabStrip::createList()
{
    const int entries = folders()->count();
    // The callback finds the prompt, fills it in and accepts it. Checks inside it end the
    // callback, not the test, so waitUntilAnswered() is needed afterwards to tell that the prompt
    // was really answered before the results are read.
    const WindowTest::ModalWatch answering = WindowTest::whenModal([](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        QVERIFY(prompt);
        QVERIFY(prompt->nameEdit()->text().isEmpty());
        prompt->nameEdit()->setText(QStringLiteral("夜店"));
        QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
    });
    menuAction(QStringLiteral("新建列表"))->trigger();
    QVERIFY(WindowTest::waitUntilAnswered(answering));
    QCOMPARE(folders()->count(), entries + 1);
    QVERIFY(rowOf(QStringLiteral("夜店")) >= 0);
    QVERIFY(WindowTest::store()->findFolder(QStringLiteral("夜店")) > 0);

    // A second opening gives a fresh, empty prompt.
    QPointer<AddfolderDialog> first = strip()->listNameDialog();
    const WindowTest::ModalWatch quitting = WindowTest::whenModal([](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        QVERIFY(prompt->nameEdit()->text().isEmpty());
        QTest::mouseClick(prompt->quitButton(), Qt::LeftButton);
    });
    strip()->act_createlist();
    QVERIFY(WindowTest::waitUntilAnswered(quitting));
    // The QPointer turns null if the first prompt has been deleted, so a new prompt that happens
    // to get the same address is not mistaken for the old one.
    QVERIFY(strip()->listNameDialog() != first.data());
}

void tst_TabStrip::createListWithTakenName()
{
    // Only the name in the store matters here, so the window is not rebuilt. The entries are
    // counted after this line, which leaves the insertion out of the comparison at the end.
    ownListId(QStringLiteral("已有"));
    const int entries = folders()->count();
    QString toast;
    const WindowTest::ModalWatch answering = WindowTest::whenModal([&toast](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        prompt->nameEdit()->setText(QStringLiteral("已有"));
        QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
        // Read while the prompt is still open, since a refused name must leave it there for
        // another try. The quit button then closes it; without that the prompt would stay up and
        // the wait below could not be relied on to end the test.
        toast = WindowTest::toastText();
        QVERIFY(prompt->isVisible());
        QTest::mouseClick(prompt->quitButton(), Qt::LeftButton);
    });
    strip()->act_createlist();
    QVERIFY(WindowTest::waitUntilAnswered(answering));
    QCOMPARE(toast, QStringLiteral("输入的名称已经存在，请重新输入。"));
    QCOMPARE(folders()->count(), entries);
}

// The default list and the recent plays share one wording, while the phone list has its own, so
// the texts are given per row.
void tst_TabStrip::protectedListsRefused_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("renameToast");
    QTest::addColumn<QString>("deleteToast");
    QTest::newRow("default list") << "默认列表" << "默认列表和最近播放列表不能修改名称."
                                  << "默认列表和最近播放列表不能删除.";
    QTest::newRow("recent plays") << "最近播放" << "默认列表和最近播放列表不能修改名称."
                                  << "默认列表和最近播放列表不能删除.";
    QTest::newRow("phone list") << "我的设备" << "我的设备列表不能修改名称." << "我的设备列表不能删除.";
}

void tst_TabStrip::protectedListsRefused()
{
    QFETCH(QString, entry);
    QFETCH(QString, renameToast);
    QFETCH(QString, deleteToast);
    clickEntry(entry);
    const int entries = folders()->count();

    menuAction(QStringLiteral("重命名列表"))->trigger();
    QCOMPARE(WindowTest::toastText(), renameToast);
    // No prompt may even have been made. This holds as a check because the window is new for each
    // row and has opened none before.
    QVERIFY(!strip()->listNameDialog());
    // Clears the refusal of the rename, so that the text read next can only come from the delete.
    WindowTest::hideToast();

    menuAction(QStringLiteral("删除列表"))->trigger();
    QCOMPARE(WindowTest::toastText(), deleteToast);
    QCOMPARE(folders()->count(), entries);
    QVERIFY(rowOf(entry) >= 0);
}

void tst_TabStrip::renameOwnList()
{
    // Kept to show that a rename changes the record in place: the new name must lead to the same
    // id, and the old name to 0, which is what findFolder gives for a name it does not know.
    const int id = ownListId(QStringLiteral("旧名字"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("旧名字"));
    const WindowTest::ModalWatch answering = WindowTest::whenModal([](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        QCOMPARE(prompt->nameEdit()->text(), QStringLiteral("旧名字"));
        QVERIFY(prompt->isRenaming());
        prompt->nameEdit()->setText(QStringLiteral("新名字"));
        QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
    });
    menuAction(QStringLiteral("重命名列表"))->trigger();
    QVERIFY(WindowTest::waitUntilAnswered(answering));
    QCOMPARE(folders()->currentItem()->FolderName(), QStringLiteral("新名字"));
    QCOMPARE(WindowTest::store()->findFolder(QStringLiteral("新名字")), id);
    QCOMPARE(WindowTest::store()->findFolder(QStringLiteral("旧名字")), 0);
}

void tst_TabStrip::clearList_data()
{
    // The order of the rows matters. Both use the same stored list: the confirmed row leaves it
    // empty, and the declined row then seeds it again and expects exactly two tracks.
    QTest::addColumn<bool>("accept");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void tst_TabStrip::clearList()
{
    QFETCH(bool, accept);
    const int id = ownListId(QStringLiteral("清空我"));
    WindowTest::seedTracks(m_env->path() + QStringLiteral("/clear"), {QStringLiteral("x"), QStringLiteral("y")}, id, 1.0);
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("清空我"));
    QCOMPARE(shown()->count(), 2);

    QString question;
    // The watch is not kept, because the question runs inside trigger() and has been answered when
    // that returns. Comparing the question text afterwards also proves that it was asked: it would
    // be empty otherwise.
    WindowTest::whenModal([accept, &question](QWidget *dialog) {
        auto *box = qobject_cast<MsgBox *>(dialog);
        QVERIFY(box);
        question = box->titleText() + QLatin1Char('|') + box->messageText();
        QTest::mouseClick(accept ? box->okButton() : box->cancelButton(), Qt::LeftButton);
    });
    menuAction(QStringLiteral("清空列表"))->trigger();
    QCOMPARE(question, QStringLiteral("问题|你真的要清空该歌曲列表?"));
    QCOMPARE(shown()->count(), accept ? 0 : 2);
    // The store is checked beside the model, so a list emptied on screen alone would fail.
    QCOMPARE(WindowTest::store()->getFolderMusicList(id).size(), accept ? 0 : 2);
    qDeleteAll(WindowTest::store()->getFolderMusicList(id));
}

void tst_TabStrip::deleteOwnList()
{
    const int id = ownListId(QStringLiteral("删除我"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    const int entries = folders()->count();
    clickEntry(QStringLiteral("删除我"));
    // Kept to work out which entry must be current afterwards: the one that moved up into this
    // row, or the new last one if the deleted entry was at the end. Deleting row 4 of 5 leaves 4
    // entries, and qMin(4, 3) gives 3.
    const int row = folders()->currentIndex();
    WindowTest::whenModal([](QWidget *dialog) {
        auto *box = qobject_cast<MsgBox *>(dialog);
        QCOMPARE(box->messageText(), QStringLiteral("你真的要删除该歌曲列表?"));
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
    });
    menuAction(QStringLiteral("删除列表"))->trigger();
    QCOMPARE(folders()->count(), entries - 1);
    QCOMPARE(rowOf(QStringLiteral("删除我")), -1);
    QCOMPARE(WindowTest::store()->findFolder(QStringLiteral("删除我")), 0);
    Q_UNUSED(id);
    // The entry now at that row is current and its list is shown.
    QCOMPARE(folders()->currentIndex(), qMin(row, folders()->count() - 1));
    QCOMPARE(GlobalVariables::g_CurrentFolderID, folders()->currentItem()->FolderID().toInt());
}

// After a delete the mark stays with the list shown, and the list that
// followed the deleted one is shown by a click on it.
void tst_TabStrip::listAfterADeletedOneShownByAClick()
{
    // Both after the device list, the one deleted not first.
    const int first = ownListId(QStringLiteral("先删"));
    const int next = ownListId(QStringLiteral("后到"));
    QVERIFY(WindowTest::store()->updateFolder(first, QStringLiteral("先删"), 3));
    QVERIFY(WindowTest::store()->updateFolder(next, QStringLiteral("后到"), 4));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("先删"));
    WindowTest::whenModal([](QWidget *dialog) {
        auto *box = qobject_cast<MsgBox *>(dialog);
        QVERIFY(box);
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
    });
    menuAction(QStringLiteral("删除列表"))->trigger();
    QCOMPARE(WindowTest::store()->findFolder(QStringLiteral("先删")), 0);
    // The model keeps the selected rows apart from the current one. After a delete the two must
    // agree, with no second row left selected.
    QCOMPARE(folders()->selectedIndexes(), QList<int>({folders()->currentIndex()}));

    clickEntry(QStringLiteral("后到"));
    QCOMPARE(GlobalVariables::g_CurrentFolderID, next);
    // The row is looked up again because the delete has moved the later entries up.
    QCOMPARE(folders()->selectedIndexes(), QList<int>({rowOf(QStringLiteral("后到"))}));
}

void tst_TabStrip::listActionsWithoutCurrentEntryDoNothing()
{
    clickEntry(QStringLiteral("默认列表"));
    // Opening a tab is what takes the current mark away; the line below makes sure of it, as the
    // commands would otherwise act on the default list.
    QTest::mouseClick(strip()->radioButton(), Qt::LeftButton);
    QVERIFY(!folders()->currentItem());
    const int entries = folders()->count();
    const int tracks = WindowTest::store()->getFolderMusicList(1).size();

    bool asked = false;
    // Nothing is expected to open. If a question does appear it is accepted, so that the test does
    // not hang and a wrongly run clear or delete shows in the counts as well.
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&asked](QWidget *dialog) {
        asked = true;
        if (auto *box = qobject_cast<MsgBox *>(dialog))
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        else
            dialog->close();
    });
    // A question would run inside its command.
    menuAction(QStringLiteral("清空列表"))->trigger();
    menuAction(QStringLiteral("删除列表"))->trigger();
    menuAction(QStringLiteral("重命名列表"))->trigger();
    // The watch must end here: its callback writes to a local variable of this test, and it would
    // otherwise wait to answer a dialog of a later one.
    WindowTest::endWatch(watch);
    QVERIFY(!asked);
    QCOMPARE(folders()->count(), entries);
    QCOMPARE(WindowTest::store()->getFolderMusicList(1).size(), tracks);
}

void tst_TabStrip::sortShownList()
{
    clickEntry(QStringLiteral("默认列表"));
    QAction *byName = menuAction(QStringLiteral("按歌曲名称排序"));
    QVERIFY(byName);
    byName->trigger();
    QStringList names;
    for (int row = 0; row < shown()->count(); ++row)
        names << shown()->item(row)->value(PlayListItem::Name);
    QStringList sorted = names;
    // Compares by the rules of the locale, so the expected order is that of a sorted list for a
    // reader and not that of the character codes.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    // One direction or the other: each sort turns the direction round.
    QVERIFY2(names == sorted || names == reversed, qPrintable(names.join(',')));
    // The seeded order c, a, b is neither a, b, c nor its reverse c, b, a, so a sort that did
    // nothing cannot pass.
    QVERIFY(names != QStringList({QStringLiteral("c-tone"), QStringLiteral("a-tone"), QStringLiteral("b-tone")}));
}

// Answers a file dialog with the given names in the folder, or with the folder itself when the
// list is empty. It reaches into Qt's own dialog through the object name of its name field, so it
// needs that dialog and not one drawn by the desktop.
static void chooseInFileDialog(QWidget *dialog, const QString &folder, const QStringList &names)
{
    auto *chooser = qobject_cast<QFileDialog *>(dialog);
    QVERIFY(chooser);
    chooser->setDirectory(folder);
    auto *edit = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    if (names.isEmpty()) {
        // The folder shown is the answer.
        edit->clear();
    } else {
        // QFileDialog reads several names from the one field if they are quoted and set apart by
        // blanks, as in "a-tone.wav" "b-tone.wav".
        QStringList quoted;
        for (const QString &name : names)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        edit->setText(quoted.join(QLatin1Char(' ')));
    }
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(chooser, "accept");
}

void tst_TabStrip::addFilesThroughDialog()
{
    const int id = ownListId(QStringLiteral("加歌"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("加歌"));
    QCOMPARE(shown()->count(), 0);
    const QString folder = QFileInfo(m_tones.first()).absolutePath();

    QString caption;
    WindowTest::whenModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        chooseInFileDialog(dialog, folder, {QStringLiteral("a-tone.wav"), QStringLiteral("b-tone.wav")});
    });
    menuAction(QStringLiteral("添加文件"))->trigger();
    QCOMPARE(caption, QStringLiteral("Select one or more files to open"));
    // The tracks are loaded after the command has returned, so the model and then the store are
    // polled instead of compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(shown()->count(), 2, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowTest::store()->getFolderMusicList(id).size(), 2, 30000);

    QTRY_COMPARE(WindowTest::toastText(), QStringLiteral("已添加 2 首歌曲。"));

    // The same file again adds nothing, and says so.
    WindowTest::hideToast();
    WindowTest::whenModal([&](QWidget *dialog) { chooseInFileDialog(dialog, folder, {QStringLiteral("a-tone.wav")}); });
    strip()->act_addFile();
    QTRY_COMPARE_WITH_TIMEOUT(WindowTest::toastText(), QStringLiteral("没有添加歌曲，1 首已在列表中。"), 30000);
    QCOMPARE(shown()->count(), 2);

    // A cancelled dialog adds nothing.
    WindowTest::whenModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    strip()->act_addFile();
    // That nothing was added can be told only when no loader is left running; an immediate count
    // would pass even if a track were still on its way.
    QVERIFY(WindowTest::waitForLoaders());
    QCOMPARE(shown()->count(), 2);
}

void tst_TabStrip::addFolderThroughDialog()
{
    ownListId(QStringLiteral("加目录"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("加目录"));
    const QString folder = QFileInfo(m_tones.first()).absolutePath();
    QString caption;
    WindowTest::whenModal([&](QWidget *dialog) {
        caption = dialog->windowTitle();
        chooseInFileDialog(dialog, folder, {});
    });
    menuAction(QStringLiteral("添加目录"))->trigger();
    QCOMPARE(caption, QStringLiteral("Choose a directory"));
    // The empty name list above makes the folder itself the answer, and it holds the three tones
    // seeded at the start.
    QTRY_COMPARE_WITH_TIMEOUT(shown()->count(), 3, 30000);
}

void tst_TabStrip::addingTellsWhatCameOfIt()
{
    ownListId(QStringLiteral("报告"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("报告"));
    // Two tracks, a file of a playable type that is not sound, and a text.
    const QString folder = m_env->path() + QStringLiteral("/mixed");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    // One track lies in the folder and one in a folder below it, so the count of two in the toast
    // also shows that subfolders are searched.
    QVERIFY(ToneFiles::writeWav(folder + QStringLiteral("/one.wav"), 0.2));
    QVERIFY(ToneFiles::writeWav(folder + QStringLiteral("/inner/two.wav"), 0.2));
    // Both files hold the same 2048 letters and differ in their ending. The mp3 is taken for a
    // track and fails when it is read, the txt is turned away by its type, and the toast counts
    // them apart.
    for (const QString &name : {QStringLiteral("broken.mp3"), QStringLiteral("readme.txt")}) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }
    WindowTest::whenModal([&](QWidget *dialog) { chooseInFileDialog(dialog, folder, {}); });
    strip()->act_addDir();
    QTRY_COMPARE(WindowTest::toastText(), QStringLiteral("已添加 2 首歌曲，1 个文件无法读取，1 个文件格式不支持。"));
    QCOMPARE(shown()->count(), 2);
}

void tst_TabStrip::addingTellsOfFoldersItCouldNotRead()
{
    ownListId(QStringLiteral("断开"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("断开"));
    // A track beside a link to the member's music on a drive that is not
    // mounted: its tracks were never looked at.
    const QString folder = m_env->path() + QStringLiteral("/with a drive gone");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(ToneFiles::writeWav(folder + QStringLiteral("/one.wav"), 0.2));
    // The target is never created, so the link leads nowhere. It has to be reported as a folder
    // that could not be read, not passed over and not counted as a file.
    QVERIFY(QFile::link(m_env->path() + QStringLiteral("/unmounted/Music"), folder + QStringLiteral("/U盘")));
    WindowTest::whenModal([&](QWidget *dialog) { chooseInFileDialog(dialog, folder, {}); });
    strip()->act_addDir();
    QTRY_COMPARE(WindowTest::toastText(), QStringLiteral("已添加 1 首歌曲，1 个文件夹无法读取。"));
    QCOMPARE(shown()->count(), 1);
}

void tst_TabStrip::dialogsOpenWhereTheMemberLastAddedFrom()
{
    // Earlier tests have added files and so stored a folder. The settings object is a temporary
    // and writes its change when it is destroyed at the end of the statement, before the new
    // window is made.
    QSettings(ConfigFile::path(), QSettings::IniFormat).remove(QStringLiteral("PlayList/last_add_dir"));
    ownListId(QStringLiteral("起点"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("起点"));
    const QString folder = QFileInfo(m_tones.first()).absolutePath();

    // Gives an empty text if the dialog is not a file dialog, which the check on "opened" below
    // turns into a failure.
    auto openedIn = [](QWidget *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        return chooser ? chooser->directory().absolutePath() : QString();
    };
    QString opened;
    WindowTest::whenModal([&](QWidget *dialog) {
        opened = openedIn(dialog);
        chooseInFileDialog(dialog, folder, {QStringLiteral("c-tone.wav")});
    });
    strip()->act_addFile();
    QVERIFY(!opened.isEmpty());
    // The dialog must not have started in the tones' folder, or the check that adding stored it
    // would prove nothing.
    QVERIFY(opened != folder);
    QTRY_COMPARE(shown()->count(), 1);
    QCOMPARE(LocalMusicAdder::lastFolder(), folder);

    // A new start opens both dialogs in the folder stored by the one
    // before (not the folder the file dialog itself last showed in this
    // process, which is the one above).
    const QString stored = m_env->path() + QStringLiteral("/earlier");
    QVERIFY(QDir().mkpath(stored));
    QSettings(ConfigFile::path(), QSettings::IniFormat).setValue(QStringLiteral("PlayList/last_add_dir"), stored);
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("起点"));
    // Where a dialog opens, cancelled.
    auto openedByCancelled = [&](void (MainLeftMiddleWidget::*command)()) {
        // Filled by the callback while the command runs, so it can be returned straight after it.
        QString where;
        WindowTest::whenModal([&](QWidget *dialog) {
            where = openedIn(dialog);
            qobject_cast<QDialog *>(dialog)->reject();
        });
        (strip()->*command)();
        return where;
    };
    QCOMPARE(openedByCancelled(&MainLeftMiddleWidget::act_addDir), stored);
    QCOMPARE(openedByCancelled(&MainLeftMiddleWidget::act_addFile), stored);
    // A cancelled dialog changes nothing; a folder added leaves its parent,
    // where the folder beside it is one click away.
    QCOMPARE(LocalMusicAdder::lastFolder(), stored);
    WindowTest::whenModal([&](QWidget *dialog) { chooseInFileDialog(dialog, folder, {}); });
    strip()->act_addDir();
    // Files leave the folder they lie in, a folder leaves the one above it: adding the files of
    // ".../tones" stores ".../tones", adding ".../tones" itself stores "...".
    QCOMPARE(LocalMusicAdder::lastFolder(), QFileInfo(folder).absolutePath());
}

void tst_TabStrip::dialogsOpenInTheMusicFolderAtFirst_data()
{
    QTest::addColumn<bool>("stored");       // a folder is stored, and gone since
    QTest::addColumn<bool>("musicFolder");  // the member has a music folder
    QTest::addColumn<bool>("folderDialog"); // add a folder, not files
    QTest::newRow("nothing stored, files") << false << true << false;
    QTest::newRow("nothing stored, folder") << false << true << true;
    QTest::newRow("stored folder gone, folder") << true << true << true;
    QTest::newRow("no music folder, files") << false << false << false;
    QTest::newRow("no music folder, folder") << false << false << true;
}

void tst_TabStrip::dialogsOpenInTheMusicFolderAtFirst()
{
    QFETCH(bool, stored);
    QFETCH(bool, musicFolder);
    QFETCH(bool, folderDialog);
    // Not the working folder, which is wherever the program was started
    // from: the member's music folder, else their home.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Checked before anything is made or removed: the rows without a music folder delete it with
    // all its content, so the path must at least lie under the home directory in force.
    QVERIFY(music.startsWith(QDir::homePath()));
    if (musicFolder)
        QVERIFY(QDir().mkpath(music));
    else
        QVERIFY(QDir(music).removeRecursively());
    QSettings ini(ConfigFile::path(), QSettings::IniFormat);
    if (stored)
        ini.setValue(QStringLiteral("PlayList/last_add_dir"), m_env->path() + QStringLiteral("/gone since"));
    else
        ini.remove(QStringLiteral("PlayList/last_add_dir"));
    // Written out now, so that the window and the dialogs, which use settings objects of their
    // own, find the value. The "gone since" folder is never created.
    ini.sync();
    ownListId(QStringLiteral("起点"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    clickEntry(QStringLiteral("起点"));

    QString opened;
    WindowTest::whenModal([&](QWidget *dialog) {
        if (auto *chooser = qobject_cast<QFileDialog *>(dialog))
            opened = chooser->directory().absolutePath();
        // Cancelled in each row, so no track is loaded and no folder is chosen. Had another kind
        // of dialog come up, "opened" would stay empty and the comparison below would fail.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    if (folderDialog)
        strip()->act_addDir();
    else
        strip()->act_addFile();
    QCOMPARE(opened, musicFolder ? music : QDir::homePath());
    // Where it opened is not the member's choice: nothing new is stored.
    ini.sync();
    // A stored folder that no longer exists is passed over when the dialog opens, but its setting
    // stays as it was.
    QCOMPARE(LocalMusicAdder::lastFolder(), stored ? m_env->path() + QStringLiteral("/gone since") : QString());
}

void tst_TabStrip::addRefusedWhileRecentPlaysShown()
{
    clickEntry(QStringLiteral("最近播放"));
    // The recent plays have -1 in place of a stored list's id, so there is no folder in the store
    // to add tracks to.
    QCOMPARE(GlobalVariables::g_CurrentFolderID, -1);
    const int count = shown()->count();
    bool asked = false;
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&asked](QWidget *dialog) {
        asked = true;
        qobject_cast<QDialog *>(dialog)->reject();
    });
    // A file dialog would run inside its command.
    menuAction(QStringLiteral("添加文件"))->trigger();
    QCOMPARE(WindowTest::toastText(), QStringLiteral("最近播放列表不能添加歌曲."));
    // Both refusals have the same wording. Without this the second check would pass on the toast
    // left by the first.
    WindowTest::hideToast();
    menuAction(QStringLiteral("添加目录"))->trigger();
    QCOMPARE(WindowTest::toastText(), QStringLiteral("最近播放列表不能添加歌曲."));
    WindowTest::endWatch(watch);
    // The toast alone would not show that the refusal came before the dialog; this does.
    QVERIFY(!asked);
    QCOMPARE(shown()->count(), count);
}

QTEST_MAIN(tst_TabStrip)
#include "tst_tabstrip.moc"
