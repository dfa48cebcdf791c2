/*
 * Tests the picture labels ImageView and RoundImageView against local files, resources and a web
 * service run inside the test. Setup starts the service, registers small generated pictures and
 * points the program's image cache at a temporary directory. The tests then call setPicName and
 * read the label's pixmap back to check size, colour and mask. Web tests poll the event loop until
 * the label changes, and several also look in the cache directory. Cache and service are shared by
 * the whole run, so files and settings left by one test are still there for the next.
 */
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../../connectionguard.h"
#include "fakeservice.h"
#include "hugepicture.h"
#include "utility/globalvariables.h"
#include "widgets/imageview.h"
#include "widgets/picturelimit.h"
#include "widgets/roundimageview.h"
#include "widgets/webpicture.h"

namespace {

// Encodes a plain picture in memory, so the service can serve it without a file on disk. The
// buffer writes straight into bytes, which must therefore outlive it.
QByteArray pngBytes(const QColor &colour, const QSize &size = QSize(120, 120))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An empty label gives a null image, and the tests rely on that to tell "nothing shown" from
// "picture shown". The conversion to ARGB32 provides an alpha channel, so the corner checks work
// for any pixmap format.
QImage shown(QLabel &label)
{
    return label.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first. A slot
// ending in _data supplies the rows for the test of the same name.
class tst_ImageView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localPicture();
    void roundedMasks_data();
    void roundedMasks();
    void webPictureIsDownloadedAndCached();
    void failedDownloadShowsTheUserPicture();
    void bodyThatIsNoPicture();
    void latestRequestWins();
    void oversizedPictureIsRefused_data();
    void oversizedPictureIsRefused();
    void overlongDownloadIsCutOff();
    void webAddressRule_data();
    void webAddressRule();
    void webAddressWithoutScheme();
    void anyPressClicks();

private:
    // Both directories are removed when the test object is destroyed. The cache holds what the
    // labels store, while m_files holds pictures the tests write themselves, so the two cannot be
    // confused.
    QTemporaryDir m_cache;
    QTemporaryDir m_files;
    FakeService m_service;
};

void tst_ImageView::initTestCase()
{
    ConnectionGuard::install();
    QVERIFY(m_service.start());
    // This must be set before a label downloads something, or the files would land in another
    // cache directory.
    GlobalVariables::folder_root_images_cache = m_cache.path();
    // The address ends in .jpg but the body is PNG. The cache test uses this mismatch to see which
    // format is written to disk.
    m_service.setFile(QStringLiteral("/Pic120/42.jpg"), pngBytes(Qt::red), "image/png");
    m_service.setFile(QStringLiteral("/Pic120/43.png"), pngBytes(Qt::blue), "image/png");
    m_service.setFile(QStringLiteral("/Pic120/junk.png"), "not a picture", "image/png");
    m_service.setFile(QStringLiteral("/slow/7.png"), pngBytes(Qt::green), "image/png");
}

void tst_ImageView::localPicture()
{
    const QString path = m_files.filePath(QStringLiteral("local.png"));
    // The pixels are left undefined because this test compares sizes and not colours.
    QImage(20, 10, QImage::Format_RGB32).save(path);
    ImageView view;
    QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(view.testAttribute(Qt::WA_MouseTracking));
    view.setPicName(path, 50, 50);
    QCOMPARE(view.size(), QSize(50, 50));
    QCOMPARE(view.picName(), path);
    QVERIFY(view.hasScaledContents());
    QCOMPARE(shown(view).size(), QSize(20, 10)); // scaled by the label, not here

    // A resource, given with or without the slash after ":".
    view.setPicName(QStringLiteral(":sysButton/user"), 50, 50);
    QCOMPARE(shown(view).size(), QSize(114, 114));

    // A path that does not load empties the label.
    view.setPicName(m_files.filePath(QStringLiteral("missing.png")), 50, 50);
    // The label held the user picture just before, so a null image here proves that it was
    // cleared.
    QVERIFY(shown(view).isNull());
}

void tst_ImageView::roundedMasks_data()
{
    QTest::addColumn<bool>("round");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("cornerCut");

    QTest::newRow("square ImageView") << false << 50 << QSize(120, 120) << false;
    QTest::newRow("rounded ImageView is a circle") << true << 40 << QSize(40, 40) << true;
    // The width of 41 is odd, and the expected picture is 40 x 40: one pixel narrower, and square
    // although the label is 48 high.
    QTest::newRow("RoundImageView, odd width") << true << 41 << QSize(40, 40) << true;
}

void tst_ImageView::roundedMasks()
{
    QFETCH(bool, round);
    QFETCH(int, width);
    QFETCH(QSize, pictureSize);
    QFETCH(bool, cornerCut);
    const QString path = m_files.filePath(QStringLiteral("red.png"));
    QImage red(120, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(path);

    QImage image;
    // Odd widths select RoundImageView and even ones ImageView, so the row's width also picks the
    // class. The round column matters just for the even rows.
    if (width % 2) {
        RoundImageView view;
        view.setPicName(path, width, 48);
        QCOMPARE(view.size(), QSize(width, 48));
        QVERIFY(!view.hasScaledContents());
        image = shown(view);
    } else {
        ImageView view(round);
        view.setPicName(path, width, width);
        image = shown(view);
    }
    QCOMPARE(image.size(), pictureSize);
    const QPoint centre(image.width() / 2, image.height() / 2);
    QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
    // Compares two booleans: the corner pixel must be fully transparent when the row expects a cut
    // corner, and must not be when it does not.
    QCOMPARE(qAlpha(image.pixel(0, 0)) == 0, cornerCut);
    if (cornerCut) {
        QCOMPARE(image.pixelColor(0, centre.y()).red(), 255); // the circle reaches the edge midpoints
    }
}

void tst_ImageView::webPictureIsDownloadedAndCached()
{
    ImageView view;
    const QString address = m_service.baseUrl() + QStringLiteral("/Pic120/42.jpg");
    view.setPicName(address, 50, 50);
    // The download finishes in the event loop, so the check is repeated until a picture appears or
    // 30 seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(!shown(view).isNull(), 30000);
    QCOMPARE(shown(view).pixelColor(10, 10), QColor(Qt::red));
    // Stored under the last part of the address, in the format its suffix names.
    const QString cached = m_cache.filePath(QStringLiteral("42.jpg"));
    QVERIFY(QFile::exists(cached));
    QFile file(cached);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The served body was PNG, yet the cached file starts with the JPEG marker bytes. The picture
    // was encoded again for its .jpg name and not copied as received.
    QVERIFY(file.read(3).startsWith("\xff\xd8")); // JPEG

    RoundImageView round;
    round.setPicName(m_service.baseUrl() + QStringLiteral("/Pic120/43.png"), 48, 48);
    QTRY_VERIFY_WITH_TIMEOUT(!shown(round).isNull(), 30000);
    QCOMPARE(shown(round).size(), QSize(48, 48));
    QCOMPARE(shown(round).pixelColor(24, 24), QColor(Qt::blue));
    QVERIFY(QFile::exists(m_cache.filePath(QStringLiteral("43.png"))));
}

void tst_ImageView::failedDownloadShowsTheUserPicture()
{
    ImageView view(true);
    // No file is registered under this address, so the request fails.
    view.setPicName(m_service.baseUrl() + QStringLiteral("/Pic120/none.jpg"), 40, 40);
    QTRY_VERIFY_WITH_TIMEOUT(!shown(view).isNull(), 30000);
    // The expected picture is scaled to the label's 40 x 40 and compared at its centre, where the
    // circular mask does not reach.
    const QImage expected = QImage(QStringLiteral(":/sysButton/user")).scaled(40, 40);
    QCOMPARE(shown(view).pixelColor(20, 20), expected.pixelColor(20, 20));
    QCOMPARE(qAlpha(shown(view).pixel(0, 0)), 0); // masked like every picture of this label
    QVERIFY(!QFile::exists(m_cache.filePath(QStringLiteral("none.jpg"))));
}

void tst_ImageView::bodyThatIsNoPicture()
{
    const QString path = m_files.filePath(QStringLiteral("start.png"));
    QImage(10, 10, QImage::Format_RGB32).save(path);
    ImageView view;
    // A local picture is shown first so that the change to empty can be seen. A new label is empty
    // from the start, and the wait below would pass before any answer came.
    view.setPicName(path, 30, 30);
    QVERIFY(!shown(view).isNull());
    view.setPicName(m_service.baseUrl() + QStringLiteral("/Pic120/junk.png"), 30, 30);
    QTRY_VERIFY_WITH_TIMEOUT(shown(view).isNull(), 30000);
    // Unlike a failed download, a body that cannot be decoded leaves the label empty instead of
    // showing the user picture. Neither is cached.
    QVERIFY(!QFile::exists(m_cache.filePath(QStringLiteral("junk.png"))));
}

void tst_ImageView::latestRequestWins()
{
    // A slow first answer must not replace the picture asked for later.
    m_service.setFailure(QStringLiteral("/slow/7.png"), FakeService::Delay, 600);
    const QString path = m_files.filePath(QStringLiteral("later.png"));
    QImage later(10, 10, QImage::Format_RGB32);
    later.fill(Qt::magenta);
    later.save(path);

    ImageView view;
    view.setPicName(m_service.baseUrl() + QStringLiteral("/slow/7.png"), 30, 30);
    view.setPicName(path, 30, 30);
    // The first answer is held back for 600 ms. Waiting 1200 lets it arrive before the check;
    // polling for magenta would succeed at once and miss a late overwrite.
    QTest::qWait(1200);
    QCOMPARE(shown(view).pixelColor(5, 5), QColor(Qt::magenta));
}

void tst_ImageView::oversizedPictureIsRefused_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The rows cover different shapes: 100 million pixels, then 20 million in a strip, then
    // 200,000 with one long side. The last shows that a limit on pixel count alone would not be
    // enough.
    QTest::newRow("10000 x 10000") << 10000 << 10000;
    QTest::newRow("a long strip") << 100000 << 200;
    // Few pixels, but a side longer than any picture the program reads.
    QTest::newRow("a side too long") << 5000 << 40;
}

void tst_ImageView::oversizedPictureIsRefused()
{
    // A picture that claims more pixels than any label could use is not
    // decoded (gigabytes, and the window stands still meanwhile): the label
    // shows the user picture, as for a failed download, and caches nothing.
    QFETCH(int, width);
    QFETCH(int, height);
    // The name carries the row's size, as in huge5000x40.jpg. Rows therefore cannot find each
    // other's files in the shared cache.
    const QString name = QStringLiteral("huge%1x%2.jpg").arg(width).arg(height);
    m_service.setFile(QStringLiteral("/Pic120/") + name, HugePicture::monoPng(width, height), "image/png");

    ImageView view;
    view.setPicName(m_service.baseUrl() + QStringLiteral("/Pic120/") + name, 50, 50);
    QTRY_VERIFY_WITH_TIMEOUT(!shown(view).isNull(), 30000);
    const QImage user(QStringLiteral(":/sysButton/user"));
    // This view has no round mask, so the user picture keeps its own size. It is 114 x 114, which
    // makes 57, 57 its centre.
    QCOMPARE(shown(view).size(), user.size());
    QCOMPARE(shown(view).pixelColor(57, 57), user.pixelColor(57, 57));
    QVERIFY(!QFile::exists(m_cache.filePath(name)));
}

void tst_ImageView::overlongDownloadIsCutOff()
{
    // An answer far longer than any picture (a page, a stream) is not held
    // in memory to its end: the download is cut off and counts as failed.
    const QByteArray body(int(PictureLimit::kMostBytes + 1024 * 1024), 'x');
    m_service.setFile(QStringLiteral("/Pic120/heavy.jpg"), body, "image/jpeg");
    ImageView view;
    view.setPicName(m_service.baseUrl() + QStringLiteral("/Pic120/heavy.jpg"), 50, 50);
    QTRY_VERIFY_WITH_TIMEOUT(!shown(view).isNull(), 30000);
    QCOMPARE(shown(view).size(), QImage(QStringLiteral(":/sysButton/user")).size());
    QVERIFY(!QFile::exists(m_cache.filePath(QStringLiteral("heavy.jpg"))));
}

void tst_ImageView::webAddressRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("requested");

    // The service's port is known at run time only, so the address carries %1 and the test fills
    // it in.
    QTest::newRow("http address") << "http://127.0.0.1:%1/Pic120/42.jpg" << true;
    QTest::newRow("capital scheme is fetched too") << "HTTP://127.0.0.1:%1/Pic120/42.jpg" << true;
    QTest::newRow("local path") << "/nothing/here/Pic120/42.jpg" << false;
}

void tst_ImageView::webAddressRule()
{
    QFETCH(QString, path);
    QFETCH(bool, requested);
    const int before = m_service.requests().size();
    ImageView view;
    view.setPicName(path.arg(m_service.port()), 20, 20);
    if (requested) {
        QTRY_VERIFY_WITH_TIMEOUT(!shown(view).isNull(), 30000);
        // Exactly one more request is expected, even though an earlier test in a full run has left
        // 42.jpg in the cache.
        QCOMPARE(m_service.requests().size(), before + 1);
    } else {
        // There is no change to wait for here. The pause gives a request sent by mistake time to
        // reach the service before the count is compared.
        QTest::qWait(200);
        QVERIFY(shown(view).isNull());
        QCOMPARE(m_service.requests().size(), before);
    }
}

void tst_ImageView::webAddressWithoutScheme()
{
    // "www." anywhere counts, with or without a scheme.
    QVERIFY(WebPicture::isWebAddress(QStringLiteral("www.example.invalid/p.jpg")));
    QVERIFY(WebPicture::isWebAddress(QStringLiteral("/folder/www.x.png")));
    QVERIFY(!WebPicture::isWebAddress(QStringLiteral("WWW.example.invalid/p.jpg")));
    QVERIFY(!WebPicture::isWebAddress(QStringLiteral(":/sysButton/user")));
    // An image host that serves https, in any case, is remote as well.
    QVERIFY(WebPicture::isWebAddress(QStringLiteral("https://img.example.invalid/Pic120/42.jpg")));
    QVERIFY(WebPicture::isWebAddress(QStringLiteral("HTTPS://img.example.invalid/Pic120/42.jpg")));
    QVERIFY(WebPicture::isWebAddress(QStringLiteral("Http://img.example.invalid/Pic120/42.jpg")));
}

void tst_ImageView::anyPressClicks()
{
    QWidget parent;
    auto *view = new ImageView(&parent);
    auto *round = new RoundImageView(&parent);
    QSignalSpy viewClicks(view, &ImageView::signal_click);
    QSignalSpy roundClicks(round, &RoundImageView::signal_click);
    // A click sends a press and a release. Three buttons must give three signals per label; a
    // label that signalled on both would reach six.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(view, b);
        QTest::mouseClick(round, b);
    }
    QCOMPARE(viewClicks.count(), 3);
    QCOMPARE(roundClicks.count(), 3);
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_ImageView)
#include "tst_imageview.moc"
