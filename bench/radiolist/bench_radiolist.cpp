// Radio list painting benchmark: one paint of a 430 px view (ten rows, one
// of them the expanded playing station, every station picture on disk),
// beside the floor: the same pictures, already decoded, drawn at the same
// places. Each figure is the median of many paints.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

#include "benchsupport.h"
#include "pages/radiolistwidget.h"
#include "player/radiomodel.h"
#include "utility/globalvariables.h"

namespace {

// The floor indexes decoded from 0 to 9, so this must stay at least 10. It must also not pass 12,
// because the hue below is i * 30 and has to stay under 360 (row 11 gives 330).
constexpr int kRows = 12;
constexpr int kRuns = 300;

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::usePrivateHome(home.path());
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Both cache folders point at one directory, so each picture needs saving only once.
    GlobalVariables::folder_root_images_cache_zhuoZhe = dir.path();
    GlobalVariables::folder_root_images_cache_120 = dir.path();

    RadioModel model(QStringLiteral("value"));
    QList<RadioItem *> items;
    QList<QPixmap> decoded;
    for (int i = 0; i < kRows; ++i) {
        QImage picture(120, 120, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 30, 200, 220));
        const QString name = QStringLiteral("%1.jpg").arg(i);
        picture.save(QDir(dir.path()).filePath(name), "JPG");
        // Read back from the saved JPEG rather than taken from the QImage, so the floor draws what
        // is on disk. A failed save or load leaves a null pixmap, which the count at the end
        // exposes.
        decoded << QPixmap(QDir(dir.path()).filePath(name));
        auto *item = new RadioItem;
        item->setValue(RadioItem::RadioId, QString::number(100 + i));
        item->setValue(RadioItem::Title, QStringLiteral("电台 %1 热播舞曲").arg(i));
        item->setValue(RadioItem::ImgUrl, QStringLiteral("radio/") + name);
        item->setValue(RadioItem::LikeCount, QString::number(i * 37));
        items << item;
    }
    items << RadioItem::endMarker();
    model.add(items);

    RadioListWidget view;
    view.resize(300, 430);
    view.setModel(&model);
    // Row 2 is the one the floor draws large, so the two must change together.
    view.mouseDoubleClickEvent(2);
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);

    QVector<double> paint;
    QVector<double> floor;
    QElapsedTimer clock;
    for (int run = 0; run < kRuns; ++run) {
        // Clearing happens before the clock starts, so neither figure includes it.
        canvas.fill(Qt::black);
        clock.start();
        view.render(&canvas);
        paint << BenchSupport::msSince(clock);

        canvas.fill(Qt::black);
        clock.start();
        {
            // The inner scope destroys the painter before the clock is read, so finishing the
            // painting is timed too.
            QPainter p(&canvas);
            int y = 0;
            for (int i = 0; i < 10; ++i) {
                // Rows 0 and 1 start at y 0 and 43, the large row at 86, and row 3 at 86 + 84 =
                // 170.
                const bool big = i == 2;
                p.drawPixmap(QRect(2, y + 2, big ? 80 : 39, big ? 80 : 39), decoded.at(i));
                y += big ? 84 : 43;
            }
        }
        floor << BenchSupport::msSince(clock);
    }
    int onDisk = 0;
    for (const QPixmap &pixmap : decoded)
        onDisk += pixmap.isNull() ? 0 : 1;
    std::printf("radiolist pictures on disk: %d of %d\n", onDisk, kRows);
    std::printf("radiolist paint (10 rows, pictures on disk): %.3f ms\n", BenchSupport::median(paint));
    std::printf("radiolist floor (same pictures decoded): %.3f ms\n", BenchSupport::median(floor));
    return 0;
}
