// The player bar's counting of played seconds and what it reports at which
// second (listen record, weekly row with the popularity record), when the
// count starts again, and the track statistics it fetches once per track.
// The engine's reports are driven by hand, so 320 seconds take no time; one
// case plays a real tone into the fake sink for the engine's length.

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "playerbartestsupport.h"
#include "poolwait.h"
#include "service/entity_comment.h"
#include "service/entity_musicifo.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "web/barrageitem.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/pushbutton.h"
#include "window/mainrightbottomwidget2.h"

using namespace PlayerBarTest;

// Drives the player bar second by second and checks what reaches the fake service, the weekly
// table and the bar's own labels. A case builds a Window, fills the playing list with play(),
// announces a start with slot_playMusic() where it matters, then sends ticks() or state().
// Requests leave asynchronously, so expected ones are waited for and absent ones are counted only
// after PoolWait::drained(). The service, store, player and engine are shared by the cases: init()
// renews the records and routes, while weekly rows stay, so they are compared with a count taken
// beforehand.
class tst_PlayerBarTicks : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip the cases, which could not work without the service,
    // the store and the player.
    void initTestCase()
    {
        QVERIFY(startWorld(m_home, m_service));
    }

    // Runs before each data row too, so a route, failure or sign-in set by one row does not reach
    // the next. The default answer is 42 listeners, collected, 7 comments and no segments; cases
    // that need other numbers set the statistics route again.
    void init()
    {
        resetGlobals();
        m_service.clearRequests();
        m_service.clearFailures();
        m_service.setRoute(listenPath(), actionAnswer(QStringLiteral("1"), QStringLiteral("ok")));
        m_service.setRoute(popularityPath(), actionAnswer(QStringLiteral("1"), QStringLiteral("ok")));
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("42"), QStringLiteral("1"), QStringLiteral("7")));
        m_service.setRoute(segmentsPath(), segments({}));
    }

    // Runs after a failed case as well. The engine belongs to the whole process, so a tone left
    // playing would send its own reports into the next case's bar.
    void cleanup()
    {
        SoundCore::instance()->stop();
    }

    // --- the bar with a fake engine -----------------------------------------------

    void recordsAtTheirTicks()
    {
        // Nobody signed in, and the engine knows no length: the listen record
        // waits for tick 320.
        Window w;
        // slot_playMusic() is not called in this case: making the list current is enough for the
        // records below to carry 12345.
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        // Rows written by earlier cases are still in the store, so only the difference from this
        // count means anything.
        const int weekRows = GlobalVariables::g_databaseManager->getWeekSongs();

        // One tick short of the weekly second. ticks() sends (tickCount() + 1) * 1000 each time,
        // here 1000 up to 239000 ms.
        ticks(w.bar, 239);
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(popularityPath()).size(), 0);
        QCOMPARE(GlobalVariables::g_databaseManager->getWeekSongs(), weekRows);

        // Tick 240 writes the weekly row and sends the popularity record together.
        ticks(w.bar, 1);
        QVERIFY(m_service.waitForRequests(1, 30000, popularityPath()));
        QCOMPARE(m_service.requestsFor(popularityPath()).first().queryValue(QStringLiteral("id")),
                 QStringLiteral("12345"));
        QCOMPARE(GlobalVariables::g_databaseManager->getWeekSongs(), weekRows + 1);
        QVERIFY(w.bar->isWeeklyRecorded());

        // 240 + 79 = 319, the last tick before the listen record; the single tick after it makes
        // 320.
        ticks(w.bar, 79);
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(listenPath()).size(), 0);
        ticks(w.bar, 1);
        QVERIFY(m_service.waitForRequests(1, 30000, listenPath()));
        const RecordedRequest listen = m_service.requestsFor(listenPath()).first();
        QCOMPARE(listen.queryValue(QStringLiteral("musicID")), QStringLiteral("12345"));
        QCOMPARE(listen.queryValue(QStringLiteral("HYname")), QString(""));
        QCOMPARE(listen.queryValue(QStringLiteral("homeID")), QString(""));

        // Once per play: nothing more however long it plays.
        ticks(w.bar, 400);
        // The count itself runs on to 320 + 400 = 720, so it is the bar's memory of what it has
        // sent, not a halted count, that keeps the records single.
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(listenPath()).size(), 1);
        QCOMPARE(m_service.requestsFor(popularityPath()).size(), 1);
        QCOMPARE(GlobalVariables::g_databaseManager->getWeekSongs(), weekRows + 1);
        QCOMPARE(w.bar->tickCount(), qint64(720));
    }

    // The member deletes a row of the playing list while its track plays
    // on. The list then makes another row current, but the listen and
    // popularity records still credit the track the bar started; with no
    // row left to be current, none is sent.
    void recordsCreditThePlayingTrackAfterARowIsRemoved_data()
    {
        QTest::addColumn<int>("startedRow");
        QTest::addColumn<int>("removedRow");
        QTest::addColumn<QString>("nowCurrent");
        QTest::addColumn<QString>("credited");
        QTest::newRow("the playing row: the next becomes current") << 0 << 0 << "67890" << "12345";
        QTest::newRow("the playing last row: the one before becomes current") << 2 << 2 << "67890" << "24680";
        QTest::newRow("a row above the playing one") << 1 << 0 << "67890" << "67890";
        QTest::newRow("a row below the playing one") << 0 << 1 << "12345" << "12345";
    }
    // Separates the row that is current from the track that was started. In the first data row
    // 12345 is started and removed, 67890 becomes current, and both records must still say 12345.
    // In the third, removing row 0 moves the started track from row 1 to row 0, and its id must
    // not change with its position.
    void recordsCreditThePlayingTrackAfterARowIsRemoved()
    {
        QFETCH(int, startedRow);
        QFETCH(int, removedRow);
        QFETCH(QString, nowCurrent);
        QFETCH(QString, credited);
        signIn(QStringLiteral("member"));
        Window w;
        PlayListModel *list = play({track(QStringLiteral("12345"), QStringLiteral("One")),
                                    track(QStringLiteral("67890"), QStringLiteral("Two")),
                                    track(QStringLiteral("24680"), QStringLiteral("Three"))});
        QVERIFY(list);
        // play() has made row 0 current; the started row must be chosen before slot_playMusic(),
        // which takes the current track as the one started.
        list->setCurrent(startedRow);
        w.bar->slot_playMusic(QString());
        // Lets the work set off by the start finish before the row goes, so the removal is the
        // only thing under way.
        QVERIFY(PoolWait::drained());
        list->removeAt(removedRow);
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->value(PlayListItem::MusicId), nowCurrent);

        // 320 ticks pass both the weekly second (240) and, as the engine has no length here, the
        // listen second (320).
        ticks(w.bar, 320);
        QVERIFY(m_service.waitForRequests(1, 30000, popularityPath()));
        QVERIFY(m_service.waitForRequests(1, 30000, listenPath()));
        // Both first requests are in by now; draining again gives a second, wrongly sent one time
        // to show up in the counts below.
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(popularityPath()).size(), 1);
        QCOMPARE(m_service.requestsFor(popularityPath()).first().queryValue(QStringLiteral("id")), credited);
        QCOMPARE(m_service.requestsFor(listenPath()).size(), 1);
        const RecordedRequest listen = m_service.requestsFor(listenPath()).first();
        QCOMPARE(listen.queryValue(QStringLiteral("musicID")), credited);
        QCOMPARE(listen.queryValue(QStringLiteral("HYname")), QStringLiteral("member"));
    }

    // With the list empty the two requests stay away, but the weekly row is still written and the
    // bar still marks it as recorded. The local and the remote record thus follow different rules,
    // and a change to one must not carry the other along.
    void noRecordsOnceThePlayingListIsEmpty()
    {
        Window w;
        PlayListModel *list = play({track(QStringLiteral("12345"), QStringLiteral("Only"))});
        QVERIFY(list);
        w.bar->slot_playMusic(QString());
        QVERIFY(PoolWait::drained());
        const int weekRows = GlobalVariables::g_databaseManager->getWeekSongs();
        list->removeAt(0);
        QVERIFY(!list->currentItem());

        // Ten ticks beyond 320, so both sending points have been passed when the absence of
        // requests is checked.
        ticks(w.bar, 330);
        QVERIFY(PoolWait::drained());
        QVERIFY(w.bar->isWeeklyRecorded());
        QCOMPARE(GlobalVariables::g_databaseManager->getWeekSongs(), weekRows + 1);
        QVERIFY(m_service.requestsFor(popularityPath()).isEmpty());
        QVERIFY(m_service.requestsFor(listenPath()).isEmpty());
    }

    // When the engine knows a length and the track is short, the listen record is due at tick 90
    // instead of 320. The list's item names no real file, so the tone is handed straight to the
    // engine, only to give it that length.
    void listenAtTick90ForAKnownShortTrack()
    {
        // A real tone gives the engine a length of 3 s; it is paused so that
        // only the driven ticks count.
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(ToneFiles::writeWav(tone, 3.0));
        // The ampersand checks the escaping of the name: put into the address as it is, it would
        // end the value at "a" and begin another parameter.
        signIn(QStringLiteral("a&b"));
        Window w;
        play({track(QStringLiteral("54321"), QStringLiteral("Short"))});
        SoundCore *core = SoundCore::instance();
        QSignalSpy states(core, &SoundCore::stateChanged);
        core->play(tone);
        QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 30000);
        core->pause();
        QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Paused, 30000);
        // A known length is what sets this case apart from recordsAtTheirTicks(); without it the
        // record would wait for tick 320 and the checks below would fail for the wrong reason.
        QVERIFY(core->totalTime() > 0);
        // The engine may have reported some time of its own before the pause took hold. If it left
        // the count at 1, 88 driven ticks bring it to 89.
        const qint64 before = w.bar->tickCount();

        ticks(w.bar, int(89 - before));
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(listenPath()).size(), 0);
        ticks(w.bar, 1);
        QVERIFY(m_service.waitForRequests(1, 30000, listenPath()));
        const RecordedRequest listen = m_service.requestsFor(listenPath()).first();
        QCOMPARE(listen.queryValue(QStringLiteral("musicID")), QStringLiteral("54321"));
        QCOMPARE(listen.queryValue(QStringLiteral("HYname")), QStringLiteral("a&b"));
        QCOMPARE(listen.queryValue(QStringLiteral("homeID")), QStringLiteral("5150"));
        // From 90 to 390, past tick 320 as well: the later sending point must not add a second
        // listen record.
        ticks(w.bar, 300);
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(listenPath()).size(), 1);
    }

    // The bar counts only while the engine plays the list's own track. The case runs the same 330
    // ticks twice, first with a foreign file on the engine and then with the own one, so the first
    // result cannot come from ticks that would never have counted.
    void comparisonSampleCountsForNothing()
    {
        // The list's track is a local tone; the comparison player then puts
        // its own sample on the engine, as it does, past the player.
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own.wav"));
        const QString sample = dir.filePath(QStringLiteral("sample.wav"));
        QVERIFY(ToneFiles::writeWav(own, 3.0));
        QVERIFY(ToneFiles::writeWav(sample, 3.0));
        signIn(QStringLiteral("member"));
        Window w;
        PlayListItem *item = track(QStringLiteral("24680"), QStringLiteral("Own"), 1);
        // Both addresses name the real tone, since this time the player itself has to open the
        // item.
        item->setValue(PlayListItem::Url, own);
        item->setValue(PlayListItem::UploadUrl, own);
        play({item});
        SoundCore *core = SoundCore::instance();
        // Starts a file, waits until the engine plays it, then pauses so that real time adds no
        // ticks. A failed check inside a lambda leaves only the lambda, which is why the case asks
        // currentTestFailed() after using it.
        auto playPaused = [core](const std::function<void()> &start, const QString &file) {
            start();
            QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 10000);
            QCOMPARE(core->url(), file);
            core->pause();
            QTRY_COMPARE(core->state(), Qmmp::Paused);
        };
        // The order matters: the own track goes through the player, which makes it the bar's
        // track, and the sample then replaces it on the engine without the player knowing.
        playPaused([] { player()->play(); }, own);
        playPaused([core, sample] { core->play(sample); }, sample);
        if (QTest::currentTestFailed())
            return;
        const int weekRows = GlobalVariables::g_databaseManager->getWeekSongs();
        // The own track may have counted a moment before its pause, so the check is that the count
        // stands still, not that it is zero.
        const qint64 before = w.bar->tickCount();

        // Past both the weekly and the listen second: nothing counted.
        ticks(w.bar, 330);
        QCOMPARE(w.bar->tickCount(), before);
        QVERIFY(!w.bar->isWeeklyRecorded());
        QCOMPARE(GlobalVariables::g_databaseManager->getWeekSongs(), weekRows);
        QVERIFY(m_service.requestsFor(popularityPath()).isEmpty());
        QVERIFY(m_service.requestsFor(listenPath()).isEmpty());

        // The list's own track again: the same ticks count.
        core->stop();
        QTRY_COMPARE(core->state(), Qmmp::Stopped);
        playPaused([] { player()->play(); }, own);
        if (QTest::currentTestFailed())
            return;
        // Counts from the fresh start made after the stop. The 3-second length makes the listen
        // record due at tick 90, and the weekly mark follows at 240.
        ticks(w.bar, 330);
        QVERIFY(m_service.waitForRequests(1, 5000, listenPath()));
        QCOMPARE(m_service.requestsFor(listenPath()).first().queryValue(QStringLiteral("musicID")),
                 QStringLiteral("24680"));
        QVERIFY(w.bar->isWeeklyRecorded());
    }

    // Paused, the member deletes the playing row and then plays on: the
    // player announces the resume like a start while the engine resumes the
    // removed track. The bar keeps to that track for its records.
    void resumeAfterThePlayingRowIsRemoved()
    {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        // 30 seconds leave room for the pause, the removal and the resume; the tone must not end
        // by itself in between, as that would stop the engine and start the count again.
        QVERIFY(ToneFiles::writeWav(tone, 30.0));
        Window w;
        PlayListItem *own = track(QStringLiteral("12345"), QStringLiteral("Own"), 1);
        own->setValue(PlayListItem::Url, tone);
        own->setValue(PlayListItem::UploadUrl, tone);
        PlayListModel *list = play({own, track(QStringLiteral("67890"), QStringLiteral("Next"))});
        QVERIFY(list);
        SoundCore *core = SoundCore::instance();
        player()->play();
        QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 30000);
        // Paused directly on the engine, so the later player()->play() finds a paused track to
        // resume.
        core->pause();
        QTRY_COMPARE(core->state(), Qmmp::Paused);
        QCOMPARE(w.bar->currentTrackId(), QStringLiteral("12345"));
        // From here the current row is 67890, while the engine still holds the tone of 12345.
        list->removeAt(0);

        player()->play();
        QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 30000);
        // Confirms the premise: the engine resumed the removed track and did not open the next
        // row's file.
        QCOMPARE(core->url(), tone);
        core->pause();
        QTRY_COMPARE(core->state(), Qmmp::Paused);
        // The resume was announced like a start while another row was current. If the bar took its
        // track from the list at that moment, this would read 67890.
        QCOMPARE(w.bar->currentTrackId(), QStringLiteral("12345"));

        // Enough ticks to pass 240 and the listen second wherever the count stood after the
        // resume.
        ticks(w.bar, 330);
        QVERIFY(m_service.waitForRequests(1, 30000, popularityPath()));
        QVERIFY(m_service.waitForRequests(1, 30000, listenPath()));
        QCOMPARE(m_service.requestsFor(popularityPath()).first().queryValue(QStringLiteral("id")),
                 QStringLiteral("12345"));
        QCOMPARE(m_service.requestsFor(listenPath()).first().queryValue(QStringLiteral("musicID")),
                 QStringLiteral("12345"));
    }

    // Only buffering and stopping begin a new play. Playing must leave the count alone, because it
    // also follows a pause, and a reset there would let a pause and resume report the same play
    // twice.
    void countResets_data()
    {
        QTest::addColumn<Qmmp::State>("state");
        QTest::addColumn<bool>("resets");
        QTest::newRow("paused") << Qmmp::Paused << false;
        QTest::newRow("buffering") << Qmmp::Buffering << true;
        QTest::newRow("stopped") << Qmmp::Stopped << true;
        QTest::newRow("playing") << Qmmp::Playing << false;
    }
    void countResets()
    {
        QFETCH(Qmmp::State, state);
        QFETCH(bool, resets);
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        // Past 240, so the weekly mark is set and one popularity record is sent before the state
        // changes.
        ticks(w.bar, 250);
        QVERIFY(m_service.waitForRequests(1, 30000, popularityPath()));

        // The qualified name is needed: the fetched variable called state hides the helper of the
        // same name.
        PlayerBarTest::state(w.bar, state);
        QCOMPARE(w.bar->tickCount(), resets ? qint64(0) : qint64(250));
        QCOMPARE(w.bar->isWeeklyRecorded(), !resets);

        // Counting goes on from where it stands; a new play reports again.
        ticks(w.bar, 240);
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(popularityPath()).size(), resets ? 2 : 1);
    }

    // --- statistics ------------------------------------------------------------------

    void statisticsOncePerTrack()
    {
        // The name holds an ampersand to check that it reaches the service in one piece, and the
        // member is a VIP so that the segments request has something to carry.
        signIn(QStringLiteral("a&b"), QStringLiteral("1"));
        Window w;
        PlayListModel *list = play({track(QStringLiteral("12345"), QStringLiteral("One")),
                                    track(QStringLiteral("67890"), QStringLiteral("Two"))});

        // Started from a list: the page and the player both announce it.
        w.bar->slot_playMusic(QString());
        // The second announcement must be recognised as the same track. The counts of 1 further
        // down, taken after the pool has drained, cover this call and the later resume.
        w.bar->slot_playMusic(QString());
        QVERIFY(m_service.waitForRequests(1, 30000, statisticsPath()));
        QVERIFY(m_service.waitForRequests(1, 30000, segmentsPath()));
        auto *count = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"));
        QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("42人"), 30000);
        QVERIFY(!count->isHidden());
        QVERIFY(!w.bar->findChild<QPushButton *>(QStringLiteral("lblTingWord"))->isHidden());
        QCOMPARE(w.bar->findChild<QLabel *>(QStringLiteral("lblCommentCount"))->text(), QStringLiteral("7"));
        // The default answer says collected ("1"), which selects this picture; failedStatistics()
        // checks the other one.
        QCOMPARE(w.bar->findChild<PushButton *>(QStringLiteral("bntCollect"))->picName(),
                 QStringLiteral(":/sysButton/player_collectted"));

        const RecordedRequest info = m_service.requestsFor(statisticsPath()).first();
        QCOMPARE(info.queryValue(QStringLiteral("musicID")), QStringLiteral("12345"));
        QCOMPARE(info.queryValue(QStringLiteral("HYname")), QStringLiteral("a&b"));
        const RecordedRequest pieces = m_service.requestsFor(segmentsPath()).first();
        QCOMPARE(pieces.queryValue(QStringLiteral("HYVIP")), QStringLiteral("1"));
        QCOMPARE(pieces.queryValue(QStringLiteral("HYzhuchedate")), QStringLiteral("2014-05-06"));
        // The 3 is the days value that resetSettings() puts into the settings record.
        QCOMPARE(pieces.queryValue(QStringLiteral("Usedays")), QStringLiteral("3"));

        // Resuming starts the same track again: nothing is sent.
        w.bar->slot_playMusic(QString());
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(statisticsPath()).size(), 1);
        QCOMPARE(m_service.requestsFor(segmentsPath()).size(), 1);

        // Another id is what makes the bar fetch again; the second request is waited for as a
        // total of two since init().
        list->setCurrent(1);
        w.bar->slot_playMusic(QString());
        QVERIFY(m_service.waitForRequests(2, 30000, statisticsPath()));
        QCOMPARE(m_service.requestsFor(statisticsPath()).last().queryValue(QStringLiteral("musicID")),
                 QStringLiteral("67890"));
        QCOMPARE(w.bar->currentTrackId(), QStringLiteral("67890"));
    }

    // Signed out, the member's fields go out empty, but Usedays keeps its 3: it matches the
    // settings record, which exists without a member.
    void statisticsSignedOut()
    {
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("One"))});
        w.bar->slot_playMusic(QString());
        QVERIFY(m_service.waitForRequests(1, 30000, segmentsPath()));
        QVERIFY(m_service.waitForRequests(1, 30000, statisticsPath()));
        QCOMPARE(m_service.requestsFor(statisticsPath()).first().queryValue(QStringLiteral("HYname")), QString(""));
        const RecordedRequest pieces = m_service.requestsFor(segmentsPath()).first();
        QCOMPARE(pieces.queryValue(QStringLiteral("HYVIP")), QString(""));
        QCOMPARE(pieces.queryValue(QStringLiteral("HYzhuchedate")), QString(""));
        QCOMPARE(pieces.queryValue(QStringLiteral("Usedays")), QStringLiteral("3"));
    }

    void statisticsShownAsWritten_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::newRow("picture tag") << QStringLiteral("<img src=x>12");
        QTest::newRow("bold tag") << QStringLiteral("<b>7</b>");
        QTest::newRow("entity") << QStringLiteral("&amp;3");
    }
    void statisticsShownAsWritten()
    {
        // The comment count is the service's text: markup in it must show as
        // the characters it is made of, not become a picture or a style.
        QFETCH(QString, comments);
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("5"), QStringLiteral("0"), comments));
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("One"))});
        w.bar->slot_playMusic(QString());
        auto *label = w.bar->findChild<QLabel *>(QStringLiteral("lblCommentCount"));
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), comments, 30000);
        // text() gives back the string as it was set, even when the label draws it as markup, so
        // the comparison above is not enough. Drawn as markup, "<b>7</b>" would be about one digit
        // wide; as plain text it needs the width of eight characters.
        QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(comments),
                 "the count is not laid out as the text it is");
    }

    void failedStatistics_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("param");
        QTest::newRow("status 500") << int(FakeService::Status) << 500;
        QTest::newRow("connection refused") << int(FakeService::Refuse) << 0;
        QTest::newRow("cut short") << int(FakeService::Truncate) << 10;
        QTest::newRow("malformed") << int(FakeService::Malformed) << 0;
    }
    // Whichever way the request fails, the bar must end in the same state: a statistics record
    // without listeners, no number shown and the heart not marked as collected.
    void failedStatistics()
    {
        QFETCH(int, failure);
        QFETCH(int, param);
        m_service.setFailure(statisticsPath(), FakeService::Failure(failure), param);
        Window w;
        PlayListModel *list = play({track(QStringLiteral("12345"), QStringLiteral("One")),
                                    track(QStringLiteral("67890"), QStringLiteral("Two"))});
        auto *count = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"));
        auto *collect = w.bar->findChild<PushButton *>(QStringLiteral("bntCollect"));
        // Preset to the opposite of what is expected, so the check below proves that the failed
        // answer really put the picture back.
        collect->setPicName(QStringLiteral(":/sysButton/player_collectted"));

        w.bar->slot_playMusic(QString());
        // A record is made for a failed answer too, which makes it the sign that the bar has
        // finished with the request.
        QTRY_VERIFY_WITH_TIMEOUT(w.bar->statisticsRecord(), 30000);
        QCOMPARE(count->text(), QStringLiteral("人"));
        // No number: "人 正在听" would say nothing, so the pair hides, and
        // the author column keeps its place.
        auto *word = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingWord"));
        QVERIFY(count->isHidden());
        QVERIFY(word->isHidden());
        // A hidden widget normally gives up its place in the layout; this policy keeps it, so the
        // neighbours do not shift.
        QVERIFY(count->sizePolicy().retainSizeWhenHidden());
        QCOMPARE(w.bar->findChild<QLabel *>(QStringLiteral("lblCommentCount"))->text(), QString());
        QCOMPARE(collect->picName(), QStringLiteral(":/sysButton/player_collect"));
        // No listeners: no card on hover, no page on click.
        QVERIFY(w.bar->statisticsRecord()->homeID->isEmpty());
        ModalCloser closer;
        // click() works on a hidden button as long as it is enabled, so the handler itself has to
        // cope with a record that has no listeners.
        count->click();
        QVERIFY(PoolWait::drained());
        QVERIFY(closer.seen.isEmpty());

        // The next answer with a number brings the pair back.
        m_service.clearFailures();
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("2")));
        // The change of track is needed: the bar asks once per track, so announcing the first one
        // again would fetch nothing.
        list->setCurrent(1);
        w.bar->slot_playMusic(QString());
        QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("5人"), 30000);
        QVERIFY(!count->isHidden());
        QVERIFY(!word->isHidden());
    }

    // An answer counts only if it belongs to the track the bar is on now. Without that rule the
    // slower answer for 12345 would overwrite what is shown for 67890.
    void staleStatisticsAreDropped()
    {
        // The first track's answer arrives after the second track's.
        m_service.holdNext(statisticsPath());
        Window w;
        PlayListModel *list = play({track(QStringLiteral("12345"), QStringLiteral("One")),
                                    track(QStringLiteral("67890"), QStringLiteral("Two"))});
        w.bar->slot_playMusic(QString());
        // Waits until the hold has caught the first track's request; otherwise the second track's
        // might be the one held back.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 1, 30000);
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("2")));
        list->setCurrent(1);
        w.bar->slot_playMusic(QString());
        auto *count = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"));
        QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("5人"), 30000);
        m_service.releaseHeld();
        // The late answer must have been handled before the label is read again, or the check
        // would pass simply by being early.
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.heldCount(), 0);
        QCOMPARE(count->text(), QStringLiteral("5人"));
    }

    void idsThatAreNotDigitsSendNothing()
    {
        // A track id goes into the request addresses only as decimal digits.
        Window w;
        play({track(QStringLiteral("12a45"), QStringLiteral("Odd"))});
        w.bar->slot_playMusic(QString());
        // No request goes out, yet the bar still makes an empty record, so the track counts as
        // looked up and its labels are cleared.
        QTRY_VERIFY_WITH_TIMEOUT(w.bar->statisticsRecord(), 30000);
        QCOMPARE(w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"))->text(), QStringLiteral("人"));
        // 330 ticks reach both sending points, so the id is refused there as well as in the two
        // requests made at the start.
        ticks(w.bar, 330);
        QVERIFY(PoolWait::drained());
        for (const QString &path : {statisticsPath(), segmentsPath(), listenPath(), popularityPath()})
            QCOMPARE(m_service.requestsFor(path).size(), 0);
    }

    void commentsShowAtTheirSecond()
    {
        Window w;
        // The window owns this widget, and the search for bubbles below starts from the window, so
        // it finds the ones made inside it.
        auto *web = new MainRightMiddleWidget(w.window.get());
        connect(w.bar, &MainLeftTopWidget::messageToShow, web, &MainRightMiddleWidget::sendMessage);
        // resetGlobals() switches the comments off, and with them off there would be no bubbles to
        // find.
        GlobalVariables::g_ispop_message = true;
        QMap<QString, QList<Entity_Comment *> *> comments;
        auto *atThree = new QList<Entity_Comment *>;
        for (const char *text : {"first", "second"}) {
            auto *comment = new Entity_Comment;
            comment->PLTXT = QString::fromLatin1(text);
            comment->HYID = QStringLiteral("9");
            atThree->append(comment);
        }
        // The key is the playing second written as text, so both comments fall due at tick 3.
        comments.insert(QStringLiteral("3"), atThree);
        GlobalVariables::g_CommentList = &comments;

        // Ticks 1 and 2 have no entry in the map and show nothing; the next one reaches the key
        // "3".
        ticks(w.bar, 2);
        QCOMPARE(w.window->findChildren<BarrageItem *>().size(), 0);
        ticks(w.bar, 1);
        const QList<BarrageItem *> bubbles = w.window->findChildren<BarrageItem *>();
        QStringList texts;
        for (const BarrageItem *bubble : bubbles)
            texts << bubble->text().trimmed();
        QCOMPARE(texts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        // Ticks 4 to 8 have no comments either. Still two bubbles means the ones of second 3 were
        // not sent again.
        ticks(w.bar, 5);
        QCOMPARE(w.window->findChildren<BarrageItem *>().size(), 2);

        // The global points at a map local to this case, so it is cleared before the lists are
        // freed and the map goes out of scope.
        GlobalVariables::g_CommentList = nullptr;
        qDeleteAll(*atThree);
        delete atThree;
    }

    void commentCountReachesTheBottomBar()
    {
        Window w;
        auto *bottom = new MainRightBottomWidget2(w.window.get());
        connect(w.bar, &MainLeftTopWidget::commentsCounted, bottom, &MainRightBottomWidget2::updatePopCount);
        QMap<QString, QList<Entity_Comment *> *> comments;
        // Both lists are empty, yet the button is to show 2: the number is that of the seconds in
        // the map, not of the comments in them.
        comments.insert(QStringLiteral("12"), new QList<Entity_Comment *>);
        comments.insert(QStringLiteral("40"), new QList<Entity_Comment *>);
        GlobalVariables::g_CommentList = &comments;
        // Sent by hand in place of a download. The chain from the player through the bar to the
        // bottom widget runs within this call, so the global can be cleared right after it and the
        // text read without waiting.
        emit player()->signal_downloadedPopMessage();
        GlobalVariables::g_CommentList = nullptr;
        QCOMPARE(bottom->countButton()->text(), QStringLiteral("全部弹幕 2"));
        // Frees the lists, which are the values of the map; the keys need nothing.
        qDeleteAll(comments);
    }

private:
    // Members are destroyed in reverse order, so the service goes before the folder that holds the
    // private home is removed.
    QTemporaryDir m_home;
    FakeService m_service;
};

// Makes the application object the widgets need and runs the slots of the class. The moc include
// has to follow because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_PlayerBarTicks)
#include "tst_playerbar_ticks.moc"
