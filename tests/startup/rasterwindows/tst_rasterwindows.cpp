#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real program on a real X server (Xvfb) and looks at what it
// loaded once its window is up: nothing of it draws with OpenGL, so no GL
// driver may be in the process. Offscreen runs cannot show this; the X
// platform is where Qt would hand the windows a GL surface.
class tst_RasterWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsLoadNoGlDriver();

private:
    QTemporaryDir m_home;
    QProcess m_server;
    QString m_display;
};

void tst_RasterWindows::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    QVERIFY2(!xvfb.isEmpty(), "Xvfb is missing: scripts/install-deps --tests installs it");
    // -displayfd: the server picks a free display and writes its number to
    // the given descriptor (here its standard output) once it accepts.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    QVERIFY(m_server.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine() || m_server.state() == QProcess::NotRunning, 60000);
    m_display = QString::fromLatin1(m_server.readLine().trimmed());
    QVERIFY2(!m_display.isEmpty(), m_server.readAllStandardError().constData());
    m_display.prepend(QLatin1Char(':'));
}

void tst_RasterWindows::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
}

void tst_RasterWindows::windowsLoadNoGlDriver()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_home.path());
    env.insert("XDG_DATA_HOME", m_home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", m_home.path() + "/config");
    env.insert("XDG_CACHE_HOME", m_home.path() + "/cache");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", m_display);
    // Loopback's discard port: every page fails at once, nothing leaves
    // the machine.
    env.insert("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
    env.insert("SONVI_AUDIO_SINK", "fakesink");
    env.remove("XAUTHORITY");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&program, &QProcess::readyRead, this, [&] { output += program.readAll(); });
    program.start(QStringLiteral(SONVI_PLAYER_BINARY), QStringList());
    QVERIFY(program.waitForStarted(30000));

    // The window is shown and the page view has been made (the engine's
    // module is read once the window has painted).
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains("first page loaded") || program.state() == QProcess::NotRunning,
                              output.constData(), 120000);
    QVERIFY2(program.state() == QProcess::Running, output.constData());

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = maps.readAll().split('\n');
    QStringList drivers;
    for (const QByteArray &line : lines) {
        // libGL itself is linked by QtGui and stays a stub until a context
        // is made; the driver and GLX's vendor library come with a context
        // or a GL visual.
        if (line.contains("/dri/") || line.contains("libGLX_") || line.contains("swrast")
            || line.contains("gallium") || line.contains("libEGL_"))
            drivers << QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1));
    }
    drivers.removeDuplicates();
    QVERIFY2(drivers.isEmpty(), qPrintable(drivers.join(QLatin1String(", "))));

    program.terminate();
    QVERIFY(program.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(tst_RasterWindows)
#include "tst_rasterwindows.moc"
