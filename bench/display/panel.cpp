// The least that a picture refreshed forty times a second costs in a Qt
// widget window on X: a window of the player bar's size with a picture
// background, and a panel of the spectrum's size on it that repaints all
// of itself every 25 ms with a picture that moves. The display bench runs
// it on the same server as the program, for the same stretch, as the
// drawing part of the floor of playing with the spectrum shown.
//
// With --start it is the floor of the start instead: the same window, still,
// with one line of the interface's Chinese text (the first text a window
// shows loads the font system and the CJK font, whoever draws it), and
// nothing more. Its time to map is what Qt and X cost any program that
// shows such a window.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

class Panel : public QWidget
{
public:
    explicit Panel(QWidget *parent)
        : QWidget(parent)
    {
    }

    void step()
    {
        ++m_frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A column that walks across the panel: every frame differs.
        const int x = (m_frame * 16) % width();
        painter.fillRect(QRect(x, height() / 4, 11, height() / 2), QColor(255, 128, 0));
    }

private:
    int m_frame = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Raster windows, as the program has: no GL surface nor driver.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.resize(352, 252);
    QPixmap background(window.size());
    background.fill(QColor(40, 60, 70));
    QPalette palette = window.palette();
    palette.setBrush(QPalette::Window, QBrush(background));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    QTimer timer;
    if (app.arguments().contains(QStringLiteral("--start"))) {
        auto *label = new QLabel(QStringLiteral("欢迎使用Sonvi。"), &window);
        label->move(30, 25);
    } else {
        auto *panel = new Panel(&window);
        panel->setGeometry(30, 25, 300, 50);
        timer.setInterval(25);
        QObject::connect(&timer, &QTimer::timeout, panel, &Panel::step);
        timer.start();
    }
    window.show();
    return app.exec();
}
