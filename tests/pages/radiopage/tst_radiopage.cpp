/*
 * Drives the radio page inside the real main window, from a click or page message through the fake
 * service to the station list, the store, the playing list and the sound engine. init() refills
 * the store with three stations and builds a new window for each data row; cleanup() stops the
 * sound and drops it. Answers arrive through the event loop, so tests usually put a QSignalSpy on
 * requestHandled, trigger a command and wait. Objects are looked up through small accessors at
 * each use, because tests replace both the window and the playing list.
 */
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <limits>

#include "fakeradio.h"
#include "poolwait.h"
#include "windowtestsupport.h"
#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "database/entity_folder.h"
#include "database/entity_radio.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"
#include <QPushButton>
#include "downloads/downloaddialog.h"
#include "pages/m_radio_widget3.h"
#include "service/pagemessage.h"
#include "pages/radiolistwidget.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"
#include "playback/playlistitem.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "service/collectfolders.h"
#include "soundcore.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"

// The radio page in the real window, against the fake service's stations,
// tracks and tone files, the real store and the engine into a fake sink.
class tst_RadioPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void catalogueFirstThenStore();
    void playingSkipsDislikedAndShuffles();
    void pauseResumeNextAndRebuild();
    void failedFetchKeepsPlaying_data();
    void failedFetchKeepsPlaying();
    void deleteTakesOnlyItsStation();
    void emptyPageSaysWhy();
    void addRadio_data();
    void addRadio();
    void randomStation();
    void pictureClicksOpenPages();

    void memberGates_data();
    void memberGates();
    void dislikeStoresPlayingStation();
    void dislikeKeepsLongTrackIds();
    void storeRefusals_data();
    void storeRefusals();
    void collectMenuAndWire();
    void folderListOfAMemberGoneIsDropped();
    void answerToasts_data();
    void answerToasts();
    void idsThatAreNoNumbers_data();
    void idsThatAreNoNumbers();
    void severalStationsInOneMessage();
    void registerFromSignIn();
    void exitStoresCurrentRow();

private:
    // Valid only while m_window lives. Tests that build a second window must call this again
    // instead of keeping the pointer.
    M_Radio_Widget3 *page() const { return m_window->leftWidget()->middleWidget()->radioPage(); }
    RadioModel *radios() const { return page()->manager()->selectedPlayList(); }
    // Looked up afresh at each call, because playing a station or a local list can make another
    // model the current one. playingIds() also allows for a null result.
    static PlayListModel *playing() { return PlayListManager::instance()->currentPlayList(); }
    static DatabaseManager *store() { return WindowTest::store(); }
    static QList<int> storedStations();
    // Station ids of the rows in order, the end marker's -1 last.
    QList<int> listedStations() const;
    static void saveStations();
    int rowOf(int stationId) const;
    // Plays the station's row and waits until its track sounds.
    void playStation(int stationId);
    // Listens only from the moment it is called. Use it right after the trigger, with no event
    // processing in between, or the signal may already have passed.
    bool waitHandled(int timeoutMs = 30000);
    static QStringList playingIds();

    // Shared by all tests, store and service included. init() empties the radio tables and clears
    // requests and failures, but routes stay as the last test left them.
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

// Each sample station gets four tracks, the number the tests count down from after a dislike. The
// plain html routes answer the web pages that pictureClicksOpenPages() causes to be opened.
void tst_RadioPage::initTestCase()
{
    ModalGuard::install();
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    FakeRadio::install(m_env->service(), FakeRadio::sampleStations(), 4, 30.0);
    m_env->service().setRoute(QStringLiteral("/txt/dianTai/index.htm"), "<html></html>", 200, "text/html");
    for (const QString &p : {QStringLiteral("/txt/dianTai/7.htm"), QStringLiteral("/txt/zhouZhe/9.htm"),
                             QStringLiteral("/txt/zhouZhe/307.htm")})
        m_env->service().setRoute(p, "<html></html>", 200, "text/html");
}

// The order matters: the page reads its stations from the store while the window is built, so the
// rows must be saved before makeWindow(). The request log is cleared before it too, so requests
// made by a starting window stay visible to the test. The held folder list is dropped, which makes
// each test begin without one.
void tst_RadioPage::init()
{
    WindowTest::resetSettings();
    QSqlQuery q(store()->connection());
    q.exec(QStringLiteral("DELETE FROM radio"));
    q.exec(QStringLiteral("DELETE FROM radio_skip_music"));
    saveStations();
    CollectFolders::drop();
    m_env->service().clearRequests();
    m_env->service().clearFailures();
    m_window = WindowTest::makeWindow();
    // A set seed makes the page's random choices repeat from run to run.
    page()->setRandomSeed(7);
}

// The sound is stopped while the window still exists. The engine is checked for null first, since
// this also runs after a test that failed early.
void tst_RadioPage::cleanup()
{
    if (SoundCore::instance())
        SoundCore::instance()->stop();
    m_window.reset();
    WindowTest::hideToast();
}

// Writes the sample stations 7, 8 and 9 straight into the store, without going through the page.
void tst_RadioPage::saveStations()
{
    for (const FakeRadio::Station &s : FakeRadio::sampleStations()) {
        Entity_Radio radio{s.id, s.name, s.picture, s.likes};
        store()->insertRadioList(&radio);
    }
}

// Reads the store and not the page, so a test can compare the two. The list and its entities
// belong to the caller, so both are freed here; the ids keep the order in which the store gave
// them.
QList<int> tst_RadioPage::storedStations()
{
    QList<int> ids;
    QList<Entity_Radio *> *list = store()->getRadioList();
    for (const Entity_Radio *r : *list)
        ids << r->RID;
    qDeleteAll(*list);
    delete list;
    return ids;
}

QList<int> tst_RadioPage::listedStations() const
{
    QList<int> ids;
    for (const RadioItem *item : radios()->items())
        ids << item->radioID().toInt();
    return ids;
}

// Compares ids as text and returns -1 if no row matches. Rows shift when a station is deleted, so
// tests ask again and do not keep the number.
int tst_RadioPage::rowOf(int stationId) const
{
    for (int row = 0; row < radios()->count(); ++row) {
        if (radios()->item(row)->radioID() == QString::number(stationId))
            return row;
    }
    return -1;
}

bool tst_RadioPage::waitHandled(int timeoutMs)
{
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    return handled.wait(timeoutMs);
}

// The spy is set before the double click so that the answer cannot slip past. The answer comes
// before the sound, so the engine's state is waited for separately; tests that look at the current
// track rely on both.
void tst_RadioPage::playStation(int stationId)
{
    const int row = rowOf(stationId);
    QVERIFY(row >= 0);
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->listView()->mouseDoubleClickEvent(row);
    QVERIFY(handled.wait(30000));
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
}

QStringList tst_RadioPage::playingIds()
{
    QStringList ids;
    PlayListModel *list = playing();
    for (int row = 0; list && row < list->count(); ++row)
        ids << list->item(row)->value(PlayListItem::MusicId);
    return ids;
}

// init() has already built a window on a full store, so that one is dropped and a new one is
// started on an empty table. Its four rows, three stations and the marker, must come from one
// catalogue request and be saved. The next window then shows them at once, which is why its count
// is compared without waiting.
void tst_RadioPage::catalogueFirstThenStore()
{
    m_window.reset();
    QSqlQuery(store()->connection()).exec(QStringLiteral("DELETE FROM radio"));
    m_env->service().clearRequests();
    m_window = WindowTest::makeWindow();
    QTRY_COMPARE_WITH_TIMEOUT(radios()->count(), 4, 30000);
    QCOMPARE(m_env->service().requestsFor(FakeRadio::catalogPath()).count(), 1);
    QVERIFY(radios()->item(3)->isEndMarker());
    QCOMPARE(storedStations(), (QList<int>{7, 8, 9}));

    m_window.reset();
    m_env->service().clearRequests();
    m_window = WindowTest::makeWindow();
    QCOMPARE(radios()->count(), 4);
    QCOMPARE(radios()->item(0)->text(), QStringLiteral("劲爆舞曲电台"));
    // Work still queued in the pool could send a request late. Letting it finish first makes the
    // count of zero mean something.
    QVERIFY(PoolWait::drained());
    QCOMPARE(m_env->service().requestsFor(FakeRadio::catalogPath()).count(), 0);
}

// Station 7 offers the tracks 5070 to 5073. With 5070 disliked beforehand, three are left.
void tst_RadioPage::playingSkipsDislikedAndShuffles()
{
    store()->insertRadioSkipList(7, 5070);
    playStation(7);
    QCOMPARE(playing()->name(), QStringLiteral("radio"));
    QStringList ids = playingIds();
    QCOMPARE(ids.count(), 3);
    QVERIFY(!ids.contains(QStringLiteral("5070")));
    // The playing order is shuffled, so the ids are sorted before they are compared. Sorting them
    // as text gives the numeric order here because all have four digits.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QStringList{"5071", "5072", "5073"}));
    QCOMPARE(playing()->currentIndex(), 0);
    QCOMPARE(page()->playingRadioId(), 7);
    QCOMPARE(radios()->currentIndex(), rowOf(7));
    QVERIFY(page()->busyIndicator()->isHidden());
    // The engine must be sounding the first item of the shuffled list, not merely some track of
    // the station.
    QVERIFY(SoundCore::instance()->url().endsWith(playing()->item(0)->value(PlayListItem::Url)));
}

// The same command pauses, resumes and, after another list has taken over, rebuilds the radio
// list. The argument is 0 although station 8 sits in row 1, so the command has to go by the
// station that was playing.
void tst_RadioPage::pauseResumeNextAndRebuild()
{
    playStation(8);
    page()->slot_Play_Click(0);
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Paused, 30000);
    page()->slot_Play_Click(0);
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);

    // Read before the step, while the first item is current, so it names the track that next must
    // reach.
    const QString second = playing()->item(1)->value(PlayListItem::MusicId);
    page()->slot_Next_Click(0);
    QCOMPARE(playing()->currentItem()->value(PlayListItem::MusicId), second);

    // A local list takes over; play on the station's row brings the radio back.
    SoundCore::instance()->stop();
    QList<PlayListItem *> local;
    local << new PlayListItem;
    local.first()->setValue(PlayListItem::Name, QStringLiteral("本地"));
    PlayListManager::instance()->readCurrentPlayLists(local, QStringLiteral("本地列表"));
    QVERIFY(playing()->name() != QStringLiteral("radio"));
    page()->slot_Play_Click(0);
    QCOMPARE(playing()->name(), QStringLiteral("radio"));
    // All four tracks are back, so the list was rebuilt from the station and not just restarted at
    // the track that was current.
    QCOMPARE(playing()->count(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
}

// The first two rows fail in the fetch itself. In the third the fetch succeeds, but all four
// tracks are disliked and nothing is left to play, which gets a message of its own.
void tst_RadioPage::failedFetchKeepsPlaying_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("toast");
    QTest::newRow("500") << "500" << "获取电台歌曲失败，请稍后再试.";
    QTest::newRow("timed out") << "hang" << "获取电台歌曲失败，请稍后再试.";
    QTest::newRow("every track disliked") << "disliked" << "该电台暂无可播放的歌曲.";
}

void tst_RadioPage::failedFetchKeepsPlaying()
{
    QFETCH(QString, failure);
    QFETCH(QString, toast);
    playStation(7);
    // The model pointer, the ids and the engine's address are all noted, so a list rebuilt with
    // the same tracks would still be noticed.
    PlayListModel *before = playing();
    const QStringList ids = playingIds();
    const QString url = SoundCore::instance()->url();
    const QString path = FakeRadio::stationPath(8);
    if (failure == QLatin1String("500"))
        m_env->service().setFailure(path, FakeService::Status, 500);
    else if (failure == QLatin1String("hang"))
        m_env->service().setFailure(path, FakeService::Hang);
    else
        for (const FakeRadio::Track &t : FakeRadio::sampleTracks(8, 4))
            store()->insertRadioSkipList(8, t.id);
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->listView()->mouseDoubleClickEvent(rowOf(8));
    // In the hang row the service never answers, so the signal has to come from the page giving up
    // by itself within these 30 seconds.
    QVERIFY(handled.wait(30000));
    QCOMPARE(WindowTest::toastText(), toast);
    QCOMPARE(playing(), before);
    QCOMPARE(playingIds(), ids);
    QCOMPARE(page()->playingRadioId(), 7);
    QCOMPARE(SoundCore::instance()->url(), url);
    QCOMPARE(SoundCore::instance()->state(), Qmmp::Playing);
    QVERIFY(page()->busyIndicator()->isHidden());
}

// The id 0 is also what text that is no number converts to, so deleting such a row must not touch
// the store.
void tst_RadioPage::deleteTakesOnlyItsStation()
{
    // A row whose id reads as 0 takes no saved station with it.
    auto *zero = new RadioItem;
    zero->setValue(RadioItem::RadioId, QStringLiteral("0"));
    // The marker is taken out and added again so that it stays last. The list then reads 7, 8, 9,
    // 0 and the marker, and deleting the row with id 0 brings it from five rows back to four.
    radios()->removeAt(radios()->count() - 1);
    radios()->add(zero);
    radios()->add(RadioItem::endMarker());
    page()->slot_Delete_Click(rowOf(0));
    QCOMPARE(storedStations(), (QList<int>{7, 8, 9}));
    QCOMPARE(radios()->count(), 4);

    page()->slot_Delete_Click(rowOf(8));
    QCOMPARE(storedStations(), (QList<int>{7, 9}));
    QCOMPARE(rowOf(8), -1);
    QCOMPARE(radios()->count(), 3);
    page()->slot_Delete_Click(radios()->count() - 1);   // the marker stays
    QVERIFY(radios()->item(radios()->count() - 1)->isEndMarker());
}

// An empty list says why it is empty: the catalogue could not be fetched
// (with a link that asks again), or the member deleted every station.
void tst_RadioPage::emptyPageSaysWhy()
{
    // isVisibleTo() tells whether the notice would show if the page did, so it works while another
    // tab is in front. isVisible() further down needs the radio tab to be open.
    QVERIFY(!page()->emptyNotice()->isVisibleTo(page()));
    m_window.reset();
    QSqlQuery(store()->connection()).exec(QStringLiteral("DELETE FROM radio"));
    m_env->service().setFailure(FakeRadio::catalogPath(), FakeService::Refuse);
    m_window = WindowTest::makeWindow();
    QTRY_COMPARE_WITH_TIMEOUT(page()->emptyNotice()->text(), QStringLiteral("无法加载电台列表，请检查网络连接。"),
                              15000);
    QVERIFY(page()->emptyNotice()->isVisibleTo(page()));
    QVERIFY(page()->retryButton()->isVisibleTo(page()));
    // Where the member sees it: on the radio tab.
    m_window->leftWidget()->middleWidget()->radioButton()->click();
    QTRY_VERIFY(page()->emptyNotice()->isVisible());
    // The notice's corner is mapped into the page's coordinates, because it may sit in a nested
    // widget. Only then can it be compared with the page's area and the toolbar.
    const QRect line(page()->emptyNotice()->mapTo(page(), QPoint()), page()->emptyNotice()->size());
    QVERIFY(page()->rect().contains(line));
    QVERIFY(!line.intersects(page()->toolbar()->geometry()));

    m_env->service().clearFailures();
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->retryButton()->click();
    QVERIFY(handled.wait(15000));
    QCOMPARE(radios()->count(), 4);
    QVERIFY(!page()->emptyNotice()->isVisibleTo(page()));

    // The marker counts as a row and stays last, so row 0 is a station for as long as more than
    // one row is left.
    while (radios()->count() > 1)
        page()->slot_Delete_Click(0);
    QVERIFY(page()->emptyNotice()->isVisibleTo(page()));
    QCOMPARE(page()->emptyNotice()->text(), QStringLiteral("还没有电台，点击右上角的按钮添加电台。"));
}

// The json column holds objects joined by commas without the enclosing brackets, so empty text
// means no stations. If several stations are added, the last one plays. The saved row names a
// station already listed: it plays, but is not added twice. In the row with the overlong name,
// arg() fills the lowest numbered place marker, %1, and leaves the %2F of the picture path alone.
void tst_RadioPage::addRadio_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<int>>("rows");   // station ids of the list afterwards, marker left out
    QTest::addColumn<int>("plays");          // station that plays; 0 none
    QTest::addColumn<QString>("toast");
    // Values arrive percent-encoded. The name is the encoded form of the text that addRadio()
    // expects for station 41 at its end, and %2F is the slash of the picture path.
    const QString a = QStringLiteral("{\"a\":\"41\",\"b\":\"%E6%96%B0%E5%8F%B0\",\"c\":\"radio%2F41.png\",\"d\":\"3\"}");
    const QString b = QStringLiteral("{\"a\":\"42\",\"b\":\"B\",\"c\":\"radio%2F42.png\",\"d\":\"4\"}");
    QTest::newRow("new") << a << QList<int>{7, 8, 9, 41} << 41 << "电台成功添加";
    QTest::newRow("two new") << a + "," + b << QList<int>{7, 8, 9, 41, 42} << 42 << "电台成功添加";
    QTest::newRow("saved") << "{\"a\":\"8\",\"b\":\"x\",\"c\":\"y\",\"d\":\"1\"}" << QList<int>{7, 8, 9} << 8 << "";
    QTest::newRow("empty array") << "" << QList<int>{7, 8, 9} << 0 << "电台成功添加";
    QTest::newRow("bad json") << "{\"a\":" << QList<int>{7, 8, 9} << 0 << "电台添加失败.";
    // A name the list could not show in a lifetime is no station's.
    QTest::newRow("a name past its bound is left out")
        << QStringLiteral("{\"a\":\"43\",\"b\":\"%1\",\"c\":\"radio%2F43.png\",\"d\":\"1\"},")
                   .arg(QString(PageMessage::kMaxNameLength + 1, QLatin1Char('n'))) + b
        << QList<int>{7, 8, 9, 42} << 42 << "电台成功添加";
}

void tst_RadioPage::addRadio()
{
    QFETCH(QString, json);
    QFETCH(QList<int>, rows);
    QFETCH(int, plays);
    QFETCH(QString, toast);
    // Stations 41 and 42 are not among the samples, so they need a track list here before the page
    // can play them.
    m_env->service().setRoute(FakeRadio::stationPath(41), FakeRadio::tracks(FakeRadio::sampleTracks(8, 2)));
    m_env->service().setRoute(FakeRadio::stationPath(42), FakeRadio::tracks(FakeRadio::sampleTracks(8, 2)));
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    m_window->addRadio(json);
    QCOMPARE(GlobalVariables::g_CurrentPage, int(GlobalVariables::Page_Radio));
    if (!toast.isEmpty())
        QCOMPARE(WindowTest::toastText(), toast);
    // Compared without waiting: the list changes within the call, and only the tracks are fetched
    // afterwards.
    QCOMPARE(listedStations(), rows + QList<int>{-1});
    // The row becomes current at once, while playingRadioId() follows only after the tracks have
    // arrived, so the wait stands between the two checks.
    if (plays) {
        QCOMPARE(radios()->currentIndex(), rowOf(plays));
        QVERIFY(handled.wait(30000));
        QCOMPARE(page()->playingRadioId(), plays);
    }
    // Sample stations and new ones alike must be in the store, so that the next start lists them
    // too.
    for (int id : rows)
        QVERIFY(store()->checkIsExistRadio(id));
    if (plays == 41)
        QCOMPARE(radios()->item(rowOf(41))->text(), QStringLiteral("新台"));
}

void tst_RadioPage::randomStation()
{
    // Three stations, station 7 current: another one plays each time.
    playStation(7);
    // Six seeds make it unlikely that a choice that may pick the current station passes by luck.
    // Each fetch is waited for before the next round, so rounds do not overlap.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        page()->setRandomSeed(seed);
        const int current = radios()->currentIndex();
        QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
        page()->randomButton()->click();
        QVERIFY(radios()->currentIndex() != current);
        QVERIFY(!radios()->item(radios()->currentIndex())->isEndMarker());
        QVERIFY(handled.wait(30000));
    }
    // One station: it plays again, fetched afresh.
    page()->slot_Delete_Click(rowOf(8));
    page()->slot_Delete_Click(rowOf(9));
    // The loop may have ended on any station. With 8 and 9 gone, row 0 is station 7, and making it
    // current gives the last click a known start.
    radios()->setCurrent(0);
    m_env->service().clearRequests();
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->randomButton()->click();
    QVERIFY(handled.wait(30000));
    QCOMPARE(radios()->currentIndex(), 0);
    // One request since the log was cleared shows that the tracks were fetched again, not reused.
    QCOMPARE(m_env->service().requestsFor(FakeRadio::stationPath(7)).count(), 1);
}

// Station 7 opens its own page, while station 9's picture path leads to the page of its uploader.
// The three addresses differ, so each wait can be met only by its own click.
void tst_RadioPage::pictureClicksOpenPages()
{
    page()->slot_RadioImage_Click(rowOf(7));
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/txt/dianTai/7.htm")));
    page()->slot_RadioImage_Click(rowOf(9));   // "Pic120/": the uploader's page
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/txt/zhouZhe/9.htm")));
    page()->addButton()->click();
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/txt/dianTai/index.htm")));

    // The uploader's picture: only while a radio track plays.
    QSignalSpy author(page(), &M_Radio_Widget3::signal_ClickAuthor);
    page()->slot_AuthorImage_Click(0);
    QCOMPARE(author.count(), 0);
    playStation(7);
    page()->slot_AuthorImage_Click(0);
    QCOMPARE(author.count(), 1);
    QCOMPARE(author.at(0).at(0).toString(), QStringLiteral("307"));
    QCOMPARE(author.at(0).at(1).toString(), QStringLiteral("DJ7"));
}

// Builds 6 * 2 * 2 = 24 rows. The sign-in test comes before the playing test, so collect, signed
// out and idle, expects the sign-in dialog and not the notice. Heart, signed in and idle, expects
// the action, since it needs no playing radio.
void tst_RadioPage::memberGates_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("radioPlaying");
    QTest::addColumn<QString>("outcome");   // "signin", "toast", "action"

    const QStringList actions{"dislike", "share", "collect", "download", "heart", "pagecollect"};
    for (const QString &action : actions) {
        const bool needsMember = action != QLatin1String("dislike") && action != QLatin1String("share");
        const bool needsRadio = action != QLatin1String("heart") && action != QLatin1String("pagecollect");
        for (bool in : {false, true}) {
            for (bool radio : {false, true}) {
                QString outcome = QStringLiteral("action");
                if (needsMember && !in)
                    outcome = QStringLiteral("signin");
                else if (needsRadio && !radio)
                    // Dislike without a station played yet does nothing.
                    outcome = action == QLatin1String("dislike") ? QStringLiteral("nothing") : QStringLiteral("toast");
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(action, in ? "in" : "out",
                                                                          radio ? "playing" : "idle")))
                    << action << in << radio << outcome;
            }
        }
    }
}

void tst_RadioPage::memberGates()
{
    QFETCH(QString, action);
    QFETCH(bool, signedIn);
    QFETCH(bool, radioPlaying);
    QFETCH(QString, outcome);
    if (radioPlaying)
        playStation(7);
    if (signedIn)
        WebTest::signIn(QStringLiteral("member"));
    m_env->service().setRoute(FakeRadio::collectRadioPath(), WebTest::actionAnswer("1", "收藏成功"));
    // Cleared after playStation() and signIn(), so what is recorded or shown from here on comes
    // from the action under test.
    m_env->service().clearRequests();
    WindowTest::hideToast();
    const int skipsBefore = int(QSqlQuery(QStringLiteral("SELECT COUNT(*) FROM radio_skip_music"),
                                          store()->connection()).next());
    Q_UNUSED(skipsBefore)

    auto seen = std::make_shared<QString>();
    // The watch notes the class name of a modal window and closes it, so a command that opens a
    // dialog can return. The name is held by a shared pointer, so it stays valid for as long as
    // the watch does.
    const WindowTest::ModalWatch watch = WindowTest::whenModal([seen](QWidget *shown) {
        *seen = QString::fromLatin1(shown->metaObject()->className());
        shown->close();
    });
    QSignalSpy share(page(), &M_Radio_Widget3::shareWanted);
    const int row = rowOf(7);
    if (action == QLatin1String("dislike"))
        page()->slot_BreakHeart_Clicked(row);
    else if (action == QLatin1String("share"))
        page()->slot_Share_Clicked(0);
    else if (action == QLatin1String("collect"))
        page()->slot_Collect_Clicked(0);
    else if (action == QLatin1String("download"))
        page()->slot_Download_Clicked(0);
    else if (action == QLatin1String("heart"))
        page()->slot_Heart_Click(row);
    else
        page()->collectRadioAuthor(QStringLiteral("{\"a\":\"7\"}"));
    // Dialogs open inside the command, or inside an answer's handler, and
    // are answered once it has returned: the watch ends with this row.
    QVERIFY(PoolWait::drained());
    // A dialog may still be open although the pool is idle. In that case its class name is waited
    // for before the watch ends and the name is read.
    if (QApplication::activeModalWidget())
        QTRY_VERIFY_WITH_TIMEOUT(!seen->isEmpty(), 20000);
    WindowTest::endWatch(watch);
    const QString modal = *seen;

    if (outcome == QLatin1String("signin")) {
        QCOMPARE(modal, QStringLiteral("SigninDialog"));
        // Being asked to sign in must also mean that nothing was sent.
        QVERIFY(m_env->service().requestsFor(FakeRadio::collectRadioPath()).isEmpty());
        return;
    }
    if (outcome == QLatin1String("nothing")) {
        QVERIFY(WindowTest::toastText().isEmpty());
        QVERIFY(modal.isEmpty());
        return;
    }
    if (outcome == QLatin1String("toast")) {
        QCOMPARE(WindowTest::toastText(), QStringLiteral("当前电台不在播放，不能进行此操作."));
        QVERIFY(modal.isEmpty());
        QVERIFY(!store()->findRadioSkipMusic(7, playing() && playing()->currentItem()
                                                      ? playing()->currentItem()->value(PlayListItem::MusicId).toInt()
                                                      : 5070));
        return;
    }
    // Each action proves itself in its own way: a dislike leaves three of four tracks, and
    // download opens its dialog. Collect shows the notice about the folder data, since init()
    // dropped the folder list; that still shows it got past both gates.
    if (action == QLatin1String("dislike"))
        QTRY_VERIFY_WITH_TIMEOUT(playingIds().count() == 3, 30000);
    else if (action == QLatin1String("share"))
        QCOMPARE(share.count(), 1);
    else if (action == QLatin1String("collect"))
        QCOMPARE(WindowTest::toastText(), QStringLiteral("获取收藏数据失败，请稍后再试。"));
    else if (action == QLatin1String("download"))
        QCOMPARE(modal, QStringLiteral("DownloadDialog"));
    else
        QVERIFY(m_env->service().waitForRequests(1, 30000, FakeRadio::collectRadioPath()));
}

// Station 9 is the row that was opened last, but its fetch fails, so station 8 goes on playing.
// The command gets row 9, yet the dislike has to be stored for station 8.
void tst_RadioPage::dislikeStoresPlayingStation()
{
    playStation(8);
    // Another row is expanded now (its fetch fails); the playing list is
    // still station 8's.
    m_env->service().setFailure(FakeRadio::stationPath(9), FakeService::Status, 500);
    page()->listView()->mouseDoubleClickEvent(rowOf(9));
    QVERIFY(waitHandled());
    const QString disliked = playing()->currentItem()->value(PlayListItem::MusicId);
    // Noted before the dislike: with the first item removed, the second one must become current
    // and be the one that sounds.
    const QString after = playing()->item(1)->value(PlayListItem::MusicId);
    page()->slot_BreakHeart_Clicked(rowOf(9));
    QVERIFY(store()->findRadioSkipMusic(8, disliked.toInt()));
    QVERIFY(!store()->findRadioSkipMusic(9, disliked.toInt()));
    QVERIFY(!playingIds().contains(disliked));
    QCOMPARE(playing()->currentItem()->value(PlayListItem::MusicId), after);
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
    QVERIFY(SoundCore::instance()->url().endsWith(QStringLiteral("%1.wav").arg(after)));
    // The page's own list keeps it until the next fetch.
    bool kept = false;
    for (const Entity_Music &m : page()->radioTracks())
        kept = kept || QString::number(m.musicid) == disliked;
    QVERIFY(kept);
    // Fetching station 8 again checks the stored dislike, not just the removal from the list that
    // was playing: three of the four tracks come back.
    playStation(8);
    QVERIFY(!playingIds().contains(disliked));
    QCOMPARE(playingIds().count(), 3);
}

// Track ids past 2^31 - 1: the dislike is stored under the whole id and the
// next fetch of the station leaves that track out, and only that one. (The
// media servers' id ranges end at 2^31 - 1, so such a track is disliked
// here without having sounded.)
void tst_RadioPage::dislikeKeepsLongTrackIds()
{
    const qint64 longId = 4294967296LL + 5;   // 2^32 + 5: cut to 32 bits, 5
    playStation(8);
    // The long id is written into the item that is playing, so the dislike reads it from there.
    playing()->currentItem()->setValue(PlayListItem::MusicId, QString::number(longId));
    page()->slot_BreakHeart_Clicked(rowOf(8));
    QVERIFY(store()->findRadioSkipMusic(8, longId));
    // Asks the table directly, so the check does not depend on how the store's own lookup converts
    // the id. A second record for station 8 would be found by the next() below.
    QSqlQuery stored(QStringLiteral("SELECT MusicID FROM radio_skip_music WHERE RID = 8"), store()->connection());
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toLongLong(), longId);
    QVERIFY(!stored.next());

    QList<FakeRadio::Track> tracks = FakeRadio::sampleTracks(8, 4);
    // Station 8 normally has the tracks 5080 to 5083; the last one takes the long id. Had the
    // stored id been cut to 5, it would match no track and all four would come back.
    tracks[3].id = longId;
    m_env->service().setRoute(FakeRadio::stationPath(8), FakeRadio::tracks(tracks));
    // Routes outlast the test and a failing check returns early, so the guard puts the four normal
    // tracks back on every way out.
    const auto restore = qScopeGuard([this] {
        m_env->service().setRoute(FakeRadio::stationPath(8), FakeRadio::tracks(FakeRadio::sampleTracks(8, 4)));
    });
    playStation(8);
    QStringList ids = playingIds();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QStringList{"5080", "5081", "5082"}));
}

// Both rows expect the list unchanged: the new station is not shown, and the deleted one is still
// there.
void tst_RadioPage::storeRefusals_data()
{
    QTest::addColumn<QString>("action");   // "add" or "delete"
    QTest::addColumn<QList<int>>("rows");  // station ids listed afterwards, marker left out
    QTest::addColumn<QString>("toast");
    QTest::newRow("add refused") << "add" << QList<int>{7, 8, 9} << "电台添加失败.";
    QTest::newRow("delete refused") << "delete" << QList<int>{7, 8, 9} << "电台删除失败.";
}

// The page says a station was added or deleted only when the store took
// the change; otherwise the list stays as the next start would show it.
void tst_RadioPage::storeRefusals()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, rows);
    QFETCH(QString, toast);
    QSqlQuery q(store()->connection());
    // In SQLite a TEMP trigger belongs to the connection that made it, so it is created on the
    // store's own. RAISE(ABORT) makes the statement fail and undoes its changes, which stages a
    // refusal without touching the page.
    QVERIFY(q.exec(QStringLiteral("CREATE TEMP TRIGGER test_refuse BEFORE %1 ON radio BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(action == QLatin1String("add") ? QStringLiteral("INSERT") : QStringLiteral("DELETE"))));
    // The trigger must be gone before the next init(), whose DELETE or INSERT on the radio table
    // it would refuse as well.
    const auto restore = qScopeGuard([] { QSqlQuery(store()->connection()).exec(QStringLiteral("DROP TRIGGER test_refuse")); });
    WindowTest::hideToast();
    if (action == QLatin1String("add"))
        m_window->addRadio(QStringLiteral("{\"a\":\"41\",\"b\":\"B\",\"c\":\"radio%2F41.png\",\"d\":\"4\"}"));
    else
        page()->slot_Delete_Click(rowOf(8));
    QCOMPARE(WindowTest::toastText(), toast);
    QCOMPARE(listedStations(), rows + QList<int>{-1});
    // The store is compared as well, so the list and the table are known to agree after the
    // refusal.
    QCOMPARE(storedStations(), (QList<int>{7, 8, 9}));
}

// The folder list asked for one member and answered after another signed
// in is not offered to the second one.
void tst_RadioPage::folderListOfAMemberGoneIsDropped()
{
    playStation(7);
    WebTest::signIn(QStringLiteral("first"));
    m_env->service().setRoute(FakeRadio::folderListPath(), WebTest::folderAnswer({{"12", QStringLiteral("first's")}}));
    // Holding the answer fixes the order of events: the request goes out for the first member, the
    // second one signs in, and only then does the answer arrive.
    m_env->service().holdNext(FakeRadio::folderListPath());
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->slot_Collect_Clicked(0);
    QVERIFY(m_env->service().waitForRequests(1, 30000, FakeRadio::folderListPath()));
    WebTest::signIn(QStringLiteral("second"));
    m_env->service().releaseHeld();
    // The signal is still expected for the dropped answer, so the check below runs after the page
    // has dealt with it and not before it arrived.
    QVERIFY(handled.wait(30000));
    QVERIFY(!GlobalVariables::g_CollectFolderList || GlobalVariables::g_CollectFolderList->isEmpty());
}

// The member's name holds & and + on purpose. Written raw into a query, the first would end the
// value and the second would be read as a space, so the address must carry %26 and %2B.
void tst_RadioPage::collectMenuAndWire()
{
    playStation(7);
    WebTest::signIn(QStringLiteral("a&b+c"));
    m_env->service().setRoute(FakeRadio::folderListPath(),
                              WebTest::folderAnswer({{"12", QStringLiteral("夜店&车载")}, {"13", QStringLiteral("车载")}}));
    m_env->service().setRoute(FakeRadio::addTrackPath(), WebTest::actionAnswer("1", "ok"));
    // No folder list held: a notice and the list's fetch.
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->slot_Collect_Clicked(0);
    QCOMPARE(WindowTest::toastText(), QStringLiteral("获取收藏数据失败，请稍后再试。"));
    QVERIFY(handled.wait(30000));
    const RecordedRequest folders = m_env->service().requestsFor(FakeRadio::folderListPath()).first();
    QVERIFY(folders.rawTarget.contains("HYname=a%26b%2Bc"));

    const QString track = playing()->currentItem()->value(PlayListItem::MusicId);
    QStringList entries;
    bool firstEnabled = true;
    // Set up before the second click, because the menu opens inside that call. The lambda writes
    // to the locals by reference, and they are read only after the call has returned.
    WindowTest::whenModal([&](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu);
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                entries << WebTest::menuShownText(a->text());
        }
        firstEnabled = menu->actions().first()->isEnabled();
        // Index 0 is the disabled heading and index 1 a separator, which the text list above
        // skips, so index 2 is the first folder, number 12. The request must carry that folder and
        // the track noted before the click.
        menu->actions().at(2)->trigger();
        menu->close();
    });
    page()->slot_Collect_Clicked(0);
    // "&" in a folder's name is shown, not taken for a shortcut.
    QCOMPARE(entries, (QStringList{"添加云收藏", "夜店&车载", "车载"}));
    QVERIFY(!firstEnabled);
    QVERIFY(m_env->service().waitForRequests(1, 30000, FakeRadio::addTrackPath()));
    const RecordedRequest add = m_env->service().requestsFor(FakeRadio::addTrackPath()).first();
    QCOMPARE(add.queryValue(QStringLiteral("folderID")), QStringLiteral("12"));
    QCOMPARE(add.queryValue(QStringLiteral("music_ID")), track);
    QVERIFY(add.rawTarget.contains("HYname=a%26b%2Bc"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowTest::toastText(), QStringLiteral("音乐已收藏."), 30000);

    m_env->service().setRoute(FakeRadio::collectRadioPath(), WebTest::actionAnswer("1", "已收藏"));
    page()->slot_Heart_Click(rowOf(8));
    QVERIFY(m_env->service().waitForRequests(1, 30000, FakeRadio::collectRadioPath()));
    const RecordedRequest radio = m_env->service().requestsFor(FakeRadio::collectRadioPath()).first();
    QVERIFY(radio.rawTarget.contains("HYname=a%26b%2Bc"));
    QCOMPARE(radio.queryValue(QStringLiteral("id")), QStringLiteral("8"));
}

// The service's message is the same text in all rows that get an answer, which shows whose words
// are used. A collected track gets the page's own text, a refused one the service's. For a station
// the service's message is shown either way, and with no answer the page uses its own.
void tst_RadioPage::answerToasts_data()
{
    QTest::addColumn<QString>("request");   // "track" or "station"
    QTest::addColumn<QString>("answer");    // "1", "0" or "none"
    QTest::addColumn<QString>("toast");
    QTest::newRow("track collected") << "track" << "1" << "音乐已收藏.";
    QTest::newRow("track refused") << "track" << "0" << "已经收藏过了";
    QTest::newRow("track no answer") << "track" << "none" << "音乐收藏失败.";
    QTest::newRow("station collected") << "station" << "1" << "已经收藏过了";
    QTest::newRow("station refused") << "station" << "0" << "已经收藏过了";
    QTest::newRow("station no answer") << "station" << "none" << "收藏失败.";
}

void tst_RadioPage::answerToasts()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    WebTest::signIn(QStringLiteral("member"));
    const QString path = request == QLatin1String("track") ? FakeRadio::addTrackPath() : FakeRadio::collectRadioPath();
    // Taking the path away leaves the request without a usable answer. The route is not restored,
    // so tests that need it set it themselves.
    if (answer == QLatin1String("none"))
        m_env->service().removePath(path);
    else
        m_env->service().setRoute(path, WebTest::actionAnswer(answer, QStringLiteral("已经收藏过了")));
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    // The key joins folder and track with an underscore: folder 12, track 345.
    if (request == QLatin1String("track"))
        page()->slot_AddCollect(QStringLiteral("12_345"));
    else
        page()->slot_Heart_Click(rowOf(7));
    QVERIFY(handled.wait(30000));
    QCOMPARE(WindowTest::toastText(), toast);
}

// An id that is not decimal sends nothing, and the member hears of the
// failure as everywhere else a favourite fails.
void tst_RadioPage::idsThatAreNoNumbers_data()
{
    QTest::addColumn<QString>("request");   // "track": the folder key; "station": the row's station id
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("toast");
    QTest::newRow("track id not a number") << "track" << "12_34x" << "音乐收藏失败.";
    QTest::newRow("folder id not a number") << "track" << "x_345" << "音乐收藏失败.";
    QTest::newRow("key without a folder") << "track" << "345" << "音乐收藏失败.";
    QTest::newRow("station id not a number") << "station" << "7x" << "收藏失败.";
    QTest::newRow("station id empty") << "station" << "" << "收藏失败.";
}

void tst_RadioPage::idsThatAreNoNumbers()
{
    QFETCH(QString, request);
    QFETCH(QString, id);
    QFETCH(QString, toast);
    WebTest::signIn(QStringLiteral("member"));
    m_env->service().setRoute(FakeRadio::addTrackPath(), WebTest::actionAnswer("1", "ok"));
    m_env->service().setRoute(FakeRadio::collectRadioPath(), WebTest::actionAnswer("1", "ok"));
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    if (request == QLatin1String("track")) {
        page()->slot_AddCollect(id);
    } else {
        const int row = rowOf(7);
        QVERIFY(row >= 0);
        // The id is changed in the list's own item after the row was found by it; rowOf(7) would
        // no longer match.
        radios()->item(row)->setValue(RadioItem::RadioId, id);
        page()->slot_Heart_Click(row);
    }
    // With nothing to send, the signal may come before the command returns. wait() looks only for
    // a further one, so the count is checked first.
    QVERIFY(handled.count() == 1 || handled.wait(30000));
    QCOMPARE(WindowTest::toastText(), toast);
    QVERIFY(PoolWait::drained());
    QCOMPARE(m_env->service().requestsFor(FakeRadio::addTrackPath()).count(), 0);
    QCOMPARE(m_env->service().requestsFor(FakeRadio::collectRadioPath()).count(), 0);
}

// Four objects arrive, but station 8 is named twice, so three requests are expected. They may
// reach the service in any order, hence the sorting.
void tst_RadioPage::severalStationsInOneMessage()
{
    WebTest::signIn(QStringLiteral("member"));
    m_env->service().setRoute(FakeRadio::collectRadioPath(), WebTest::actionAnswer("1", "ok"));
    QSignalSpy handled(page(), &M_Radio_Widget3::requestHandled);
    page()->collectRadioAuthor(QStringLiteral("{\"a\":\"7\"},{\"a\":\"8\"},{\"a\":\"9\"},{\"a\":\"8\"}"));
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 3, 30000);
    QStringList ids;
    for (const RecordedRequest &r : m_env->service().requestsFor(FakeRadio::collectRadioPath()))
        ids << r.queryValue(QStringLiteral("id"));
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QStringList{"7", "8", "9"}));
    // Not JSON: nothing.
    page()->collectRadioAuthor(QStringLiteral("{\"a\":"));
    QVERIFY(PoolWait::drained());
    // Still the three from before: the message that breaks off added none.
    QCOMPARE(m_env->service().requestsFor(FakeRadio::collectRadioPath()).count(), 3);
}

// Signed out, the heart opens the sign-in dialog, whose button leads on to registration. The
// sign-in dialog must be closed by the time the second one shows.
void tst_RadioPage::registerFromSignIn()
{
    auto registered = std::make_shared<bool>(false);
    auto signInClosed = std::make_shared<bool>(false);
    WindowTest::whenModal([registered, signInClosed](QWidget *shown) {
        auto *signin = qobject_cast<SigninDialog *>(shown);
        if (!signin)
            return;
        // The second watch is set before the button is clicked, because the click may open the
        // next dialog straight away. QPointer turns null if the sign-in dialog is deleted first,
        // which counts as closed.
        WindowTest::whenModal([registered, signInClosed, signin = QPointer<SigninDialog>(signin)](QWidget *next) {
            *registered = qobject_cast<Register_Dialog *>(next) != nullptr;
            *signInClosed = !signin || !signin->isVisible();
            next->close();
        });
        signin->registerButton()->click();
    });
    page()->slot_Heart_Click(rowOf(7));
    QTRY_VERIFY_WITH_TIMEOUT(*registered, 30000);
    QVERIFY(*signInClosed);
}

// Station 9 is the third sample, so the setting should read 2, the row and not the station id. The
// radio tab is opened first and the exit command used, since the value is written on the way out.
void tst_RadioPage::exitStoresCurrentRow()
{
    playStation(9);
    QTest::mouseClick(m_window->leftWidget()->middleWidget()->radioButton(), Qt::LeftButton);
    m_window->clickExitApp();
    WindowTest::clearQuit();
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("lasttab_id")), QString::number(rowOf(9)));
}

QTEST_MAIN(tst_RadioPage)
#include "tst_radiopage.moc"
