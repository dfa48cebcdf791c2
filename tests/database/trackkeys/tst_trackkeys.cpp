// Track keys stay unique across runs: a run that loads a file at a moment
// whose key an earlier run already stored gets another key, so the new song
// is linked to its list instead of vanishing behind the stored one.
//
// The runs are real processes: this program started again with
// SONVI_TRACKKEY_RUN set opens the store in the data folder it is given,
// stores one loaded track under TrackKey::next() at a fixed moment and
// prints the key.

#include <QProcess>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "database/databasemanager.h"
#include "playback/playlistitem.h"
#include "playback/trackkey.h"

namespace {

const char kRunVariable[] = "SONVI_TRACKKEY_RUN";
const char kMomentVariable[] = "SONVI_TRACKKEY_MOMENT";

// One run of the program: open the store, load one track, store it in list
// 1, print its key. Exit code 0 only when the track was linked.
int storeOneTrack(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(qgetenv(kRunVariable));
    const QDateTime moment = QDateTime::fromString(QString::fromLatin1(qgetenv(kMomentVariable)), Qt::ISODateWithMs);
    DatabaseManager store;
    if (!moment.isValid() || !store.start())
        return 2;
    const QString key = TrackKey::next([moment] { return moment; });
    PlayListItem item;
    item.setValue(PlayListItem::Name, path);
    item.setValue(PlayListItem::MusicId, key);
    item.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item.setValue(PlayListItem::UploadUrl, path);
    item.setValue(PlayListItem::LocalUrl, path);
    item.setValue(PlayListItem::MusicKey, key);
    const bool linked = store.insertFolderMusicList(&item, 1);
    QTextStream(stdout) << key << Qt::endl;
    return linked ? 0 : 1;
}

} // namespace

class tst_TrackKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }
    void init() { DbTest::clearDataFolder(); }

    void keysStayUniqueAcrossRuns_data()
    {
        QTest::addColumn<QString>("firstMoment");
        QTest::addColumn<QString>("secondMoment");
        QTest::newRow("same moment") << "2026-12-13T01:12:34.005" << "2026-12-13T01:12:34.005";
        // 1:12:34.005 and 11:02:03.045 both give 20261213112345.
        QTest::newRow("later moment with the same key text") << "2026-12-13T01:12:34.005" << "2026-12-13T11:02:03.045";
    }
    void keysStayUniqueAcrossRuns()
    {
        QFETCH(QString, firstMoment);
        QFETCH(QString, secondMoment);
        const QString first = runOnce(QStringLiteral("/music/first.mp3"), firstMoment);
        const QString second = runOnce(QStringLiteral("/music/second.mp3"), secondMoment);
        QVERIFY(!first.isEmpty());
        QVERIFY(!second.isEmpty());
        QVERIFY2(first != second, qPrintable(first));

        DatabaseManager store;
        QVERIFY(store.start());
        QList<PlayListItem *> items = store.getFolderMusicList(1);
        QStringList names;
        for (const PlayListItem *item : items)
            names << item->value(PlayListItem::Name);
        qDeleteAll(items);
        QCOMPARE(names, QStringList({QStringLiteral("/music/first.mp3"), QStringLiteral("/music/second.mp3")}));

        // Deleting one song by its key leaves the other.
        QVERIFY(store.deleteFolderMusicList(first, 1));
        QCOMPARE(DbTest::Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT upload_url FROM local_music_list")),
                 QStringList{QStringLiteral("/music/second.mp3")});
    }

private:
    // The key one run of the program stored, or empty when it failed.
    QString runOnce(const QString &path, const QString &moment)
    {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRunVariable), path);
        env.insert(QString::fromLatin1(kMomentVariable), moment);
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit) {
            qWarning() << "run did not finish:" << run.readAllStandardError();
            return QString();
        }
        const QString key = QString::fromLatin1(run.readAllStandardOutput()).trimmed();
        if (run.exitCode() != 0) {
            qWarning() << "run for" << path << "failed with" << run.exitCode() << "key" << key;
            return QString();
        }
        return key;
    }

    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kRunVariable))
        return storeOneTrack(argc, argv);
    QCoreApplication app(argc, argv);
    tst_TrackKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trackkeys.moc"
