// sonvi_screengrab OUTPUT.png [DELAY_MS]: waits, then saves the primary
// screen of the current X display.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [DELAY_MS]\n", argv[0]);
        return 2;
    }
    if (argc > 2)
        QThread::msleep(QByteArray(argv[2]).toUInt());
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
