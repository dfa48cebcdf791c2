// The player going away while a list is still reading a folder: the lists'
// loaders are stopped and joined before anything they read is destroyed.
// The fault this guards against is a read of freed memory on the loader's
// thread, which AddressSanitizer or valgrind report; without them the test
// only shows that the teardown ends.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "../playbacktestsupport.h"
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
        // files a second).
        QVERIFY(QDir().mkpath(folder()));
        for (int k = 0; k < 5000; ++k) {
            const QString path = QStringLiteral("%1/t%2.wav").arg(folder()).arg(k, 4, 10, QLatin1Char('0'));
            QVERIFY(ToneFiles::writeWav(path, 0.05, 440.0, 0.5, 8000, 1));
        }
    }

    void exitDuringAFolderLoad()
    {
        auto *player = new MediaPlayer;
        PlayListModel *list = player->playListManager()->selectedPlayList();
        QVERIFY(list);
        list->add(folder());
        QTRY_VERIFY(list->count() > 0);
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
    QString folder() const { return m_files.filePath(QStringLiteral("walk")); }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QScopedPointer<PlaybackTest::Store> m_store;
};

QTEST_GUILESS_MAIN(tst_PlayerTeardown)
#include "tst_playerteardown.moc"
