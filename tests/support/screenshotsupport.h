#pragma once

// What the screenshot programs (run by scripts/screenshot-*) share: the
// output folder from the command line, the program's own dress, a desktop
// to show windows on, and saving what the screen shows.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

namespace Screenshot {

// The folder the command line names, made; empty, after a usage line, when
// it names none.
inline QString outputFolder(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return QString();
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    return out;
}

// The program's style sheet and, given a translator, its Chinese texts, as
// main() sets them before the window exists.
inline void dressAsProgram(QApplication *app, QTranslator *translator = nullptr)
{
    if (translator && translator->load(QStringLiteral(":/qm/sonvi_zh")))
        app->installTranslator(translator);
    QFile styleSheet(QStringLiteral(":/qss/sonvi"));
    if (styleSheet.open(QIODevice::ReadOnly))
        app->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
}

// A desktop-like gradient behind the windows pictured.
class Desktop : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0x2b, 0x3a, 0x55));
        gradient.setColorAt(1, QColor(0x6a, 0x4c, 0x7d));
        painter.fillRect(rect(), gradient);
    }
};

// Saves area of the screen (global coordinates; the whole screen when area
// is empty) to path, and says so.
inline bool save(const QString &path, const QRect &area = QRect())
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap shot = !screen ? QPixmap()
        : area.isEmpty()         ? screen->grabWindow(0)
                                 : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool ok = !shot.isNull() && shot.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Saves what the screen shows of window (its frame excluded) to path, and
// says so.
inline bool saveWindow(QWidget *window, const QString &path)
{
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    const bool ok = shot.save(path, "PNG");
    qInfo("%s %s", ok ? "saved" : "could not save", qPrintable(path));
    return ok;
}

// Saves a frameless translucent dialog drawn by itself onto a grey desk,
// so that its shadow shows, to path, and says so.
inline bool saveOnDesk(QWidget *dialog, const QString &path)
{
    const QPixmap own = dialog->grab();
    QImage desk(own.size() + QSize(40, 40), QImage::Format_RGB32);
    desk.fill(QColor(0x9a, 0x9e, 0xa6));
    QPainter painter(&desk);
    painter.drawPixmap(20, 20, own);
    painter.end();
    const bool ok = desk.save(path, "PNG");
    qInfo("%s %s", ok ? "saved" : "could not save", qPrintable(path));
    return ok;
}

} // namespace Screenshot
