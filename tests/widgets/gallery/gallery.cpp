// sonvi_widget_gallery [output.png]: shows the kit's gallery window; with an
// output path it saves a picture of the window as the screen shows it and
// quits (scripts/screenshot-widgets runs it so under Xvfb).
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "gallerywindow.h"
#include "soundcore.h"
#include "utility/globalvariables.h"
#include "widgets/skin.h"

int main(int argc, char *argv[])
{
    // The widgets store their display choices; keep them out of the real
    // configuration.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QFontDatabase::addApplicationFont(QStringLiteral(":/default/SymbolaGoomoji.ttf"));

    // 96 DPI, as start-up works it out on a common screen: the track list
    // reads it when it places its texts.
    GlobalVariables::g_WindowRatio = 1.0f;
    Skin skin;
    SoundCore core; // the title strips follow it; nothing plays
    GalleryWindow window;
    window.show();

    const QStringList args = app.arguments();
    if (args.size() > 1) {
        const QString out = args.at(1);
        // Late enough for the spinners to turn and the light box to settle.
        QTimer::singleShot(1200, &window, [&window, out] {
            const QPixmap shot = window.screen()->grabWindow(window.winId());
            const bool ok = shot.save(out, "PNG");
            qInfo("%s %s", ok ? "saved" : "could not save", qPrintable(out));
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
