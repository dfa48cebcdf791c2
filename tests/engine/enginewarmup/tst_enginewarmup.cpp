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

} // namespace

class tst_EngineWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsBeforeTheEngineIsUpWaitWithoutBlocking();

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

QTEST_GUILESS_MAIN(tst_EngineWarmUp)
#include "tst_enginewarmup.moc"
