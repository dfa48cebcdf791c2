#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

#include "../../racechecktestmain.h"
#include "widgets/picturepreload.h"

// Pictures decoded ahead on the pool must be exactly what QPixmap would
// have loaded itself, and be found by it under its own cache key; what
// cannot be read is left for QPixmap to fail on as before.
class tst_PicturePreload : public QObject
{
    Q_OBJECT

private slots:
    void init() { QPixmapCache::clear(); }
    void handedOverIsWhatQPixmapLoads_data();
    void handedOverIsWhatQPixmapLoads();
    void unreadableIsLeftOut_data();
    void unreadableIsLeftOut();
    void changedFileIsReadAgain();
    void droppedUnhandedLeavesCacheAlone();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

namespace {

QImage gradient(QImage::Format format, bool holes)
{
    QImage image(37, 23, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = holes && (x + y) % 3 == 0 ? (x * 7) % 255 : 255;
            image.setPixelColor(x, y, QColor((x * 11) % 256, (y * 13) % 256, (x * y) % 256, alpha));
        }
    }
    return image;
}

} // namespace

void tst_PicturePreload::handedOverIsWhatQPixmapLoads_data()
{
    QTest::addColumn<QString>("name");
    QVERIFY(m_dir.isValid());

    QVERIFY(gradient(QImage::Format_RGB32, false).save(path("opaque.png")));
    QTest::newRow("opaque") << path("opaque.png");
    // A file that declares alpha but uses none becomes an opaque pixmap.
    QVERIFY(gradient(QImage::Format_ARGB32, false).save(path("declared.png")));
    QTest::newRow("alpha declared, all opaque") << path("declared.png");
    QVERIFY(gradient(QImage::Format_ARGB32, true).save(path("holes.png")));
    QTest::newRow("see-through") << path("holes.png");
    QVERIFY(gradient(QImage::Format_RGB32, false).convertToFormat(QImage::Format_Indexed8).save(path("palette.png")));
    QTest::newRow("palette") << path("palette.png");
    QVERIFY(gradient(QImage::Format_RGB32, false).save(path("photo.jpg"), "JPG", 90));
    QTest::newRow("jpeg") << path("photo.jpg");
    // A resource, named without a suffix as the program names them.
    QTest::newRow("resource") << QStringLiteral(":/sysButton/close");
}

void tst_PicturePreload::handedOverIsWhatQPixmapLoads()
{
    QFETCH(QString, name);

    const QImage plain = QPixmap(name).toImage();
    QVERIFY(!plain.isNull());
    QPixmapCache::clear();

    PicturePreload preload({name});
    QCOMPARE(preload.handOver(), 1);
    QPixmap handed;
    QVERIFY(QPixmapCache::find(PicturePreload::cacheKey(name), &handed));

    // QPixmap finds the handed-over picture instead of decoding again ...
    const QPixmap loaded(name);
    QCOMPARE(loaded.cacheKey(), handed.cacheKey());
    // ... and it is the picture QPixmap would have made.
    QCOMPARE(loaded.hasAlphaChannel(), plain.hasAlphaChannel());
    QCOMPARE(loaded.toImage(), plain);
}

void tst_PicturePreload::unreadableIsLeftOut_data()
{
    QTest::addColumn<QString>("name");
    QVERIFY(m_dir.isValid());

    QFile broken(path("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n this is not a picture");
    broken.close();
    QTest::newRow("broken file") << broken.fileName();
    QFile truncated(path("truncated.png"));
    QVERIFY(gradient(QImage::Format_RGB32, false).save(truncated.fileName()));
    QVERIFY(truncated.resize(40));
    QTest::newRow("truncated file") << truncated.fileName();
    QTest::newRow("missing file") << path("missing.png");
    QTest::newRow("folder") << m_dir.path();
    QTest::newRow("missing resource") << QStringLiteral(":/sysButton/no_such_picture");
    QTest::newRow("empty name") << QString();
}

void tst_PicturePreload::unreadableIsLeftOut()
{
    QFETCH(QString, name);
    PicturePreload preload({name, QStringLiteral(":/sysButton/close")});
    QCOMPARE(preload.handOver(), 1);
    QVERIFY(QPixmap(name).isNull());
    QVERIFY(!QPixmap(QStringLiteral(":/sysButton/close")).isNull());
}

// The key holds the file's size and time, as QPixmap's does: a picture
// rewritten after it was handed over is decoded anew.
void tst_PicturePreload::changedFileIsReadAgain()
{
    const QString name = path("changing.png");
    QVERIFY(gradient(QImage::Format_RGB32, false).save(name));
    {
        PicturePreload preload({name});
        QCOMPARE(preload.handOver(), 1);
    }
    QCOMPARE(QPixmap(name).size(), QSize(37, 23));

    QImage bigger(50, 40, QImage::Format_RGB32);
    bigger.fill(Qt::red);
    QVERIFY(bigger.save(name));
    const QPixmap reread(name);
    QCOMPARE(reread.size(), QSize(50, 40));
    QCOMPARE(reread.toImage().pixelColor(3, 3), QColor(Qt::red));
}

// A preload dropped before it is handed over (the program leaving early)
// waits for its decoding and puts nothing in the cache.
void tst_PicturePreload::droppedUnhandedLeavesCacheAlone()
{
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        const QString name = path(QStringLiteral("many%1.png").arg(i));
        QVERIFY(gradient(QImage::Format_ARGB32, i % 2).save(name));
        names << name;
    }
    {
        PicturePreload preload(names);
    }
    QPixmap found;
    for (const QString &name : names)
        QVERIFY(!QPixmapCache::find(PicturePreload::cacheKey(name), &found));

    PicturePreload again(names);
    QCOMPARE(again.handOver(), names.size());
    QCOMPARE(again.handOver(), 0);
}

SONVI_RACE_CHECKED_TEST_MAIN(tst_PicturePreload)
#include "tst_picturepreload.moc"
