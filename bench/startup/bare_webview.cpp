// The floor for the start-up benchmark's first page: a bare web view that
// says when it is shown and when its first page (BENCH_PAGE_URL) has loaded,
// started the same way as the program.
#include <QApplication>
#include <QUrl>
#include <QWebView>

#include <cstdio>

namespace {
void say(const char *line)
{
    std::fputs(line, stderr);
    std::fflush(stderr);
}
} // namespace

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
    PageWindow window;
    bool first = true;
    QObject::connect(&window, &QWebView::loadFinished, [&first](bool ok) {
        if (first)
            say(ok ? "MainRightWidget: first page loaded (ok)\n" : "MainRightWidget: first page loaded (failed)\n");
        first = false;
    });
    window.resize(1000, 680);
    window.load(QUrl(QString::fromUtf8(qgetenv("BENCH_PAGE_URL"))));
    window.show();
    return app.exec();
}
