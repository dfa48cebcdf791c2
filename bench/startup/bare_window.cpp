// The floor for the start-up benchmark: a plain Qt widget window that says
// when it is shown, started the same way as the program; with
// BENCH_PAGE_URL set it is a bare web view that also says when its first
// page has loaded.
#include <QApplication>
#include <QUrl>
#include <QWebView>
#include <QWidget>

#include <cstdio>

namespace {
void say(const char *line)
{
    std::fputs(line, stderr);
    std::fflush(stderr);
}
} // namespace

class Window : public QWidget
{
protected:
    void showEvent(QShowEvent *) override { say("MainWidget: shown\n"); }
};

class PageWindow : public QWebView
{
protected:
    void showEvent(QShowEvent *event) override
    {
        QWebView::showEvent(event);
        say("MainWidget: shown\n");
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray page = qgetenv("BENCH_PAGE_URL");
    if (page.isEmpty()) {
        Window window;
        window.resize(1000, 680);
        window.show();
        return app.exec();
    }
    PageWindow window;
    bool first = true;
    QObject::connect(&window, &QWebView::loadFinished, [&first](bool ok) {
        if (first)
            say(ok ? "MainRightWidget: first page loaded (ok)\n" : "MainRightWidget: first page loaded (failed)\n");
        first = false;
    });
    window.resize(1000, 680);
    window.load(QUrl(QString::fromUtf8(page)));
    window.show();
    return app.exec();
}
