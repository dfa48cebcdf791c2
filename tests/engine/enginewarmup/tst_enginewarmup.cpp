// GStreamer comes up ahead of the first play: on a new profile (no plug-in
// registry in the cache folder yet) the registry is built by the warm-up's
// thread. The program starts it once its window is up; a play asked before
// then starts it, and neither that play nor one asked while the registry is
// being built builds it or waits for it on the GUI thread: it reports
// Buffering and plays once the warm-up is done.

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <gst/gst.h>

#include "enginewarmup.h"
#include "qmmp.h"
#include "soundcore.h"
#include "tonefiles.h"

namespace {

// GStreamer keeps its registry in the user's cache folder, one file per
// architecture.
QStringList registryFiles()
{
    const QDir folder(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/gstreamer-1.0"));
    return folder.entryList({QStringLiteral("registry.*.bin")}, QDir::Files);
}

bool pluginLoaded(const char *name)
{
    GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), name);
    const bool loaded = plugin && gst_plugin_is_loaded(plugin);
    if (plugin)
        gst_object_unref(plugin);
    return loaded;
}

} // namespace

class tst_EngineWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsBeforeTheEngineIsUpWaitWithoutBlocking();
    void anMp3PlaysWithWhatTheWarmUpLoaded();

private:
    std::unique_ptr<EngineTestHome> m_home;
};

void tst_EngineWarmUp::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    // The tones are written by hand: nothing in this process has touched
    // GStreamer yet.
    QVERIFY(ToneFiles::writeWav(m_home->filePath(QStringLiteral("one.wav")), 2.0));
    QVERIFY(ToneFiles::writeWav(m_home->filePath(QStringLiteral("two.wav")), 2.0));
    QVERIFY(registryFiles().isEmpty());
}

void tst_EngineWarmUp::playsBeforeTheEngineIsUpWaitWithoutBlocking()
{
    SoundCore core;
    QSignalSpy states(&core, &SoundCore::stateChanged);
    // As the program does before its window is up; nothing starts the
    // warm-up here but the play.
    EngineWarmUp::expect();
    QVERIFY(EngineWarmUp::isUnderWay());

    core.play(m_home->filePath(QStringLiteral("one.wav")), false, -1);
    // play() came back while the registry was still being built: the GUI
    // thread neither built it nor waited for it.
    QVERIFY(!EngineWarmUp::isReady());
    QCOMPARE(core.state(), Qmmp::Buffering);

    // A track stopped while it waits is forgotten; the next one waits in
    // its place and is the one that plays.
    core.stop();
    const QString second = m_home->filePath(QStringLiteral("two.wav"));
    core.play(second, false, -1);
    QVERIFY(!EngineWarmUp::isReady());

    QTRY_VERIFY_WITH_TIMEOUT(EngineWarmUp::isReady(), 120000);
    QCOMPARE(registryFiles().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Playing, 30000);
    QCOMPARE(core.url(), second);
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::Stopped, Qmmp::Buffering, Qmmp::Playing}));
    QTRY_VERIFY_WITH_TIMEOUT(core.elapsed() > 0, 30000);

    // A later play, and a late start of the warm-up, go as usual.
    EngineWarmUp::start();
    core.stop();
    core.play(m_home->filePath(QStringLiteral("one.wav")), false, -1);
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Playing, 30000);
    core.stop();
}

void tst_EngineWarmUp::anMp3PlaysWithWhatTheWarmUpLoaded()
{
    // The service's tracks are MP3s with an ID3 tag. What plays them is
    // loaded by the warm-up, and libav's plug-in (half a second and 37 MB
    // to load) is not needed for them.
    QVERIFY(EngineWarmUp::isReady());
    for (const char *plugin : {"typefindfunctions", "id3demux", "audioparsers", "mpg123"})
        QVERIFY2(pluginLoaded(plugin), plugin);
    QVERIFY(!pluginLoaded("libav"));

    const QString mp3 = m_home->filePath(QStringLiteral("tagged.mp3"));
    QVERIFY(ToneFiles::writeEncoded(mp3, QStringLiteral("mp3"), 2.0));
    QVERIFY(ToneFiles::writeTags(mp3, ToneFiles::sampleTags()));
    SoundCore core;
    core.play(mp3, false, -1);
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Playing, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(core.elapsed() > 0, 30000);
    QVERIFY(!pluginLoaded("libav"));
    core.stop();
}

QTEST_GUILESS_MAIN(tst_EngineWarmUp)
#include "tst_enginewarmup.moc"
