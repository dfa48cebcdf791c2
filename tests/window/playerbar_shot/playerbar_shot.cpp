// sonvi_playerbar_shot [output.png]: shows the player bar while a tone plays
// (SONVI_AUDIO_SINK=fakesink keeps real time without a sound card); with an
// output path it saves a picture of the window as the screen shows it, a few
// seconds into the track, and quits.
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "playerbartestsupport.h"
#include "soundcore.h"
#include "widgets/skin.h"

using namespace PlayerBarTest;

namespace {

// A loud beating chord, clipped on purpose so that its overtones fill the
// spectrum: 16-bit stereo PCM at 44.1 kHz.
bool writeChord(const QString &path, int seconds)
{
    // 240 seconds make 44100 * 240 = 10,584,000 frames of 4 bytes (two channels of 16 bits), so
    // 42,336,000 bytes are reserved up front and the appends below do not regrow the array.
    const int rate = 44100;
    const quint32 frames = quint32(rate * seconds);
    QByteArray pcm;
    pcm.reserve(int(frames * 4));
    const double tones[] = {55.0, 110.0, 330.0, 523.0, 880.0, 1760.0, 3520.0, 7040.0};
    for (quint32 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        double v = 0.0;
        for (int k = 0; k < 8; ++k) {
            // Each tone swells and fades at its own rate, from 0.7 Hz for k = 0 to 3.85 Hz for k =
            // 7, so the mix keeps changing. The weights fall from 0.9 to 0.27 and add up to 4.68
            // at most.
            const double beat = 0.5 + 0.5 * std::sin(2 * M_PI * (0.7 + 0.45 * k) * t);
            v += (0.9 - 0.09 * k) * beat * std::sin(2 * M_PI * tones[k] * t);
        }
        // Clipping starts where v passes about 0.82 (32767 / 40000). The bound comes before the
        // cast because a double outside the range of qint16 has no defined conversion.
        const auto sample = qint16(qBound(-32767.0, v * 40000.0, 32767.0));
        for (int channel = 0; channel < 2; ++channel) {
            pcm.append(char(sample & 0xff));
            pcm.append(char((sample >> 8) & 0xff));
        }
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // samples.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // Format block of 16 bytes: PCM, two channels, the rate, 176400 bytes a second, 4 bytes a
    // frame, 16 bits a sample. These must agree with the loop above.
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size() && file.write(pcm) == pcm.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("SONVI_AUDIO_SINK", "fakesink");
    QApplication app(argc, argv);
    FakeService service;
    if (!service.start())
        return 1;
    // The service has to be started first, since its address goes into the settings here, and the
    // home has to be in place before openStore().
    useHome(home, service.baseUrl());
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QFontDatabase::addApplicationFont(QStringLiteral(":/default/SymbolaGoomoji.ttf"));
    GlobalVariables::g_WindowRatio = 1.0f;

    if (!openStore())
        return 1;
    resetGlobals();
    // Set after resetGlobals(), which makes a new settings record with volume 80.
    GlobalVariables::systemSetting->voice_volumn = 60;
    Skin skin;
    player();

    // What the service says about the track.
    service.setRoute(statisticsPath(), statistics(QStringLiteral("128"), QStringLiteral("1"), QStringLiteral("36"),
                                                  {QStringLiteral("101"), QStringLiteral("102")}));
    service.setRoute(segmentsPath(), segments({{QStringLiteral("0"), QStringLiteral("Intro")},
                                                {QStringLiteral("95"), QStringLiteral("Night Drive")},
                                                {QStringLiteral("210"), QStringLiteral("Sunrise")}}));

    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    // 240 seconds match the 4:00 given to the item and the metadata below.
    if (!writeChord(tone, 240))
        return 1;

    FakeMainWindow window;
    window.setWindowTitle(QStringLiteral("Sonvi — player bar"));
    auto *column = new FakeColumn(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column);
    auto *bar = new MainLeftTopWidget(column);
    column->setFixedSize(352, 252);
    window.show();

    PlayListItem *item = track(QStringLiteral("52831"), QStringLiteral("Neon Harbour (Club Mix)"));
    item->setValue(PlayListItem::PlayTime, QStringLiteral("4:00"));
    play({item});
    // The engine is given the tone directly further down, because the item's own address names no
    // real file. The bar is therefore told of the start by hand, once play() has made the item
    // current.
    bar->slot_playMusic(QString());
    SoundCore *core = SoundCore::instance();
    core->setMetaData(QStringLiteral("Neon Harbour (Club Mix) - DJ Wave"), QStringLiteral("4:00"), 1, QString());
    core->play(tone);

    const QStringList args = app.arguments();
    if (args.size() > 1) {
        const QString out = args.at(1);
        // A few seconds in: the digits count, the spectrum moves, the
        // statistics have arrived.
        QTimer::singleShot(4500, &window, [&window, out] {
            const QPixmap shot = window.screen()->grabWindow(window.winId());
            const bool ok = shot.save(out, "PNG");
            qInfo("%s %s", ok ? "saved" : "could not save", qPrintable(out));
            SoundCore::instance()->stop();
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
