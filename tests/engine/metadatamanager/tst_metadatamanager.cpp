// Length and tags of generated files through MetaDataManager, what it refuses,
// and reading from several threads at once as the program's file loader does.

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <mutex>
#include <utility>

#include "fileinfo.h"
#include "metadatamanager.h"
#include "tonefiles.h"

// Writes a folder of small audio files once, reads them back through the shared MetaDataManager
// and compares lengths, tags and refusals with what went in. The tests find the files of
// initTestCase() by name, so a name or duration changed there must be changed in their tables and
// expected values too. Reads go through createPlayList() or readListedFile(), and the two must
// agree. The FileInfo objects in a returned list belong to the test, which frees them with
// qDeleteAll(). The last test repeats such reads from four threads at once.
class tst_MetaDataManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readsLengthAndTags_data();
    void readsLengthAndTags();
    void readsTextsOutsideTheBasicPlane_data();
    void readsTextsOutsideTheBasicPlane();
    void leavesTagsOutWhenAsked();
    void listedFileReadsAsItsPath_data();
    void listedFileReadsAsItsPath();
    void readsWhatTheFileHolds_data();
    void readsWhatTheFileHolds();
    void refusesWhatItCannotPlay_data();
    void refusesWhatItCannotPlay();
    void namesThePlayableTypes();
    void readsTrackerModules();
    void readsFromSeveralThreadsAtOnce();

private:
    QString file(const QString &name) const { return m_home->filePath(name); }
    std::unique_ptr<EngineTestHome> m_home;
};

void tst_MetaDataManager::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    const ToneFiles::Tags tags = ToneFiles::sampleTags();
    // Plain tones last 3.2 s and tagged ones 2.2 s, read as 3 and 2, so a length also tells which
    // of the two files was read. The threaded test depends on that difference.
    for (const QString &kind : {QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("mp3")}) {
        QVERIFY(ToneFiles::writeTone(file("tone." + kind), kind, 3.2));
        QVERIFY(ToneFiles::writeTone(file("tagged." + kind), kind, 2.2));
        QVERIFY(ToneFiles::writeTags(file("tagged." + kind), tags));
    }
    QVERIFY(ToneFiles::writeTone(file("UPPER.MP3"), "mp3", 1.2));
    // The blanks around the title are there to be trimmed by the reader, and the characters above
    // U+FFFF each take two QChars in a QString.
    ToneFiles::Tags wide;
    wide.title = QStringLiteral("  Night \U0001F3A7 夜 \U0001D11E  ");
    wide.artist = QStringLiteral("DJ \U0001F525");
    for (const QString &kind : {QStringLiteral("flac"), QStringLiteral("mp3")}) {
        QVERIFY(ToneFiles::writeTone(file("wide." + kind), kind, 1.2));
        QVERIFY(ToneFiles::writeTags(file("wide." + kind), wide));
    }

    // An MPEG frame starts with an 0xFF byte, and this file has none, so nothing in it can pass
    // for MP3 sound.
    QFile noise(file("noise.mp3"));
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(4096, '\x5a'));
    noise.close();
    QFile text(file("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    text.close();
    QFile::copy(file("tone.wav"), file("tone.mka")); // a type the engine does not offer
    QDir().mkpath(file("folder.mp3"));

    // Files whose names or headers say something else than they hold.
    QVERIFY(ToneFiles::writeTone(file("vorbis.ogg"), "vorbis", 2.2));
    QVERIFY(QFile::copy(file("vorbis.ogg"), file("vorbis named.mp3")));
    // The encoder follows the kind, not the file name, so this is a FLAC file with an Ogg suffix.
    QVERIFY(ToneFiles::writeTone(file("flac named.ogg"), "flac", 2.2));
    QVERIFY(ToneFiles::writeXingMp3(file("xing.mp3"), 20.0));
    QFile whole(file("xing.mp3"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Each cut keeps the front of the file and with it the Xing header, which goes on announcing
    // 20 s although only a quarter or a tenth of the bytes follow.
    for (const auto &cut : {std::make_pair("xing cut to a quarter.mp3", bytes.size() / 4),
                            std::make_pair("xing cut to a tenth.mp3", bytes.size() / 10)}) {
        // Closed at the end of each turn, which writes out its buffer before any test opens the
        // file.
        QFile part(file(cut.first));
        QVERIFY(part.open(QIODevice::WriteOnly));
        QCOMPARE(part.write(bytes.left(cut.second)), qint64(cut.second));
    }
    // 9.52 s and 8.52 s of sound (whole buffers of 1024 samples).
    QVERIFY(ToneFiles::writeVbrMp3(file("vbr.mp3"), 9.5, false));
    // The flag adds the Xing header. The same sound with and without it shows whether the length
    // depends on the header being there.
    QVERIFY(ToneFiles::writeVbrMp3(file("vbr xing.mp3"), 9.5, true));
    QVERIFY(ToneFiles::writeUnevenMp3(file("vbr silence first.mp3"), 8.5));
    QVERIFY(ToneFiles::writeTone(file("cbr.mp3"), "mp3", 9.5));
    QFile vbr(file("vbr.mp3"));
    QVERIFY(vbr.open(QIODevice::ReadOnly));
    const QByteArray vbrBytes = vbr.readAll();
    QFile vbrPart(file("vbr cut to a half.mp3"));
    QVERIFY(vbrPart.open(QIODevice::WriteOnly));
    // vbrPart is closed as this function returns, so its buffered bytes are on disk before the
    // first test runs.
    QCOMPARE(vbrPart.write(vbrBytes.left(vbrBytes.size() / 2)), qint64(vbrBytes.size() / 2));
}

void tst_MetaDataManager::readsLengthAndTags_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("wav") << "wav";
    QTest::newRow("flac") << "flac";
    QTest::newRow("mp3") << "mp3";
}

void tst_MetaDataManager::readsLengthAndTags()
{
    QFETCH(QString, kind);
    // The list of skipped files is optional; null is passed where the test has no use for it.
    QList<FileInfo *> plain = MetaDataManager::instance()->createPlayList(file("tone." + kind), true, nullptr);
    QCOMPARE(plain.size(), 1);
    QCOMPARE(plain.first()->path(), file("tone." + kind));
    QCOMPARE(plain.first()->length(), qint64(3));
    // An untagged file gives an empty title: the file name is not put in its place.
    QCOMPARE(plain.first()->metaData(Qmmp::TITLE), QString());
    qDeleteAll(plain);

    QList<FileInfo *> tagged = MetaDataManager::instance()->createPlayList(file("tagged." + kind), true, nullptr);
    QCOMPARE(tagged.size(), 1);
    const FileInfo *info = tagged.first();
    QCOMPARE(info->length(), qint64(2));
    const QMap<Qmmp::MetaData, QString> meta = info->metaData();
    const auto expected = ToneFiles::expectedMetaData(ToneFiles::sampleTags(), file("tagged." + kind));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(meta.value(it.key()), it.value());
    // contains() is needed here, since metaData.value() would return an empty string for a missing
    // key and for an empty tag alike.
    QVERIFY(!meta.contains(Qmmp::COMPOSER)); // absent tags are absent, not empty
    qDeleteAll(tagged);
}

void tst_MetaDataManager::readsTextsOutsideTheBasicPlane_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("flac (Vorbis comment)") << "flac";
    QTest::newRow("mp3 (ID3v2)") << "mp3";
}

// Characters beyond U+FFFF arrive whole (as surrogate pairs), and the texts
// are trimmed.
void tst_MetaDataManager::readsTextsOutsideTheBasicPlane()
{
    QFETCH(QString, kind);
    QList<FileInfo *> list = MetaDataManager::instance()->createPlayList(file("wide." + kind), true, nullptr);
    QCOMPARE(list.size(), 1);
    // Only the two blanks at either end go; those between the words stay.
    QCOMPARE(list.first()->metaData(Qmmp::TITLE), QStringLiteral("Night \U0001F3A7 夜 \U0001D11E"));
    QCOMPARE(list.first()->metaData(Qmmp::ARTIST), QStringLiteral("DJ \U0001F525"));
    qDeleteAll(list);
}

void tst_MetaDataManager::leavesTagsOutWhenAsked()
{
    // The same file gives its title and artist in readsLengthAndTags(), so the empty texts below
    // come from the false flag. The length is read either way.
    QList<FileInfo *> list = MetaDataManager::instance()->createPlayList(file("tagged.mp3"), false, nullptr);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first()->length(), qint64(2));
    QCOMPARE(list.first()->metaData(Qmmp::TITLE), QString());
    QCOMPARE(list.first()->metaData(Qmmp::ARTIST), QString());
    qDeleteAll(list);

    // A file: URL and an upper-case extension are read too.
    list = MetaDataManager::instance()->createPlayList(QUrl::fromLocalFile(file("UPPER.MP3")).toString(), true, nullptr);
    QCOMPARE(list.size(), 1);
    // The file was asked for as a URL, yet the record carries the plain local path.
    QCOMPARE(list.first()->path(), file("UPPER.MP3"));
    qDeleteAll(list);
}

// Readable and refused files are mixed on purpose: the two ways of reading must agree on an empty
// list as well as on a record.
void tst_MetaDataManager::listedFileReadsAsItsPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wav") << "tone.wav";
    QTest::newRow("tagged flac") << "tagged.flac";
    QTest::newRow("upper-case type") << "UPPER.MP3";
    QTest::newRow("noise named .mp3") << "noise.mp3";
    QTest::newRow("text file") << "notes.txt";
    QTest::newRow("type not offered") << "tone.mka";
    QTest::newRow("missing") << "missing.mp3";
}

// A folder walk hands over the file as it listed it; the record is the one
// its path gives.
void tst_MetaDataManager::listedFileReadsAsItsPath()
{
    QFETCH(QString, name);
    // Both settings are tried, so the tags must match when read and be equally absent when not.
    for (const bool readTags : {true, false}) {
        QList<FileInfo *> byPath = MetaDataManager::instance()->createPlayList(file(name), readTags, nullptr);
        QList<FileInfo *> listed = MetaDataManager::instance()->readListedFile(file(name), readTags);
        // Equal sizes are established first. That is what makes byPath.first() valid below, where
        // only listed is tested for being empty.
        QCOMPARE(listed.size(), byPath.size());
        if (!listed.isEmpty()) {
            QCOMPARE(listed.first()->path(), byPath.first()->path());
            QCOMPARE(listed.first()->length(), byPath.first()->length());
            QCOMPARE(listed.first()->metaData(), byPath.first()->metaData());
        }
        qDeleteAll(byPath);
        qDeleteAll(listed);
    }
}

// The bounds are inclusive whole seconds. Where they are equal the length must be exact; cut files
// get a second of room, because the cut falls in the middle of the stream.
void tst_MetaDataManager::readsWhatTheFileHolds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("shortest");
    QTest::addColumn<qint64>("longest");
    QTest::newRow("Ogg Vorbis named .mp3") << "vorbis named.mp3" << qint64(2) << qint64(2);
    QTest::newRow("FLAC named .ogg") << "flac named.ogg" << qint64(2) << qint64(2);
    QTest::newRow("whole MP3 with a Xing header") << "xing.mp3" << qint64(20) << qint64(20);
    // The header announces 20 s; the bytes hold about 5 s and 2 s.
    QTest::newRow("MP3 cut to a quarter") << "xing cut to a quarter.mp3" << qint64(4) << qint64(5);
    QTest::newRow("MP3 cut to a tenth") << "xing cut to a tenth.mp3" << qint64(1) << qint64(2);
    // Without a length header TagLib times an MP3 by its first frame's
    // bitrate: a tone's first frames are smaller than the rest, silence's
    // far smaller than the noise after it.
    QTest::newRow("VBR MP3 without a length header") << "vbr.mp3" << qint64(9) << qint64(9);
    // Of 8.52 s of sound 8 is expected: lengths are cut down to whole seconds, not rounded to the
    // nearest.
    QTest::newRow("VBR MP3 starting with silence") << "vbr silence first.mp3" << qint64(8) << qint64(8);
    // Half of 9.52 s is about 4.8 s, but a variable bitrate spreads the sound unevenly over the
    // bytes, so 4 and 5 are both accepted.
    QTest::newRow("VBR MP3 without a header cut to a half") << "vbr cut to a half.mp3" << qint64(4) << qint64(5);
    QTest::newRow("VBR MP3 with a Xing header") << "vbr xing.mp3" << qint64(9) << qint64(9);
    // With a constant bitrate the first frame speaks for the whole file; this row guards the
    // simple case beside the variable ones.
    QTest::newRow("CBR MP3 without a length header") << "cbr.mp3" << qint64(9) << qint64(9);
}

// The length is that of the sound the file holds, and the type is the one
// its content has, whatever its suffix and headers claim: the player plays
// these files so.
void tst_MetaDataManager::readsWhatTheFileHolds()
{
    QFETCH(QString, name);
    QFETCH(qint64, shortest);
    QFETCH(qint64, longest);
    QList<FileInfo *> byPath = MetaDataManager::instance()->createPlayList(file(name), true, nullptr);
    QList<FileInfo *> listed = MetaDataManager::instance()->readListedFile(file(name), true);
    QCOMPARE(byPath.size(), 1);
    QCOMPARE(listed.size(), 1);
    // Both records go through the same checks, so neither way of reading may fall back on what the
    // header announces. The path keeps the misleading suffix.
    for (const FileInfo *info : {byPath.first(), listed.first()}) {
        QCOMPARE(info->path(), file(name));
        QVERIFY2(info->length() >= shortest && info->length() <= longest,
                 qPrintable(QString::number(info->length())));
    }
    qDeleteAll(byPath);
    qDeleteAll(listed);
}

void tst_MetaDataManager::refusesWhatItCannotPlay_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << "missing.mp3";
    QTest::newRow("noise named .mp3") << "noise.mp3";
    QTest::newRow("text file") << "notes.txt";
    // The file is a readable WAV under another suffix, so it is refused for its type and not for
    // its content.
    QTest::newRow("type not offered") << "tone.mka";
    // The suffix is an offered one, but the entry is a directory, so the name alone must not be
    // enough.
    QTest::newRow("folder") << "folder.mp3";
    QTest::newRow("empty path") << "";
}

void tst_MetaDataManager::refusesWhatItCannotPlay()
{
    QFETCH(QString, path);
    // An empty path stays empty; file() would turn it into a path in the test folder and test
    // something else.
    const QString full = path.isEmpty() ? QString() : file(path);
    QStringList skipped;
    const QList<FileInfo *> list = MetaDataManager::instance()->createPlayList(full, true, &skipped);
    QVERIFY(list.isEmpty());
    // The refused path is reported once and exactly as it was given, even when it is empty.
    QCOMPARE(skipped, QStringList{full});
    // Leaving the tags out must not let a file through that a full read refuses.
    QVERIFY(MetaDataManager::instance()->createPlayList(full, false, nullptr).isEmpty());
}

void tst_MetaDataManager::namesThePlayableTypes()
{
    const QStringList patterns = MetaDataManager::instance()->nameFilters();
    for (const char *pattern : {"*.mp3", "*.flac", "*.wav", "*.ogg"})
        QVERIFY2(patterns.contains(pattern), pattern);
    QVERIFY(!patterns.contains("*.mka"));
    const QStringList filters = MetaDataManager::instance()->filters();
    QVERIFY(filters.contains("MPEG Files (*.mp3)"));
    // Every pattern appears in exactly one dialog filter.
    for (const QString &pattern : patterns) {
        // A pattern counts only with the space or bracket that ends it in the filter text, so one
        // that merely begins like another is not counted for it.
        int holders = 0;
        for (const QString &filter : filters)
            holders += filter.contains(pattern + ' ') || filter.contains(pattern + ')') ? 1 : 0;
        QCOMPARE(holders, 1);
    }
    // What a folder walk with these patterns finds is what the engine reads.
    const QStringList found = QDir(m_home->path()).entryList(patterns, QDir::Files);
    QVERIFY(found.contains("tone.flac"));
    // QDir matches name filters without regard to case unless told otherwise, so *.mp3 finds this
    // file too.
    QVERIFY(found.contains("UPPER.MP3"));
    QVERIFY(!found.contains("tone.mka"));
}

void tst_MetaDataManager::readsTrackerModules()
{
    // Modules have no sample rate and no length in TagLib; a header that
    // TagLib takes is what tells a module from noise named like one.
    QVERIFY(ToneFiles::writeModule(file("beat.mod")));
    QFile noise(file("noise.mod"));
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(4096, '\x5a'));
    noise.close();
    // A copy with unchanged content: only the suffix now claims the other module type.
    QVERIFY(QFile::copy(file("beat.mod"), file("beat.xm")));

    MetaDataManager *meta = MetaDataManager::instance();
    for (const char *pattern : {"*.mod", "*.s3m", "*.it", "*.xm"})
        QVERIFY2(meta->nameFilters().contains(pattern), pattern);
    QList<FileInfo *> list = meta->createPlayList(file("beat.mod"), true, nullptr);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first()->path(), file("beat.mod"));
    // Zero stands for an unknown length here and is no refusal: the module is still listed with
    // its path.
    QCOMPARE(list.first()->length(), qint64(0));
    qDeleteAll(list);
    // The listed way must accept a module as well, and without reading its tags.
    list = meta->readListedFile(file("beat.mod"), false);
    QCOMPARE(list.size(), 1);
    qDeleteAll(list);
    QVERIFY(meta->createPlayList(file("noise.mod"), true, nullptr).isEmpty());
    // A module of one kind named as another is not read as either.
    QVERIFY(meta->createPlayList(file("beat.xm"), true, nullptr).isEmpty());
}

void tst_MetaDataManager::readsFromSeveralThreadsAtOnce()
{
    // Called on the test's own thread before any worker is started.
    MetaDataManager::instance()->prepareForAnotherThread();
    const QStringList names = {"tone.wav", "tone.flac", "tone.mp3", "tagged.wav", "tagged.flac", "tagged.mp3", "noise.mp3"};
    // The lambda below takes the folder and the names by value, so the workers use their own
    // copies and never touch m_home.
    const QString root = m_home->path();
    auto readAll = [root, names]() {
        QStringList results;
        for (int round = 0; round < 15; ++round) {
            for (const QString &name : names) {
                const QList<FileInfo *> list = MetaDataManager::instance()->createPlayList(root + '/' + name, true, nullptr);
                // A worker only writes down what it read, as "2 DJ Sine" or "none". Comparing is
                // left to the test thread, because the QCOMPARE and QVERIFY macros return from the
                // function they stand in and cannot be used in one that returns a list.
                results << (list.isEmpty() ? QStringLiteral("none")
                                           : QStringLiteral("%1 %2").arg(list.first()->length()).arg(list.first()->metaData(Qmmp::ARTIST)));
                qDeleteAll(list);
            }
        }
        return results;
    };
    QStringList expected;
    // The expected lines follow the order in which readAll() makes them: 15 rounds of 7 names give
    // 105. An untagged tone yields "3 " with the blank kept, since the artist after it is empty.
    for (int round = 0; round < 15; ++round) {
        for (const QString &name : names)
            expected << (name == "noise.mp3" ? "none" : name.startsWith("tagged") ? "2 DJ Sine" : "3 ");
    }

    // Each thread hands its result over under resultsLock. QThread::wait()
    // orders a thread's end through Qt's own lock, which the race checker
    // cannot see; taking resultsLock after it shows the checker that order.
    std::mutex resultsLock;
    // Sized before the threads start, so each worker fills an element that already exists and the
    // vector never grows under them.
    QVector<QStringList> results(4);
    QList<QThread *> threads;
    for (int i = 0; i < results.size(); ++i) {
        // The index is captured by value, as the loop variable has moved on by the time the thread
        // runs. results and resultsLock are captured by reference and must outlive the threads.
        threads << QThread::create([&results, &resultsLock, i, readAll]() {
            // All the reading happens before the lock is taken. Under the lock the threads would
            // read one after another, and the test would no longer show reads that overlap.
            const QStringList result = readAll();
            std::lock_guard<std::mutex> locker(resultsLock);
            results[i] = result;
        });
    }
    // Started in a loop of their own, after all of them have been created, so that their reads
    // overlap as much as possible.
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // A QThread must not be deleted while it still runs, so the delete below depends on this
        // wait having succeeded.
        QVERIFY(thread->wait(60000));
        // Released at the end of each turn. Held during the next wait(), it would keep that thread
        // from handing over its result, and the wait would run into its timeout.
        std::lock_guard<std::mutex> seen(resultsLock);
        delete thread;
    }
    std::lock_guard<std::mutex> locker(resultsLock);
    // Equal lists mean that each thread read the same lengths and artists, in the same order, as a
    // single reader would.
    for (const QStringList &result : results)
        QCOMPARE(result, expected);
}

QTEST_GUILESS_MAIN(tst_MetaDataManager)
#include "tst_metadatamanager.moc"
