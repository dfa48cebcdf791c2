// The file loader on generated trees: walk order, hidden files and folders,
// links and a link loop, case-insensitive patterns, files before folders,
// finish() mid-walk and as the worker starts (at random moments, and held at
// the moment that matters), a request made as the worker ends, every item
// stored before it reaches the list, items in flight when their model goes,
// and the track keys it stamps.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSemaphore>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <thread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "../../playback/playbacktestsupport.h"
#include "../../racechecktestmain.h"
#include "deletewatch.h"
#include "fileinfo.h"
#include "playback/sonviuisettings.h"
#include "playback/trackkey.h"
#include "player/fileloader.h"
#include "player/playlistmodel.h"
#include "qmmp.h"
#include "tonefiles.h"
#include "utility/util.h"

namespace {

// Taken by what runs on a loader's ending thread after its last lock, and by
// the test before the loader goes.
std::mutex s_threadEnd;

// A tiny playable file: 50 ms of mono tone at 8 kHz.
bool tone(const QString &path, double seconds = 0.05)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ToneFiles::writeWav(path, seconds, 440.0, 0.5, 8000, 1);
}

QStringList names(const PlayListModel &model)
{
    return model.getTitles(0, model.count());
}

// Makes the settings object anew from the INI file, as a start would.
void reloadSettings(const QStringList &restrict, const QStringList &exclude)
{
    delete SonviUiSettings::instance();
    {
        QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("General/restrict_filters"), restrict);
        ini.setValue(QStringLiteral("General/exclude_filters"), exclude);
    }
    new SonviUiSettings(nullptr);
}

int links(int folderId)
{
    return DbTest::Peek(DbTest::dbPath())
        .value(QStringLiteral("SELECT count(*) FROM folder_music_list WHERE folderid = ?"), {folderId})
        .toInt();
}

// Songs stored without a link to any list, and links to no song: what a
// track stored by halves leaves.
int halfStored()
{
    DbTest::Peek peek(DbTest::dbPath());
    return peek.value(QStringLiteral("SELECT count(*) FROM local_music_list m WHERE NOT EXISTS "
                                     "(SELECT 1 FROM folder_music_list f WHERE f.musickey = m.musickey)"))
               .toInt()
        + peek.value(QStringLiteral("SELECT count(*) FROM folder_music_list f WHERE NOT EXISTS "
                                    "(SELECT 1 FROM local_music_list m WHERE m.musickey = f.musickey)"))
              .toInt();
}

// Collects what a loader emits, in the test's thread, in emission order.
class Collector : public QObject
{
public:
    explicit Collector(FileLoader *loader)
    {
        // The batch is taken by value: the copy takes a reference of its own
        // on the loader's list, and that count is what shows the race
        // checker the loader's writes before these reads (Qt hands a queued
        // argument over under a lock of its own, which it cannot see).
        connect(loader, &FileLoader::newPlayListItems, this,
                [this](QList<PlayListItem *> batch) { items << batch; }, Qt::QueuedConnection);
    }
    ~Collector() override { qDeleteAll(items); }
    QList<PlayListItem *> items;
};

// Holds the loader's first batch where it is handed over, on the storing
// thread, until release() or, with releaseOnStop, until a stop is marked:
// however fast the walk is, a stop then lands in its middle.
class FirstBatchHold
{
public:
    FirstBatchHold(FileLoader *loader, QObject *context, bool armed, bool releaseOnStop)
        : m_loader(loader)
        , m_armed(armed)
    {
        if (releaseOnStop) {
            loader->setSeamForTest([this](FileLoader::SeamPoint point) {
                if (point == FileLoader::SeamPoint::StopMarked)
                    m_proceed.release();
            });
        }
        m_connection = QObject::connect(loader, &FileLoader::newPlayListItems, context, [this](const QList<PlayListItem *> &) {
            if (m_armed.exchange(false)) {
                m_reached.release();
                m_proceed.acquire();
            }
        }, Qt::DirectConnection);
    }
    // Gone before the loader's owner when both are locals of a test: the
    // stop that the owner's end marks must not reach it.
    ~FirstBatchHold()
    {
        QObject::disconnect(m_connection);
        m_loader->setSeamForTest({});
    }
    bool reached(int ms) { return m_reached.tryAcquire(1, ms); }
    void release() { m_proceed.release(); }

private:
    FileLoader *m_loader;
    QMetaObject::Connection m_connection;
    QSemaphore m_reached;
    QSemaphore m_proceed;
    std::atomic<bool> m_armed;
};

} // namespace

class tst_FileLoader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }

    void init()
    {
        m_store.reset(new PlaybackTest::Store);
        QVERIFY(m_store->isOpen());
        PlaybackTest::resetSettings();
        reloadSettings({}, {QStringLiteral("*.cue")});
        m_tree.reset(new QTemporaryDir);
        QVERIFY(m_tree->isValid());
    }

    void cleanup()
    {
        // Permissions given back, so the tree can be removed.
        for (const QString &folder : qAsConst(m_locked))
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        m_locked.clear();
        m_tree.reset();
        m_store.reset();
    }

    void walkOrder()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        const QString outside = m_tree->filePath(QStringLiteral("outside"));
        for (const char *name : {"b.wav", "C.wav", "a.wav", ".hidden.wav", "Live/x.wav", ".secret/h.wav"})
            QVERIFY(tone(root + QLatin1Char('/') + QLatin1String(name)));
        QVERIFY(tone(outside + QStringLiteral("/o.wav")));
        QVERIFY(QFile::link(root + QStringLiteral("/a.wav"), root + QStringLiteral("/link-file.wav")));
        QVERIFY(QFile::link(outside, root + QStringLiteral("/outside-link")));
        QFile text(root + QStringLiteral("/notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        // Neither a link to nothing nor a named pipe (which would block a
        // reader) is read.
        QVERIFY(QFile::link(root + QStringLiteral("/gone.wav"), root + QStringLiteral("/dangling.wav")));
        QVERIFY(QFile::link(root + QStringLiteral("/gone"), root + QStringLiteral("/dangling-folder")));
        QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.wav")).constData(), 0600), 0);

        PlayListModel model(QStringLiteral("value"));
        model.add(root);
        QTRY_COMPARE_WITH_TIMEOUT(model.count(), 6, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoaderRunning(), 30000);
        // Files by character code (a hidden file first, upper case before
        // lower case), the linked file skipped; then the subfolders, the
        // hidden one skipped and the linked one walked.
        QCOMPARE(names(model), QStringList({".hidden", "C", "a", "b", "x", "o"}));
        QCOMPARE(model.item(5)->url(), root + QStringLiteral("/outside-link/o.wav"));
        QCOMPARE(links(1), 6);
    }

    void linkLoopIsWalkedOnce()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        QVERIFY(tone(root + QStringLiteral("/r.wav")));
        QVERIFY(tone(root + QStringLiteral("/sub/s.wav")));
        QVERIFY(QFile::link(root, root + QStringLiteral("/sub/back")));
        QVERIFY(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/sub/again")));

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy finished(&model, &PlayListModel::loaderFinished);
        model.add(root);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !model.isLoaderRunning(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(names(model), QStringList({"r", "s"}));
    }

    // Links that lead back into what is walked, or above it: each track of
    // the chosen folder once, nothing from above it, no endless walk; a link
    // to a folder outside the tree is walked as before.
    void linksBackAndAbove_data()
    {
        QTest::addColumn<QStringList>("links");   // "link path=target", relative to the temporary folder
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("link to itself") << QStringList{"root/self=root"} << QStringList{"r", "s", "x", "y"};
        QTest::newRow("link to its parent") << QStringList{"root/sub/up=root"} << QStringList{"r", "s", "x", "y"};
        QTest::newRow("loop of two links")
            << QStringList{"root/sub/a/to-b=root/sub/b", "root/sub/b/to-a=root/sub/a"} << QStringList{"r", "s", "x", "y"};
        QTest::newRow("link to the folder above the chosen one") << QStringList{"root/up=."} << QStringList{"r", "s", "x", "y"};
        QTest::newRow("deep link to the folder above the chosen one")
            << QStringList{"root/sub/a/top=."} << QStringList{"r", "s", "x", "y"};
        QTest::newRow("link to an outside folder") << QStringList{"root/out=outside"} << QStringList{"o", "r", "s", "x", "y"};
        QTest::newRow("outside folder linking back")
            << QStringList{"root/out=outside", "outside/back=root"} << QStringList{"o", "r", "s", "x", "y"};
        QTest::newRow("outside folder linking above")
            << QStringList{"root/out=outside", "outside/top=."} << QStringList{"o", "r", "s", "x", "y"};
    }
    void linksBackAndAbove()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, expected);
        const QDir top(m_tree->path());
        const QString root = top.filePath(QStringLiteral("root"));
        QVERIFY(tone(top.filePath(QStringLiteral("t.wav"))));
        QVERIFY(tone(top.filePath(QStringLiteral("outside/o.wav"))));
        QVERIFY(tone(root + QStringLiteral("/r.wav")));
        QVERIFY(tone(root + QStringLiteral("/sub/s.wav")));
        QVERIFY(tone(root + QStringLiteral("/sub/a/x.wav")));
        QVERIFY(tone(root + QStringLiteral("/sub/b/y.wav")));
        for (const QString &link : links) {
            const QStringList ends = link.split(QLatin1Char('='));
            QVERIFY2(QFile::link(QDir::cleanPath(top.filePath(ends.at(1))), top.filePath(ends.at(0))), qPrintable(link));
        }

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy finished(&model, &PlayListModel::loaderFinished);
        model.add(root);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !model.isLoaderRunning(), 30000);
        QCoreApplication::processEvents();
        QStringList shown = names(model);
        shown.sort();
        QCOMPARE(shown, expected);
    }

    void patterns_data()
    {
        QTest::addColumn<QStringList>("restrict");
        QTest::addColumn<QStringList>("exclude");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("restrict to flac, any letter case")
            << QStringList({"*.flac"}) << QStringList() << QStringList({"A", "b"});
        QTest::newRow("exclude a folder by name")
            << QStringList() << QStringList({"*/Skip/*"}) << QStringList({"A", "b", "c"});
        QTest::newRow("exclude names any case")
            << QStringList() << QStringList({"*/C.WAV"}) << QStringList({"A", "b", "d"});
        QTest::newRow("a bare file name matches no path")
            << QStringList() << QStringList({"c.wav"}) << QStringList({"A", "b", "c", "d"});
        QTest::newRow("empty exclude list")
            << QStringList() << QStringList() << QStringList({"A", "b", "c", "d"});
    }
    void patterns()
    {
        QFETCH(QStringList, restrict);
        QFETCH(QStringList, exclude);
        QFETCH(QStringList, expected);
        reloadSettings(restrict, exclude);
        const QString root = m_tree->filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root));
        QVERIFY(ToneFiles::writeTone(root + QStringLiteral("/A.FLAC"), QStringLiteral("flac"), 0.1));
        QVERIFY(ToneFiles::writeTone(root + QStringLiteral("/b.flac"), QStringLiteral("flac"), 0.1));
        QVERIFY(tone(root + QStringLiteral("/c.wav")));
        QVERIFY(tone(root + QStringLiteral("/Skip/d.wav")));

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy finished(&model, &PlayListModel::loaderFinished);
        model.add(root);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && !model.isLoaderRunning(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(names(model), expected);

        // The lists apply to folder walks only: a file asked for alone is
        // read whatever its name.
        if (!expected.contains(QStringLiteral("c"))) {
            model.add(root + QStringLiteral("/c.wav"));
            QTRY_COMPARE_WITH_TIMEOUT(model.count(), expected.count() + 1, 30000);
        }
    }

    void filesBeforeFolders()
    {
        const QString folder = m_tree->filePath(QStringLiteral("folder"));
        QVERIFY(tone(folder + QStringLiteral("/inner.wav")));
        QStringList busy;
        for (int i = 0; i < 20; ++i) {
            busy << m_tree->filePath(QStringLiteral("busy%1.wav").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(tone(busy.last()));
        }
        const QString late = m_tree->filePath(QStringLiteral("late.wav"));
        QVERIFY(tone(late));

        FileLoader loader;
        Collector collector(&loader);
        loader.loadFiles(busy);
        loader.loadDirectory(folder);
        loader.loadFile(late);
        QTRY_COMPARE_WITH_TIMEOUT(collector.items.count(), 22, 30000);
        QCOMPARE(collector.items.at(20)->text(), QStringLiteral("late"));
        QCOMPARE(collector.items.at(21)->text(), QStringLiteral("inner"));
        loader.finish();
    }

    void everyItemStoredBeforeItIsAppended()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        for (int i = 0; i < 12; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 2, 10, QLatin1Char('0'))));
        PlayListModel model(QStringLiteral("value"));
        int unstored = 0;
        connect(&model, &PlayListModel::itemAdded, this, [&](PlayListItem *item) {
            if (!m_store->get()->checkIsExistFolderMusic(1, item->url()))
                ++unstored;
        });
        model.add(root);
        QTRY_COMPARE_WITH_TIMEOUT(model.count(), 12, 30000);
        QCOMPARE(unstored, 0);
    }

    void trackRecord()
    {
        const QString path = m_tree->filePath(QStringLiteral("set/Intro.Mix.wav"));
        QVERIFY(tone(path, 1.0));
        ToneFiles::Tags tags;
        tags.title = QStringLiteral("Another Title");
        tags.artist = QStringLiteral("DJ Test");
        QVERIFY(ToneFiles::writeTags(path, tags));
        const qint64 size = QFileInfo(path).size();

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy finished(&model, &PlayListModel::loaderFinished);
        model.add(path);
        QTRY_COMPARE_WITH_TIMEOUT(model.count(), 1, 30000);
        // The worker's end reaches the model after its tracks.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        const PlayListItem *item = model.item(0);
        QCOMPARE(item->text(), QStringLiteral("Intro.Mix"));
        // The other tags stay as the engine read them; the name is always
        // the file's.
        QCOMPARE(item->value(Qmmp::ARTIST), QStringLiteral("DJ Test"));
        QCOMPARE(item->value(PlayListItem::Url), path);
        QCOMPARE(item->url(), path);
        QCOMPARE(item->value(PlayListItem::LocalUrl), path);
        QCOMPARE(item->value(PlayListItem::LocalFolder), QFileInfo(path).path());
        QCOMPARE(item->playTime(), QStringLiteral("00:01"));
        QCOMPARE(item->value(PlayListItem::FileSize), Util::formatByteSize(double(size)));
        QCOMPARE(item->value(PlayListItem::FileLength), QString::number(size));
        QCOMPARE(item->value(PlayListItem::UploadHy), QStringLiteral("System"));
        QCOMPARE(item->value(PlayListItem::Status), QStringLiteral("saved"));
        QCOMPARE(item->value(PlayListItem::MusicType), QStringLiteral("1"));
        const QString key = item->value(PlayListItem::MusicKey);
        QVERIFY(QRegularExpression(QStringLiteral("^%1\\d{4,9}$").arg(QDate::currentDate().toString("yyyyMMdd")))
                    .match(key).hasMatch());
        QCOMPARE(item->value(PlayListItem::Id), key);
        QCOMPARE(item->value(PlayListItem::MusicId), key);

        // A path the shown list holds already is not loaded again.
        model.add(path);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoaderRunning(), 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model.count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    // What the member is told of a load: tracks added, files unreadable,
    // files of other types and files the list held already, one report per
    // request however many files it names.
    void reportsWhatALoadCameTo_data()
    {
        QTest::addColumn<QStringList>("request");   // relative paths; "" names the tree
        QTest::addColumn<QStringList>("listedFirst");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("unsupported");
        QTest::addColumn<int>("alreadyListed");
        // The tree: a.wav, sub/c.wav, broken.wav (noise), empty.flac,
        // notes.txt, cover.jpg, .hidden.txt, sheet.cue (excluded).
        QTest::newRow("folder walk") << QStringList{QString()} << QStringList() << 2 << 2 << 2 << 0;
        QTest::newRow("files one by one")
            << QStringList{"a.wav", "broken.wav", "notes.txt", "missing.wav", "sheet.cue"} << QStringList() << 1 << 2
            << 2 << 0;
        QTest::newRow("some listed already")
            << QStringList{"a.wav", "sub/c.wav", "broken.wav"} << QStringList{"a.wav"} << 1 << 1 << 0 << 1;
        QTest::newRow("all listed already")
            << QStringList{"a.wav", "sub/c.wav"} << QStringList{"a.wav", "sub/c.wav"} << 0 << 0 << 0 << 2;
        QTest::newRow("empty folder") << QStringList{"void"} << QStringList() << 0 << 0 << 0 << 0;
    }

    void reportsWhatALoadCameTo()
    {
        QFETCH(QStringList, request);
        QFETCH(QStringList, listedFirst);
        const QString root = m_tree->filePath(QStringLiteral("tree"));
        QVERIFY(tone(root + QStringLiteral("/a.wav")));
        QVERIFY(tone(root + QStringLiteral("/sub/c.wav")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/void")));
        const QList<QPair<QString, QByteArray>> others{
            {QStringLiteral("broken.wav"), QByteArray(4096, '\x5a')},
            {QStringLiteral("empty.flac"), QByteArray()},
            {QStringLiteral("notes.txt"), QByteArray("notes")},
            {QStringLiteral("cover.jpg"), QByteArray("jpeg")},
            {QStringLiteral(".hidden.txt"), QByteArray("folder settings")},
            {QStringLiteral("sheet.cue"), QByteArray("FILE \"a.wav\" WAVE")},
        };
        for (const auto &other : others) {
            QFile file(root + QLatin1Char('/') + other.first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other.second);
        }
        auto paths = [&root](const QStringList &relative) {
            QStringList full;
            for (const QString &path : relative)
                full << (path.isEmpty() ? root : root + QLatin1Char('/') + path);
            return full;
        };

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        if (!listedFirst.isEmpty()) {
            model.add(paths(listedFirst));
            QVERIFY(reports.wait(10000));
            QCOMPARE(reports.takeFirst().at(0).value<LoadReport>().added, listedFirst.size());
        }
        model.add(paths(request));
        QVERIFY(reports.count() > 0 || reports.wait(10000));
        const LoadReport report = reports.first().at(0).value<LoadReport>();
        QTEST(report.added, "added");
        QTEST(report.unreadable, "unreadable");
        QTEST(report.unsupported, "unsupported");
        QTEST(report.alreadyListed, "alreadyListed");
        QVERIFY(!report.stopped);
        // The report comes after the tracks it counts, and is the only one.
        QCOMPARE(model.count(), listedFirst.size() + report.added);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoaderRunning(), 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(reports.count(), 1);
    }

    // Names the system's encoding cannot decode (GBK bytes on a UTF-8
    // system) cannot be read: the walk tells of each such file of a playable
    // type and each such folder, and reads the rest of the folder.
    void undecodableNamesAreReported()
    {
        const QString root = m_tree->filePath(QStringLiteral("tree"));
        QVERIFY(tone(root + QStringLiteral("/a.wav")));
        QVERIFY(tone(root + QStringLiteral("/sub/c.wav")));
        const QByteArray native = QFile::encodeName(root) + '/';
        // "七里香.wav", "东风破" (a folder with a track) and "歌词.txt" in GBK.
        const QByteArray song = QByteArray::fromHex("c6dfc0efcfe3") + ".wav";
        const QByteArray folder = QByteArray::fromHex("b6abb7e7c6c6");
        const QByteArray lyrics = QByteArray::fromHex("b8e8b4ca") + ".txt";
        QVERIFY(QFile::encodeName(QFile::decodeName(song)) != song);
        QVERIFY(QFile::copy(root + QStringLiteral("/a.wav"), QFile::decodeName(native) + QStringLiteral("plain.wav")));
        QCOMPARE(::rename((native + "plain.wav").constData(), (native + song).constData()), 0);
        QCOMPARE(::mkdir((native + folder).constData(), 0700), 0);
        QCOMPARE(::rename((native + "sub/c.wav").constData(), (native + folder + "/c.wav").constData()), 0);
        QVERIFY(tone(root + QStringLiteral("/sub/d.wav")));
        FILE *text = ::fopen((native + lyrics).constData(), "w");
        QVERIFY(text);
        ::fclose(text);

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        model.add(QStringList{root});
        QVERIFY(reports.wait(10000));
        const LoadReport report = reports.first().at(0).value<LoadReport>();
        QCOMPARE(names(model), QStringList({QStringLiteral("a"), QStringLiteral("d")}));
        QCOMPARE(report.added, 2);
        QCOMPARE(report.unreadable, 2);
        QCOMPARE(report.unsupported, 0);
    }

    // A folder the walk cannot list is told of, not taken for an empty one:
    // no permission, a link to a folder that is gone or that loops. What the
    // walk leaves alone on purpose is not: an empty folder, a hidden one, a
    // link back to a folder it walks anyway, a broken link to a file (links
    // to files are not read), a folder the exclude list leaves out.
    void unreadableFoldersAreReported_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("needsPermissions");   // root reads any folder
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("unreadableFolders");
        // Beside a.wav of the chosen folder, always read:
        QTest::newRow("subfolder without permission") << "locked" << true << 1 << 1;
        QTest::newRow("subfolder listed but not entered") << "listed only" << true << 1 << 1;
        QTest::newRow("chosen folder without permission") << "chosen locked" << true << 0 << 1;
        QTest::newRow("link to a folder that is gone") << "gone drive" << false << 1 << 1;
        QTest::newRow("link to itself") << "self link" << false << 1 << 1;
        QTest::newRow("readable empty subfolder") << "empty" << false << 1 << 0;
        QTest::newRow("hidden subfolder without permission") << "hidden locked" << false << 1 << 0;
        QTest::newRow("link back to the chosen folder") << "back link" << false << 2 << 0;
        QTest::newRow("links to files that are gone") << "gone files" << false << 1 << 0;
        QTest::newRow("excluded link to a folder that is gone") << "excluded" << false << 1 << 0;
    }

    void unreadableFoldersAreReported()
    {
        QFETCH(QString, layout);
        QFETCH(bool, needsPermissions);
        if (needsPermissions && ::geteuid() == 0)
            QSKIP("root reads a folder whatever its permissions");
        const QString root = m_tree->filePath(QStringLiteral("tree"));
        const QString sub = root + QStringLiteral("/sub");
        QVERIFY(tone(root + QStringLiteral("/a.wav")));
        auto lock = [this](const QString &folder, mode_t mode) {
            m_locked << folder;
            return ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
        };
        if (layout == QLatin1String("locked") || layout == QLatin1String("listed only")) {
            QVERIFY(tone(sub + QStringLiteral("/s.wav")));
            QVERIFY(QDir().mkpath(sub + QStringLiteral("/inner")));
            QVERIFY(lock(sub, layout == QLatin1String("locked") ? 0 : 0400));
        } else if (layout == QLatin1String("chosen locked")) {
            QVERIFY(tone(sub + QStringLiteral("/s.wav")));
            QVERIFY(lock(root, 0));
        } else if (layout == QLatin1String("gone drive")) {
            QVERIFY(QFile::link(m_tree->filePath(QStringLiteral("unmounted/Music")), root + QStringLiteral("/U盘")));
        } else if (layout == QLatin1String("self link")) {
            QVERIFY(QFile::link(root + QStringLiteral("/loop"), root + QStringLiteral("/loop")));
        } else if (layout == QLatin1String("empty")) {
            QVERIFY(QDir().mkpath(sub));
        } else if (layout == QLatin1String("hidden locked")) {
            QVERIFY(tone(root + QStringLiteral("/.private/p.wav")));
            QVERIFY(lock(root + QStringLiteral("/.private"), 0));
        } else if (layout == QLatin1String("back link")) {
            QVERIFY(tone(sub + QStringLiteral("/s.wav")));
            QVERIFY(QFile::link(root, sub + QStringLiteral("/up")));
        } else if (layout == QLatin1String("gone files")) {
            for (const char *name : {"old.wav", "cover.jpg", "notes"}) {
                const QString target = m_tree->filePath(QStringLiteral("gone-") + QLatin1String(name));
                QVERIFY(QFile::link(name == QByteArray("notes") ? target + QStringLiteral(".txt") : target,
                                    root + QLatin1Char('/') + QLatin1String(name)));
            }
        } else if (layout == QLatin1String("excluded")) {
            reloadSettings({}, {QStringLiteral("*.cue"), QStringLiteral("*/Skip/*")});
            QVERIFY(QFile::link(m_tree->filePath(QStringLiteral("unmounted")), root + QStringLiteral("/Skip")));
        }

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        model.add(QStringList{root});
        QVERIFY(reports.wait(10000));
        const LoadReport report = reports.first().at(0).value<LoadReport>();
        QTEST(report.added, "added");
        QTEST(report.unreadableFolders, "unreadableFolders");
        QCOMPARE(report.unreadable, 0);
        QCOMPARE(report.unsupported, 0);
        QCOMPARE(model.count(), report.added);
    }

    void sameFolderTwice()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        for (const char *name : {"p.wav", "q.wav", "r.wav"})
            QVERIFY(tone(root + QLatin1Char('/') + QLatin1String(name)));
        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        model.add(QStringList({root, root}));
        QVERIFY(reports.wait(30000));
        const LoadReport report = reports.first().at(0).value<LoadReport>();
        QCOMPARE(report.added, 3);
        QCOMPARE(report.alreadyListed, 3);
        QCOMPARE(names(model), QStringList({"p", "q", "r"}));
        QCOMPARE(links(1), 3);
        QCOMPARE(DbTest::Peek(DbTest::dbPath()).count(QStringLiteral("local_music_list")), 3);
    }

    // A folder added again, for the files new in it, brings only those, in
    // walk order: a track the list holds already is told of rather than
    // shown a second time under a key the store never kept. Without a store
    // to ask, every track comes in.
    void folderAddedAgain_data()
    {
        QTest::addColumn<QStringList>("listedFirst");   // relative paths; "" names the folder
        QTest::addColumn<int>("firstList");             // the list they are added to first
        QTest::addColumn<QString>("store");             // "working", "none", "failing"
        QTest::addColumn<QStringList>("expected");      // the list once the folder is in
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("alreadyListed");
        // The folder: a.wav, b.wav, c.wav, d.wav, sub/e.wav.
        const QStringList all{"a", "b", "c", "d", "e"};
        QTest::newRow("same folder twice") << QStringList{""} << 1 << "working" << all << 0 << 5;
        QTest::newRow("two new beside three listed")
            << QStringList{"a.wav", "c.wav", "sub/e.wav"} << 1 << "working" << QStringList{"a", "c", "e", "b", "d"} << 2
            << 3;
        QTest::newRow("a single file, then its folder")
            << QStringList{"b.wav"} << 1 << "working" << QStringList{"b", "a", "c", "d", "e"} << 4 << 1;
        // Stored as songs already, under the keys they were given then.
        QTest::newRow("two listed in another list") << QStringList{"a.wav", "c.wav"} << 2 << "working" << all << 5 << 0;
        QTest::newRow("no store to ask") << QStringList{""} << 1 << "none" << all + all << 5 << 0;
        QTest::newRow("store failing")
            << QStringList{"a.wav", "c.wav"} << 1 << "failing" << QStringList{"a", "c", "a", "b", "c", "d", "e"} << 5
            << 0;
    }

    void folderAddedAgain()
    {
        QFETCH(QStringList, listedFirst);
        QFETCH(int, firstList);
        QFETCH(QString, store);
        QFETCH(QStringList, expected);
        const QString root = m_tree->filePath(QStringLiteral("music"));
        for (const char *name : {"a.wav", "b.wav", "c.wav", "d.wav", "sub/e.wav"})
            QVERIFY(tone(root + QLatin1Char('/') + QLatin1String(name)));
        QStringList first;
        for (const QString &path : listedFirst)
            first << (path.isEmpty() ? root : root + QLatin1Char('/') + path);

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        GlobalVariables::g_CurrentFolderID = firstList;
        model.add(first);
        QVERIFY(reports.wait(30000));
        // The loader's threads read the store's pointer, which this test
        // changes: waiting for them through the loader orders those reads
        // before the change where the race checker sees it (it does not see
        // Qt's own joins).
        auto *loader = model.findChild<FileLoader *>();
        QVERIFY(loader);
        loader->finish();
        QCOMPARE(model.count(), listedFirst.first().isEmpty() ? 5 : listedFirst.size());
        reports.clear();
        GlobalVariables::g_CurrentFolderID = 1;
        // The folder goes to list 1 as it shows, empty so far.
        if (firstList != 1)
            model.clear();

        DatabaseManager *const working = GlobalVariables::g_databaseManager;
        if (store == QLatin1String("none"))
            GlobalVariables::g_databaseManager = nullptr;
        else if (store == QLatin1String("failing"))
            QVERIFY(DbTest::Peek(DbTest::dbPath()).exec(QStringLiteral("DROP TABLE folder_music_list")));
        model.add(root);
        const bool reported = reports.wait(30000);
        loader->finish();
        GlobalVariables::g_databaseManager = working;
        QVERIFY(reported);
        const LoadReport report = reports.first().at(0).value<LoadReport>();
        QTEST(report.added, "added");
        QTEST(report.alreadyListed, "alreadyListed");
        QCOMPARE(names(model), expected);
        if (store != QLatin1String("working"))
            return;
        // What the list shows is what the store reads back at the next
        // start: the same tracks, under the keys it kept.
        const QList<PlayListItem *> stored = m_store->get()->getFolderMusicList(1);
        QStringList storedKeys;
        for (const PlayListItem *item : stored)
            storedKeys << item->value(PlayListItem::MusicKey);
        qDeleteAll(stored);
        QStringList shownKeys;
        for (int row = 0; row < model.count(); ++row)
            shownKeys << model.item(row)->value(PlayListItem::MusicKey);
        QCOMPARE(shownKeys, storedKeys);
    }

    // A walk stores its tracks in the list that was current when it was
    // asked for, even when another list becomes current meanwhile.
    void walkKeepsItsList()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        for (int i = 0; i < 30; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 2, 10, QLatin1Char('0'))));
        PlayListModel model(QStringLiteral("value"));
        GlobalVariables::g_CurrentFolderID = 1;
        model.add(root);
        GlobalVariables::g_CurrentFolderID = 2;
        QTRY_COMPARE_WITH_TIMEOUT(model.count(), 30, 30000);
        QCOMPARE(links(1), 30);
        QCOMPARE(links(2), 0);
    }

    // Stopped as its first tracks arrive, a walk ends after the file it is
    // reading: every track delivered is stored, whole, and nothing after
    // the stop is.
    void finishMidWalk()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        const int files = 400;
        QStringList expected;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
            expected << name;
            QVERIFY(tone(root + QLatin1Char('/') + name + QStringLiteral(".wav")));
        }
        QVERIFY(tone(root + QStringLiteral("/zsub/late.wav")));

        FileLoader loader;
        Collector collector(&loader);
        // The first batch is held where it is handed over, so the walk can
        // read no more than the batches that may wait beside it (far fewer
        // than the folder holds) before the stop; however fast the walk
        // is, the stop lands in its middle.
        FirstBatchHold hold(&loader, this, true, false);
        loader.loadDirectory(root);
        QVERIFY(hold.reached(10000));
        // finish() marks the stop at once and then waits for the worker; the
        // held batch goes on a moment later.
        std::thread release([&hold] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            hold.release();
        });
        loader.finish();
        release.join();
        QVERIFY(!loader.isRunning());
        // What was read before the stop was stored, and reaches the
        // receiver afterwards; nothing after it.
        const int stored = links(1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(collector.items.count(), stored);
        QVERIFY2(stored < files, qPrintable(QString::number(stored)));
        QCOMPARE(DbTest::Peek(DbTest::dbPath()).count(QStringLiteral("local_music_list")), stored);
        QCOMPARE(halfStored(), 0);
        QStringList got;
        for (const PlayListItem *item : qAsConst(collector.items))
            got << item->text();
        QCOMPARE(got, expected.mid(0, got.count()));
    }

    // A list emptied while its folder is read stays empty: the tracks the
    // loader handed over before its stop were waiting in the event queue
    // and must not arrive in the emptied list afterwards.
    void clearMidWalk()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        for (int i = 0; i < 200; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 3, 10, QLatin1Char('0'))));

        PlayListModel model(QStringLiteral("value"));
        auto *loader = model.findChild<FileLoader *>();
        QVERIFY(loader);
        // The first batch is held where it is handed over until the stop is
        // marked: the walk is then still in its middle.
        FirstBatchHold hold(loader, this, true, true);
        model.add(root);
        QVERIFY(hold.reached(30000));
        QSignalSpy finished(&model, &PlayListModel::loaderFinished);
        model.clear();
        QVERIFY(!model.isLoaderRunning());
        QCOMPARE(model.count(), 0);
        // Whatever was still queued for the model has been taken by now.
        QVERIFY(finished.count() > 0 || finished.wait(30000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model.count(), 0);
        QVERIFY(!model.currentItem());
    }

    // A load is stopped only when its list is emptied or deleted: it tells
    // no "added" of tracks that leave with the list, also when it had ended
    // and its report was still on its way. A load left alone tells.
    void stopTellsNoReport_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("mid-walk") << QStringLiteral("mid-walk");
        QTest::newRow("after its end, the report queued") << QStringLiteral("after end");
        QTest::newRow("never") << QString();
    }

    void stopTellsNoReport()
    {
        QFETCH(QString, stop);
        const QString root = m_tree->filePath(QStringLiteral("root"));
        const int files = 60;
        for (int i = 0; i < files; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 3, 10, QLatin1Char('0'))));

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        auto *loader = model.findChild<FileLoader *>();
        QVERIFY(loader);
        FirstBatchHold hold(loader, this, stop == QLatin1String("mid-walk"), true);
        model.add(root);
        if (stop == QLatin1String("mid-walk")) {
            QVERIFY(hold.reached(30000));
        } else {
            // The worker ends without this thread taking its report: the
            // report waits in the event queue.
            QVERIFY(loader->isRunning() || loader->isFinished());
            QVERIFY(loader->wait(30000));
            QVERIFY(model.isLoading());
        }
        if (!stop.isEmpty())
            model.stopLoading();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 30000);
        QCoreApplication::sendPostedEvents();
        if (stop.isEmpty()) {
            QCOMPARE(reports.count(), 1);
            QCOMPARE(reports.first().at(0).value<LoadReport>().added, files);
        } else {
            QCOMPARE(reports.count(), 0);
        }
    }

    // A stop made as the worker starts holds: the walk ends after the file
    // being read, never running to its end. The moment of the stop moves
    // across the worker's start from one round to the next.
    void finishAsWorkerStarts()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        // Enough files that a whole walk lasts far longer than this thread
        // may be kept off a core on a busy machine between its start and
        // its stop: only a stop that does not hold lets the walk finish.
        const int files = 1000;
        for (int i = 0; i < files; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 4, 10, QLatin1Char('0'))));
        FileLoader loader;
        std::atomic<int> emitted{0};
        connect(&loader, &FileLoader::newPlayListItems, this, [&emitted](const QList<PlayListItem *> &batch) {
            emitted += batch.size();
            qDeleteAll(batch);
        }, Qt::DirectConnection);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pause(0, 120000);   // ns
        int longest = 0;
        for (int round = 0; round < 2000; ++round) {
            emitted = 0;
            loader.loadDirectory(root);
            QElapsedTimer spin;
            spin.start();
            const qint64 until = pause(random);
            while (spin.nsecsElapsed() < until) {
            }
            loader.finish();
            longest = qMax(longest, emitted.load());
            QVERIFY2(emitted < files, qPrintable(QStringLiteral("round %1: the whole walk ran after the stop").arg(round)));
        }
        qInfo("most tracks delivered after a stop: %d", longest);
    }

    // The same race held still: the worker is kept at its start until
    // finish() has marked the stop, and finish() then waits, before its own
    // wait for the worker, until the worker has delivered tracks or ended.
    // A worker that starts after a stop was marked must not walk anything:
    // the stop is lost only if the worker's start can undo it.
    void finishMarkedBeforeWorkerLooks()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        const int files = 100;
        for (int i = 0; i < files; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 3, 10, QLatin1Char('0'))));
        QSemaphore stopMarked;
        QSemaphore workerMoved;
        std::atomic<int> started{0};
        std::atomic<int> marked{0};
        std::atomic<int> emitted{0};
        FileLoader loader;
        // Only the first start and the first stop are held (the destructor
        // stops again).
        loader.setSeamForTest([&](FileLoader::SeamPoint point) {
            if (point == FileLoader::SeamPoint::WorkerStarting) {
                if (++started == 1)
                    stopMarked.tryAcquire(1, 10000);
            } else if (++marked == 1) {
                stopMarked.release();
                workerMoved.tryAcquire(1, 10000);
            }
        });
        connect(&loader, &FileLoader::newPlayListItems, &loader, [&](const QList<PlayListItem *> &batch) {
            emitted += batch.size();
            qDeleteAll(batch);
            workerMoved.release();
        }, Qt::DirectConnection);
        connect(&loader, &QThread::finished, &loader, [&workerMoved] {
            // On the ending thread, after the loader's last lock: s_threadEnd
            // shows the race checker that this comes before the test ends
            // (QThread::wait() orders it through Qt's own lock).
            std::lock_guard<std::mutex> ending(s_threadEnd);
            workerMoved.release();
        }, Qt::DirectConnection);
        loader.loadDirectory(root);
        loader.finish();
        QCOMPARE(started.load(), 1);
        QCOMPARE(marked.load(), 1);
        QVERIFY(!loader.isRunning());
        QCOMPARE(emitted.load(), 0);
        QCOMPARE(DbTest::Peek(DbTest::dbPath()).count(QStringLiteral("local_music_list")), 0);
        std::lock_guard<std::mutex> ended(s_threadEnd);
    }

    // Tracks emitted for a model that is destroyed before it took them in
    // are freed with it, not lost on the way.
    void itemsInFlightFreedWithTheirModel()
    {
        const QString root = m_tree->filePath(QStringLiteral("root"));
        const int files = 300;
        for (int i = 0; i < files; ++i)
            QVERIFY(tone(root + QStringLiteral("/t%1.wav").arg(i, 3, 10, QLatin1Char('0'))));
        GlobalVariables::g_CurrentFolderID = 2;
        // Every item the loader hands over, as it hands it over (on the
        // worker's thread).
        std::mutex lock;
        QList<const void *> handed;
        {
            PlayListModel model(QStringLiteral("value"));
            auto *loader = model.findChild<FileLoader *>();
            QVERIFY(loader);
            connect(loader, &FileLoader::newPlayListItems, loader, [&](const QList<PlayListItem *> &items) {
                std::lock_guard<std::mutex> guard(lock);
                for (const PlayListItem *item : items)
                    handed << item;
            }, Qt::DirectConnection);
            model.add(root);
            // No event is processed: every track waits in the queue to the
            // model when it goes.
            QElapsedTimer waited;
            waited.start();
            while (model.isLoaderRunning() && waited.elapsed() < 20000)
                QThread::msleep(5);
            QCOMPARE(model.count(), 0);
            // Deletes are remembered from here on, the walk being over.
            DeleteWatch::arm();
        }
        QCoreApplication::processEvents();
        DeleteWatch::disarm();
        QCOMPARE(links(2), files);
        QCOMPARE(handed.size(), files);
        int kept = 0;
        for (const void *item : qAsConst(handed))
            kept += DeleteWatch::wasDeleted(item) ? 0 : 1;
        QCOMPARE(kept, 0);
    }

    // A request made just as the worker finds its queues empty must still
    // be served, not wait for the next request.
    void requestAsWorkerEnds()
    {
        const int requests = 200;
        // A file of its own for each request: a track the list holds already
        // would not be delivered again.
        QStringList paths;
        for (int i = 0; i < requests; ++i) {
            paths << m_tree->filePath(QStringLiteral("one%1.wav").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(tone(paths.last()));
        }
        FileLoader loader;
        Collector collector(&loader);
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pause(0, 150);
        // Each request follows the delivery of the previous item, when the
        // worker is about to find its queues empty and end; the pause moves
        // the request across that moment.
        for (int i = 0; i < requests; ++i) {
            loader.loadFile(paths.at(i));
            QElapsedTimer waited;
            waited.start();
            while (collector.items.count() <= i && waited.elapsed() < 2000)
                QCoreApplication::processEvents();
            QThread::usleep(pause(random));
        }
        QTRY_COMPARE_WITH_TIMEOUT(collector.items.count(), requests, 30000);
        loader.finish();
    }

    void trackKeys()
    {
        const QDate day(2026, 12, 13);
        QCOMPARE(TrackKey::format(QDateTime(day, QTime(9, 5, 7, 45))), QStringLiteral("2026121395745"));
        QCOMPARE(TrackKey::format(QDateTime(day, QTime(23, 59, 59, 999))), QStringLiteral("20261213235959999"));

        // 1:12:34.005 and 11:02:03.045 give the same digits: the second
        // reading is refused and the clock read again.
        const QDate far(2031, 5, 6);
        QList<QDateTime> readings = {QDateTime(far, QTime(1, 12, 34, 5)), QDateTime(far, QTime(11, 2, 3, 45)),
                                     QDateTime(far, QTime(11, 2, 3, 46))};
        auto clock = [&readings] { return readings.isEmpty() ? QDateTime() : readings.takeFirst(); };
        QCOMPARE(TrackKey::next(clock), QStringLiteral("20310506112345"));
        QCOMPARE(TrackKey::next(clock), QStringLiteral("20310506112346"));

        // Many keys within a few milliseconds, from two threads at once.
        QSet<QString> keys;
        QStringList fromThread;
        // A standard thread: its join orders the list for the checkers.
        std::thread other([&fromThread] {
            for (int i = 0; i < 150; ++i)
                fromThread << TrackKey::next();
        });
        for (int i = 0; i < 150; ++i)
            keys << TrackKey::next();
        other.join();
        for (const QString &key : qAsConst(fromThread))
            keys << key;
        QCOMPARE(keys.count(), 300);
    }

    // A batch's keys come from one reading: the milliseconds that follow
    // it, over midnight into the next day, past a key already taken, and
    // the next batch goes on after the last of them.
    void trackKeysInBatches()
    {
        const QDate day(2032, 12, 31);
        TrackKey::reserve({QStringLiteral("203301010001")});
        int readings = 0;
        auto clock = [&readings, &day] {
            ++readings;
            return QDateTime(day, QTime(23, 59, 59, 998));
        };
        QCOMPARE(TrackKey::next(4, clock),
                 (QStringList{QStringLiteral("20321231235959998"), QStringLiteral("20321231235959999"),
                              QStringLiteral("203301010000"), QStringLiteral("203301010002")}));
        QCOMPARE(readings, 1);
        QCOMPARE(TrackKey::next(2, clock), (QStringList{QStringLiteral("203301010003"), QStringLiteral("203301010004")}));
        QCOMPARE(TrackKey::next(1, clock), QStringList{QStringLiteral("203301010005")});
        QCOMPARE(TrackKey::next(0, clock), QStringList());
    }

    // While the store is still reading its keys, a key is handed out only
    // once they are in: the one the store holds is skipped, whichever
    // thread asked first.
    void trackKeyWaitsForTheStoredKeys()
    {
        const QDateTime moment(QDate(2034, 2, 3), QTime(4, 5, 6, 7));
        const QString stored = TrackKey::format(moment);
        TrackKey::beginReservation();
        std::promise<QString> asked;
        std::future<QString> key = asked.get_future();
        std::thread loader([&asked, moment] { asked.set_value(TrackKey::next([moment] { return moment; })); });
        // Held while the reservation is open (a failure here would be a key
        // handed out before the store's keys were in).
        QCOMPARE(key.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        TrackKey::reserve({stored});
        TrackKey::endReservation();
        loader.join();
        const QString given = key.get();
        QVERIFY(!given.isEmpty());
        QVERIFY2(given != stored, qPrintable(given));
        QCOMPARE(given, TrackKey::format(moment.addMSecs(1)));
    }

private:
    QTemporaryDir m_home;
    QScopedPointer<PlaybackTest::Store> m_store;
    QScopedPointer<QTemporaryDir> m_tree;
    QStringList m_locked;   // folders whose permissions a test took away
};

SONVI_RACE_CHECKED_GUILESS_MAIN(tst_FileLoader)
#include "tst_fileloader.moc"
