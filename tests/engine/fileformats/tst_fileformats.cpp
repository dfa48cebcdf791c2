// Every file type the engine offers, each made on the spot by an encoder
// Debian ships: offered to the dialogs and the folder walk, its length and
// tags read, played to its end into the fake sink; and a file of an offered
// type that does not decode refused by both the reader and the player.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "fileinfo.h"
#include "metadatamanager.h"
#include "soundcore.h"
#include "tonefiles.h"

namespace {

// One table row feeds the whole run: initTestCase() has kind encoded into fileName and then tags
// it, sampleTable() hands row and fileName to the tests that go type by type, and the folder walk
// expects exactly these names. A new row therefore needs no other change here, as long as the
// engine offers its suffix.
struct Sample {
    const char *row;
    const char *fileName;
    const char *kind; // as ToneFiles::writeTone() takes it
};

// A little over a second: one whole second to read and to tick, short
// enough to play all of them in a few seconds each.
constexpr double ToneSeconds = 1.3;

// File names must be unique, since all the files lie in one folder. Two rows may share a kind
// under different suffixes, as .ogg and .oga do, and two kinds may share a suffix, which is why
// the .m4a files are called aac and alac rather than tone.
const Sample samples[] = {
    {"MP3", "tone.mp3", "mp3"},
    {"FLAC", "tone.flac", "flac"},
    {"WAV", "tone.wav", "wav"},
    {"Ogg Vorbis", "tone.ogg", "vorbis"},
    {"Ogg Vorbis (.oga)", "tone.oga", "vorbis"},
    {"Opus", "tone.opus", "opus"},
    {"Ogg Speex", "tone.spx", "speex"},
    {"WavPack", "tone.wv", "wavpack"},
    {"AAC in MPEG-4", "aac.m4a", "aac"},
    {"AAC in MPEG-4 (.m4b)", "aac.m4b", "aac"},
    {"ALAC in MPEG-4", "alac.m4a", "alac"},
    {"AIFF", "tone.aiff", "aiff"},
    {"AIFF (.aif)", "tone.aif", "aiff"},
    {"AIFF-C", "tone.aifc", "aifc"},
    {"WMA", "tone.wma", "wma"},
    {"Musepack", "tone.mpc", "mpc"},
    {"TrueAudio", "tone.tta", "tta"},
};

// The spy keeps one argument list per emission, in the order they came, so the result is the full
// sequence of states and can be compared as a whole.
QList<Qmmp::State> statesOf(const QSignalSpy &spy)
{
    QList<Qmmp::State> states;
    for (const QList<QVariant> &arguments : spy)
        states << arguments.at(0).value<Qmmp::State>();
    return states;
}

} // namespace

// Files and player are made once in initTestCase() and shared by the tests. Each playing test
// attaches fresh spies to the same SoundCore, and cleanup() stops it afterwards, so no test
// inherits a running stream from the one before.
class tst_FileFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    // Qt Test pairs a test with its rows by the _data ending of the name, so each test needs its
    // own function even where the rows are the same.
    void offersTheType_data() { sampleTable(); }
    void offersTheType();
    void readsLengthAndTags_data() { sampleTable(); }
    void readsLengthAndTags();
    void playsToItsEnd_data() { sampleTable(); }
    void playsToItsEnd();
    void refusesWhatDoesNotDecode_data();
    void refusesWhatDoesNotDecode();
    void folderWalkFindsEveryOfferedFile();
    void playsATrackerModule();
    void supportsByTheWholeSuffix_data();
    void supportsByTheWholeSuffix();

private:
    void sampleTable();
    // The samples get a music folder of their own. Other tests write their noise and module files
    // one level up, where they cannot disturb the exact list that the folder walk compares.
    QString file(const QString &name) const { return m_home->filePath(QStringLiteral("music/") + name); }

    std::unique_ptr<EngineTestHome> m_home;
    // Stays null until the last step of initTestCase(), so a setup that fails earlier leaves
    // nothing to delete.
    SoundCore *m_core = nullptr;
};

void tst_FileFormats::sampleTable()
{
    // The column name and type must match QFETCH(QString, name) in the tests that use these rows.
    QTest::addColumn<QString>("name");
    for (const Sample &sample : samples)
        QTest::newRow(sample.row) << QString::fromLatin1(sample.fileName);
}

void tst_FileFormats::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    // Checked before the SoundCore is created, so a run with another sink setting stops here
    // instead of playing through it.
    QCOMPARE(qgetenv("SONVI_AUDIO_SINK"), QByteArray("fakesink"));
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("music")));

    const ToneFiles::Tags tags = ToneFiles::sampleTags();
    for (const Sample &sample : samples) {
        const QString path = file(QString::fromLatin1(sample.fileName));
        // The tone comes first because writeTags() works on the finished file. A failure returns
        // from the setup with the row's name as its message, and Qt Test then runs none of the
        // tests.
        QVERIFY2(ToneFiles::writeTone(path, QString::fromLatin1(sample.kind), ToneSeconds), sample.row);
        QVERIFY2(ToneFiles::writeTags(path, tags), sample.row);
    }

    m_core = new SoundCore(this);
}

void tst_FileFormats::cleanup()
{
    // Runs after a failed test too, and after playsATrackerModule(), which returns while its
    // module is still playing.
    m_core->stop();
}

void tst_FileFormats::cleanupTestCase()
{
    // Deleted here although it has a parent: the parent would delete its children only in the
    // QObject destructor, after the member m_home is already gone.
    delete m_core;
}

void tst_FileFormats::offersTheType()
{
    QFETCH(QString, name);
    MetaDataManager *meta = MetaDataManager::instance();
    // suffix() is the part after the last dot, so tone.aiff gives *.aiff.
    const QString pattern = QStringLiteral("*.") + QFileInfo(name).suffix();
    QVERIFY(meta->nameFilters().contains(pattern));
    QVERIFY(meta->supports(file(name)));
    // The whole path is upper-cased, folders included, so on a case-sensitive file system it names
    // no existing file. supports() has to answer from the name alone.
    QVERIFY(meta->supports(file(name).toUpper()));
    // The space or bracket after the pattern marks its end in the filter text. Without it *.aif
    // would also be counted in a filter that only has *.aiff.
    int holders = 0;
    for (const QString &filter : meta->filters())
        holders += filter.contains(pattern + QLatin1Char(' ')) || filter.contains(pattern + QLatin1Char(')')) ? 1 : 0;
    QCOMPARE(holders, 1);
}

void tst_FileFormats::readsLengthAndTags()
{
    QFETCH(QString, name);
    QStringList skipped;
    const QList<FileInfo *> list = MetaDataManager::instance()->createPlayList(file(name), true, &skipped);
    QCOMPARE(skipped, QStringList());
    QCOMPARE(list.size(), 1);
    const FileInfo *info = list.first();
    QCOMPARE(info->path(), file(name));
    // Lengths are in whole seconds, so the 1.3 s tone reads as 1.
    QCOMPARE(info->length(), qint64(1));
    const QMap<Qmmp::MetaData, QString> meta = info->metaData();
    // Only the expected keys are compared. A missing one comes back from value() as an empty
    // string and fails against its text, while additional keys go unnoticed.
    const auto expected = ToneFiles::expectedMetaData(ToneFiles::sampleTags(), file(name));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(meta.value(it.key()), it.value());
    qDeleteAll(list);
}

void tst_FileFormats::playsToItsEnd()
{
    QFETCH(QString, name);
    // The spies are attached before play(), or the first change to Buffering could be missed.
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    QElapsedTimer clock;
    clock.start();
    m_core->play(file(name), false, -1);
    // wait() counts only emissions made while it runs, so finished has to come after play() has
    // returned. The message shows how far playback got when it does not.
    QVERIFY2(finished.wait(6000), qPrintable(QStringLiteral("state %1 after %2, error %3")
                                                  .arg(m_core->state())
                                                  .arg(statesOf(states).size())
                                                  .arg(m_core->mErrorName())));
    // Taken before the extra wait below, which would otherwise add 300 ms and hide a stream that
    // ended early. The check further down asks for at least 1300 - 200 = 1100 ms.
    const qint64 playedMs = clock.elapsed();
    QTest::qWait(300); // a late error or a second end would show here
    QCOMPARE(finished.count(), 1);
    // The list stands in parentheses because the commas inside its braces would otherwise split
    // the macro's arguments.
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::Playing, Qmmp::Stopped}));
    // The whole tone went through the sink in real time: not a decoder that
    // gave up early and ended the stream.
    QVERIFY2(playedMs >= qint64(ToneSeconds * 1000) - 200, qPrintable(QString::number(playedMs)));
    // A 1.3 s tone passes one whole second, so one tick is due; another at the start or at the end
    // would make it two.
    QCOMPARE(elapsed.count(), 1);
    // totalTime() is in milliseconds, unlike FileInfo::length(): 1150 to 1450 is accepted for this
    // tone.
    QVERIFY2(qAbs(m_core->totalTime() - qint64(ToneSeconds * 1000)) <= 150,
             qPrintable(QString::number(m_core->totalTime())));
}

void tst_FileFormats::refusesWhatDoesNotDecode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // The noise is computed, not random, so each run tests the same bytes: 13, then 151, and so
    // on, repeating after 251 of them.
    QByteArray noise;
    for (int i = 0; i < 64 * 1024; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    QTest::newRow("noise named .m4a") << "noise.m4a" << noise;
    QTest::newRow("noise named .wma") << "noise.wma" << noise;
    QTest::newRow("noise named .aiff") << "noise.aiff" << noise;
    // Monkey's Audio: no Debian package writes one, so only its refusal is
    // shown here.
    QTest::newRow("noise named .ape") << "noise.ape" << noise;
    QTest::newRow("noise named .mpc") << "noise.mpc" << noise;
    QTest::newRow("noise named .tta") << "noise.tta" << noise;
    QTest::newRow("text named .spx") << "text.spx" << QByteArray("not audio at all\n");
}

void tst_FileFormats::refusesWhatDoesNotDecode()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_home->filePath(name);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    // The name alone is accepted, so the refusals below can only come from the content.
    QVERIFY(MetaDataManager::instance()->supports(path));

    QStringList skipped;
    QVERIFY(MetaDataManager::instance()->createPlayList(path, true, &skipped).isEmpty());
    QCOMPARE(skipped, QStringList{path});

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->setMetaData(QString(), QString(), 0, QString());
    m_core->play(path, false, -1);
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == Qmmp::NormalError, 5000);
    // Playing must not appear in between: the file is turned down before the player reports any
    // sound.
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::NormalError}));
    QCOMPARE(m_core->mErrorName(), path);
    // An error must not also count as an end, or a listener could not tell a refused file from one
    // played through.
    QCOMPARE(finished.count(), 0);
}

// The two copies hold sound the engine can read, under suffixes it does not offer. They are
// missing from the expected list, so the walk must leave them out by name.
void tst_FileFormats::folderWalkFindsEveryOfferedFile()
{
    // What the program's folder walk lists with the engine's patterns.
    QFile::copy(file(QStringLiteral("tone.wav")), file(QStringLiteral("tone.mka")));
    QFile::copy(file(QStringLiteral("aac.m4a")), file(QStringLiteral("video.mp4")));
    QStringList expected;
    for (const Sample &sample : samples)
        expected << QString::fromLatin1(sample.fileName);
    // Plain string order matches QDir::Name here because the names are all lower-case ASCII.
    expected.sort();
    QDir music(m_home->filePath(QStringLiteral("music")));
    QCOMPARE(music.entryList(MetaDataManager::instance()->nameFilters(), QDir::Files, QDir::Name), expected);
}

void tst_FileFormats::playsATrackerModule()
{
    const QString path = m_home->filePath(QStringLiteral("beat.mod"));
    QVERIFY(ToneFiles::writeModule(path));
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    m_core->play(path, false, -1);
    // Waiting for either outcome ends the wait as soon as an error comes, and the next line then
    // shows which state it was.
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == Qmmp::Playing || m_core->state() == Qmmp::NormalError, 10000);
    QCOMPARE(m_core->state(), Qmmp::Playing);
    // A tick proves that the module moves on, which the Playing state alone does not. Its end is
    // not awaited.
    QVERIFY(elapsed.wait(10000));
}

void tst_FileFormats::supportsByTheWholeSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("supported");
    QTest::newRow("plain") << QStringLiteral("/music/a.mp3") << true;
    QTest::newRow("mixed case") << QStringLiteral("/music/A.Mp3") << true;
    QTest::newRow("no folder") << QStringLiteral("a.flac") << true;
    QTest::newRow("dots in the name") << QStringLiteral("/music/a.b.c.aiff") << true;
    // Nothing before the dot is needed: the suffix still counts.
    QTest::newRow("suffix only") << QStringLiteral("/music/.wav") << true;
    QTest::newRow("unicode name") << QStringLiteral("/音乐/舞曲.m4a") << true;
    // This row and those below it catch looser matching: by the start of a suffix, by a suffix
    // anywhere in the path, or by the letters without their dot.
    QTest::newRow("longer suffix") << QStringLiteral("/music/a.mp3x") << false;
    QTest::newRow("suffix not last") << QStringLiteral("/music/a.mp3.txt") << false;
    QTest::newRow("no dot") << QStringLiteral("/music/amp3") << false;
    // After the closing slash the file name is empty, so the folder's own suffix must not count.
    QTest::newRow("folder named like a file") << QStringLiteral("/music/a.mp3/") << false;
    QTest::newRow("left out type") << QStringLiteral("/music/film.mp4") << false;
    // Only the last suffix counts, and .ai is merely the beginning of an offered one.
    QTest::newRow("shorter suffix") << QStringLiteral("/music/a.aif.ai") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_FileFormats::supportsByTheWholeSuffix()
{
    QFETCH(QString, path);
    QFETCH(bool, supported);
    QCOMPARE(MetaDataManager::instance()->supports(path), supported);
}

QTEST_GUILESS_MAIN(tst_FileFormats)
#include "tst_fileformats.moc"
