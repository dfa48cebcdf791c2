// Track-list painting benchmark: the list view refreshed and painted on 50
// and on 50,000 rows (the floor of the long list is the short one: the view
// should only ever read its visible rows), and a 200,000-row list scrolled
// from its top to its end in steps of the scroll bar, each step refreshed
// and painted as a frame; the slowest step is held against one frame at 60
// frames a second (16.7 ms).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "benchsupport.h"
#include "playback/playlistitem.h"
#include "player/playlistmodel.h"
#include "utility/globalvariables.h"
#include "widgets/listwidget.h"
#include "widgets/skin.h"

namespace {

constexpr int kShort = 50;
constexpr int kLong = 50000;
constexpr int kLarge = 200000;
constexpr int kSteps = 400;
// A view of the window's usual size: some twenty rows.
constexpr int kWidth = 700;
constexpr int kHeight = 26 * 20;

PlayListItem *track(int k)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, QStringLiteral("track %1 mix").arg(k, 6, 10, QLatin1Char('0')));
    item->setValue(PlayListItem::PlayTime, QStringLiteral("05:%1").arg(k % 60, 2, 10, QLatin1Char('0')));
    item->setValue(PlayListItem::MusicId, QString::number(2016030112000000LL + k));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/home/dj/music/track %1 mix.mp3").arg(k));
    item->setValue(PlayListItem::Format, k % 3 == 0 ? QStringLiteral("320k") : QStringLiteral("64k"));
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::FileSize, QStringLiteral("11.7 MB"));
    return item;
}

void fill(PlayListModel *model, int rows)
{
    QList<PlayListItem *> items;
    items.reserve(rows);
    for (int k = 0; k < rows; ++k)
        items << track(k);
    model->add(items);
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

void frame(ListWidget *view, QImage *canvas)
{
    canvas->fill(Qt::transparent);
    view->render(canvas, QPoint(), QRegion(), QWidget::RenderFlags());
}

// The best of five rounds of twenty refreshes and paints, scrolled to the
// middle with a selected and a highlighted row in view.
qint64 refreshAndPaint(int rows)
{
    PlayListModel model(QStringLiteral("bench"));
    fill(&model, rows);
    ListWidget view;
    view.resize(kWidth, kHeight);
    view.setModel(&model);
    view.scroll(rows / 2);
    model.setSelected(rows / 2 + 3, true);
    model.setHighlighted(rows / 2 + 5, true);
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i) {
            view.updateList();
            frame(&view, &canvas);
        }
        best = std::min(best, clock.nsecsElapsed());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::usePrivateHome(home.path());
    QApplication app(argc, argv);
    Skin::instance();
    GlobalVariables::g_WindowRatio = 1.0f;
    GlobalVariables::g_FontSize = 9;

    // Once unmeasured, so that fonts and pictures are loaded.
    refreshAndPaint(kShort);
    const qint64 shortNs = refreshAndPaint(kShort);
    const qint64 longNs = refreshAndPaint(kLong);
    std::printf("listview 20 refreshes and paints of 50 rows (floor): %.2f ms\n", ms(shortNs));
    std::printf("listview 20 refreshes and paints of 50000 rows: %.2f ms\n", ms(longNs));
    std::printf("listview 50000 rows ratio to 50 rows: %.2f\n", double(longNs) / double(shortNs));

    PlayListModel model(QStringLiteral("large"));
    fill(&model, kLarge);
    ListWidget view;
    view.resize(kWidth, kHeight);
    view.setModel(&model);
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    frame(&view, &canvas);
    qint64 slowest = 0;
    qint64 total = 0;
    for (int step = 1; step <= kSteps; ++step) {
        QElapsedTimer clock;
        clock.start();
        // The scroll bar's last step asks for the end; the view keeps its
        // page full.
        view.scroll(step == kSteps ? kLarge : qint64(kLarge) * step / kSteps);
        frame(&view, &canvas);
        const qint64 ns = clock.nsecsElapsed();
        slowest = std::max(slowest, ns);
        total += ns;
    }
    if (view.firstRow() + 20 < kLarge - 20) {
        std::fprintf(stderr, "bench_listview: the view did not reach the end (first row %d)\n", view.firstRow());
        return 1;
    }
    std::printf("listview scroll 200000 rows to the end, mean step: %.2f ms\n", ms(total) / kSteps);
    std::printf("listview scroll 200000 rows to the end, slowest step: %.2f ms\n", ms(slowest));
    std::printf("listview scroll slowest step ratio to one frame (16.7 ms): %.2f\n", ms(slowest) / (1000.0 / 60));
    std::fflush(stdout);
    return 0;
}
