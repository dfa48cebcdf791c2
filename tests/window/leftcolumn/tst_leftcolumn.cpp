#include <QtTest>

#include "../../player/playerworld.h"
#include "../windowtestsupport.h"
#include "player/mediaplayer.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/shuffleplaystate.h"
#include "soundcore.h"
#include "widgets/listwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "pages/m_music_widget3.h"
#include "account/popviphighmusic.h"
#include "widgets/pushbutton.h"
#include "window/mainlefttopwidget.h"

// The left column's play control on real tone files played into a fake
// sink: play, pause, resume and next in each play order, the quality by
// membership, the last list restored at start, and the cache trim that
// every start runs.
class tst_LeftColumn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void doubleClickPlaysThenPauseAndResume();
    void playWhileBufferingChangesNothing();
    void nextInEachPlayOrder_data();
    void nextInEachPlayOrder();
    void playOrderSetters_data();
    void playOrderSetters();
    void qualityByMembership_data();
    void qualityByMembership();
    void vipNoticeStandsByTheHighButton_data();
    void vipNoticeStandsByTheHighButton();
    void lastListRestoredAtStart();
    void startTrimsCacheButSparesEngineFile();

private:
    MainLeftWidget *column() const { return m_window->leftWidget(); }
    PlayListModel *playing() const { return PlayListManager::instance()->currentPlayList(); }
    // Starts row of the shown list as a member would: a double click.
    void doubleClickRow(int row);
    static SoundCore *engine() { return SoundCore::instance(); }

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
    QStringList m_files;
};

void tst_LeftColumn::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    m_files = WindowTest::seedTracks(m_env->path() + QStringLiteral("/tones"),
                                     {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四")},
                                     1, 20.0);
    QCOMPARE(m_files.size(), 4);
}

void tst_LeftColumn::init()
{
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
    QCOMPARE(PlayListManager::instance()->selectedPlayList()->count(), 4);
}

void tst_LeftColumn::cleanup()
{
    if (engine())
        engine()->stop();
    m_window.reset();
    WindowTest::hideToast();
}

void tst_LeftColumn::doubleClickRow(int row)
{
    ListWidget *view = column()->middleWidget()->musicPage()->trackView();
    QVERIFY(view->isVisible());
    int y = -1;
    for (int at = 0; at < view->height() && y < 0; ++at) {
        if (view->rowAt(at) == row)
            y = at + 4;
    }
    QVERIFY(y >= 0);
    // A double click as the window system delivers it: press, release,
    // then the double-click event.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
}

void tst_LeftColumn::doubleClickPlaysThenPauseAndResume()
{
    doubleClickRow(1);
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Playing, 30000);
    QCOMPARE(engine()->url(), m_files.at(1));
    QCOMPARE(playing(), PlayListManager::instance()->selectedPlayList());

    column()->play();
    QCOMPARE(engine()->state(), Qmmp::Paused);

    QSignalSpy trimmed(column(), SIGNAL(cacheTrimmed(QStringList)));
    column()->play();
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Playing, 30000);
    QCOMPARE(engine()->url(), m_files.at(1));
    QVERIFY(trimmed.count() == 1 || trimmed.wait(30000));
}

void tst_LeftColumn::playWhileBufferingChangesNothing()
{
    m_env->service().setFailure(QStringLiteral("/hang.wav"), FakeService::Hang);
    engine()->play(m_env->service().baseUrl() + QStringLiteral("/hang.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Buffering, 30000);
    const QString url = engine()->url();
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("member");
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("0");
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("320k");

    column()->play();
    QCOMPARE(engine()->state(), Qmmp::Buffering);
    QCOMPARE(engine()->url(), url);
    // Only the quality rule ran.
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
    engine()->stop();
    m_env->service().clearFailures();
}

void tst_LeftColumn::nextInEachPlayOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("in order") << 1;
    QTest::newRow("shuffle") << 2;
    QTest::newRow("repeat one") << 3;
}

void tst_LeftColumn::nextInEachPlayOrder()
{
    QFETCH(int, mode);
    column()->setPlayMode(mode);
    QCOMPARE(GlobalVariables::systemSetting->playmode, mode);
    QCOMPARE(MediaPlayer::instance()->isRepeatable(), mode == 3);

    doubleClickRow(1);
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Playing, 30000);
    const int started = playing()->currentIndex();
    QCOMPARE(started, 1);

    column()->next();
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Playing, 30000);
    const int after = playing()->currentIndex();
    switch (mode) {
    case 1:
        QCOMPARE(after, 2);
        break;
    case 2: {
        // The round drawn when the order was chosen (on row 0, which never
        // played) starts at the started row and plays every other row once.
        QCOMPARE(engine()->url(), m_files.at(after));
        const QSet<int> rows = PlaybackTest::shuffledRows(
            after, [this] { column()->next(); }, [this] { return playing(); }, m_files);
        QCOMPARE(rows, QSet<int>({0, 2, 3}));
        return;
    }
    case 3:
        // The shown list's current track starts again.
        QCOMPARE(after, started);
        break;
    }
    QCOMPARE(engine()->url(), m_files.at(after));

    // Previous moves back in every order.
    column()->previous();
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Playing, 30000);
    if (mode != 2)
        QCOMPARE(playing()->currentIndex(), after - 1);
}

void tst_LeftColumn::playOrderSetters_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("0 refreshes only") << 0 << 2;
    QTest::newRow("4 refreshes only") << 4 << 2;
}

void tst_LeftColumn::playOrderSetters()
{
    QFETCH(int, mode);
    QFETCH(int, stored);
    column()->setPlayMode_Random();
    column()->setPlayMode(mode);
    QCOMPARE(GlobalVariables::systemSetting->playmode, stored);
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("playmode")), QString::number(stored));
    // Repeat-one leaves the list order as the previous setter made it.
    const bool shuffled = dynamic_cast<ShufflePlayState *>(playing()->playState()) != nullptr;
    QCOMPARE(shuffled, stored != 1);
    QCOMPARE(MediaPlayer::instance()->isRepeatable(), stored == 3);
}

void tst_LeftColumn::qualityByMembership_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("firstQuality");
    QTest::addColumn<bool>("notice");
    QTest::newRow("nobody signed in") << QString() << QString() << "flac" << false;
    QTest::newRow("member without VIP") << "li" << "0" << "64k" << false;
    QTest::newRow("VIP member") << "wang" << "1" << "320k" << true;
}

void tst_LeftColumn::qualityByMembership()
{
    QFETCH(QString, member);
    QFETCH(QString, vip);
    QFETCH(QString, firstQuality);
    QFETCH(bool, notice);
    GlobalVariables::currentUserInfo->HYname = member;
    GlobalVariables::currentUserInfo->HYVIP = vip;
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("flac");
    WindowTest::store()->updateSetting_Field(QStringLiteral("playing_music_type"), QStringLiteral("flac"));

    column()->play();
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, firstQuality);
    QCOMPARE(column()->vipNotice() != nullptr, notice);
    if (notice)
        QVERIFY(column()->vipNotice()->isVisible());
    // Memory only: the stored row keeps the member's choice.
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("playing_music_type")), QStringLiteral("flac"));

    // The member picks low quality afterwards: a VIP keeps it, a member
    // without VIP gets 64k again anyway; one notice per run.
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("64k");
    popVipHighMusic *first = column()->vipNotice();
    column()->play();
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
    QCOMPARE(column()->vipNotice(), first);
}

void tst_LeftColumn::vipNoticeStandsByTheHighButton_data()
{
    // The picture the high-quality button shows when the VIP's first play
    // of the run starts: a lossless copy played before the sign-in leaves
    // the lossless mark on it.
    QTest::addColumn<QString>("highPicture");
    QTest::newRow("320k mark") << ":/sysButton/player_hq";
    QTest::newRow("lossless mark") << ":/sysButton/player_flac";
}

void tst_LeftColumn::vipNoticeStandsByTheHighButton()
{
    QFETCH(QString, highPicture);
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("wang");
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
    auto *high = column()->topWidget()->findChild<PushButton *>(QStringLiteral("bntHighMusic"));
    QVERIFY(high);
    high->setPicName(highPicture);

    column()->play();
    QVERIFY(column()->vipNotice());
    QCOMPARE(column()->vipNotice()->pos(), high->mapToGlobal(QPoint(0, 0)) + QPoint(20, 20));
}

void tst_LeftColumn::lastListRestoredAtStart()
{
    m_window.reset();
    // The list that played at the last exit: the two last tones.
    QList<PlayListItem *> items;
    for (int i = 2; i < 4; ++i) {
        auto *item = new PlayListItem;
        item->setValue(PlayListItem::Name, QStringLiteral("last %1").arg(i));
        item->setValue(PlayListItem::Url, m_files.at(i));
        item->setValue(PlayListItem::UploadUrl, m_files.at(i));
        item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
        item->setValue(PlayListItem::MusicId, QString::number(2000 + i));
        item->setValue(PlayListItem::MusicKey, QStringLiteral("last-%1").arg(i));
        items << item;
    }
    QVERIFY(WindowTest::store()->insertLastPlayMusicList(items));
    qDeleteAll(items);
    GlobalVariables::systemSetting->auto_start = true;
    GlobalVariables::systemSetting->lasttab_musicid = 1;

    m_window = WindowTest::makeWindow();
    QTRY_COMPARE_WITH_TIMEOUT(engine()->state(), Qmmp::Playing, 30000);
    QCOMPARE(engine()->url(), m_files.at(3));
    QCOMPARE(playing()->count(), 2);
    // The shown list stays the default list.
    QVERIFY(playing() != PlayListManager::instance()->selectedPlayList());
    QCOMPARE(PlayListManager::instance()->selectedPlayList()->count(), 4);

    // Without auto start nothing plays.
    engine()->stop();
    m_window.reset();
    GlobalVariables::systemSetting->auto_start = false;
    m_window = WindowTest::makeWindow();
    QTest::qWait(200);
    QCOMPARE(engine()->state(), Qmmp::Stopped);
}

void tst_LeftColumn::startTrimsCacheButSparesEngineFile()
{
    const QDir cache(GlobalVariables::folder_root_music_cache);
    QVERIFY(cache.exists());
    for (const QString &name : cache.entryList(QDir::Files))
        QFile::remove(cache.filePath(name));

    // A stream that keeps arriving slowly: the engine writes it into the
    // cache folder while it plays.
    const QString path = m_files.at(0);
    QFile tone(path);
    QVERIFY(tone.open(QIODevice::ReadOnly));
    m_env->service().setFile(QStringLiteral("/stream/slow.wav"), tone.readAll(), "audio/wav", 64000);
    engine()->play(m_env->service().baseUrl() + QStringLiteral("/stream/slow.wav"));
    QTRY_VERIFY_WITH_TIMEOUT(!cache.entryList(QDir::Files).isEmpty(), 30000);
    const QString engineFile = cache.absoluteFilePath(cache.entryList(QDir::Files).first());

    // Older cache files around it (named as the engine names them), and
    // the engine's file made the oldest of all.
    for (int i = 0; i < 5; ++i) {
        QFile file(cache.filePath(QStringLiteral("00000000000%1_old%1.mp3").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.resize(100000);
        file.setFileTime(QDateTime::currentDateTime().addDays(-10 + i), QFileDevice::FileModificationTime);
    }
    {
        QFile file(engineFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime);
    }
    GlobalVariables::systemSetting->auto_cache = false;
    GlobalVariables::systemSetting->auto_cache_size = 0;

    QSignalSpy trimmed(column(), SIGNAL(cacheTrimmed(QStringList)));
    QVERIFY(column()->checkHDAndCache());
    QVERIFY(trimmed.wait(30000));
    const QStringList deleted = trimmed.first().first().toStringList();
    QVERIFY(!deleted.isEmpty());
    QVERIFY(!deleted.contains(engineFile));
    QVERIFY(deleted.contains(cache.absoluteFilePath(QStringLiteral("000000000000_old0.mp3"))));
    QVERIFY(QFile::exists(engineFile) || QFile::exists(engineFile.chopped(5)));
    engine()->stop();
}

QTEST_MAIN(tst_LeftColumn)
#include "tst_leftcolumn.moc"
