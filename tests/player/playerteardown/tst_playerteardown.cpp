// The player going away while a list is still reading a folder: the lists'
// loaders are stopped and joined before anything they read is destroyed.
// The fault this guards against is a read of freed memory on the loader's
// thread, which AddressSanitizer or valgrind report; without them the test
// only shows that the teardown ends.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "player/mediaplayer.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "tonefiles.h"

class tst_PlayerTeardown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
        m_store.reset(new PlaybackTest::Store);
        QVERIFY(m_store->isOpen());
        PlaybackTest::resetSettings();
        // Enough tracks that the walk is still busy when the player goes,
        // also on a fast machine (a walk reads some ten thousand small
        // files a second), in folders of their own, so that it also goes on
        // to requests it has not started yet; the last folder's tracks are
        // added as files (a list takes no file it already holds, so they
        // are its own).
        for (int f = 0; f <= kFolders; ++f) {
            QVERIFY(QDir().mkpath(folder(f)));
            for (int k = 0; k < (f == kFolders ? kFiles : kTracksPerFolder); ++k) {
                const QString path = QStringLiteral("%1/t%2.wav").arg(folder(f)).arg(k, 4, 10, QLatin1Char('0'));
                QVERIFY(ToneFiles::writeWav(path, 0.05, 440.0, 0.5, 8000, 1));
                if (f == kFolders)
                    m_tracks << path;
            }
        }
    }

    // Each request the loader takes up reads the settings again (the
    // tag-reading switch for every one, the name filters for a folder):
    // the requests still queued at exit are what reaches them.
    void exitDuringAFolderLoad_data()
    {
        QTest::addColumn<bool>("asFolders");
        QTest::newRow("folders") << true;
        QTest::newRow("files") << false;
    }
    void exitDuringAFolderLoad()
    {
        QFETCH(bool, asFolders);
        auto *player = new MediaPlayer;
        PlayListModel *list = player->playListManager()->selectedPlayList();
        QVERIFY(list);
        if (asFolders) {
            for (int f = 0; f < kFolders; ++f)
                list->add(folder(f));
        } else {
            list->add(m_tracks);
        }
        QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0, 30000);
        QVERIFY(list->isLoaderRunning());

        // The lists' owner reports its end before its lists are deleted:
        // held there, the walk goes on over whatever has been destroyed so
        // far.
        connect(player->playListManager(), &QObject::destroyed, this, [] { QThread::msleep(300); },
                Qt::DirectConnection);
        delete player;
        QVERIFY(!MediaPlayer::instance());
        QVERIFY(!PlayListManager::instance());
    }

private:
    static constexpr int kFolders = 250;
    static constexpr int kTracksPerFolder = 20;
    static constexpr int kFiles = 5000;
    QString folder(int n) const { return m_files.filePath(QStringLiteral("walk%1").arg(n)); }

    QStringList m_tracks;

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QScopedPointer<PlaybackTest::Store> m_store;
};

QTEST_GUILESS_MAIN(tst_PlayerTeardown)
#include "tst_playerteardown.moc"
