// Start-up benchmark: time from exec to the main window shown, for the
// program and for a bare Qt window started the same way (the floor), and the
// time a second start takes to hand over to the running copy and exit.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 7;

QProcessEnvironment environmentFor(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Nothing listens there: the program must not need the service to start.
    env.insert("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
    env.insert("SONVI_AUDIO_SINK", "fakesink");
    return env;
}

// Starts the binary and returns the milliseconds until it reports its window
// shown; the process is left running in *process.
double timeToWindow(const QString &binary, const QTemporaryDir &home, QProcess *process)
{
    process->setProcessEnvironment(environmentFor(home));
    process->setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process->start(binary, QStringList());
    QByteArray output;
    while (!output.contains("MainWidget: shown")) {
        if (!process->waitForReadyRead(20000))
            return -1;
        output += process->readAll();
    }
    return timer.nsecsElapsed() / 1e6;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void stop(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QVector<double> program, bare, handover;

    for (int i = 0; i < kRuns; ++i) {
        QTemporaryDir home;
        QProcess first;
        program.append(timeToWindow(QStringLiteral(SONVI_PLAYER_BINARY), home, &first));

        QProcess second;
        second.setProcessEnvironment(environmentFor(home));
        QElapsedTimer timer;
        timer.start();
        second.start(QStringLiteral(SONVI_PLAYER_BINARY), QStringList());
        second.waitForFinished(10000);
        handover.append(timer.nsecsElapsed() / 1e6);
        stop(&first);

        QProcess floor;
        bare.append(timeToWindow(QStringLiteral(BARE_WINDOW_BINARY), home, &floor));
        stop(&floor);
    }

    std::printf("startup_window_shown: %.1f ms\n", median(program));
    std::printf("startup_window_shown_bare_qt: %.1f ms\n", median(bare));
    std::printf("startup_second_start_handover: %.1f ms\n", median(handover));
    return 0;
}
