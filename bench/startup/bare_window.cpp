// The floor for the start-up benchmark's window: a plain Qt widget window
// that says when it is shown, started the same way as the program.
#include <QApplication>
#include <QWidget>

#include <cstdio>

class Window : public QWidget
{
protected:
    void showEvent(QShowEvent *) override
    {
        std::fputs("MainWidget: shown\n", stderr);
        std::fflush(stderr);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1000, 680);
    window.show();
    return app.exec();
}
