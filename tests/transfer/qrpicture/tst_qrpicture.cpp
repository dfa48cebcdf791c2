// The QR picture the phone app scans: every module readable from the saved
// picture, and the sizes and addresses it refuses or draws blank.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "transfer/qrpicture.h"

class tst_QrPicture : public QObject
{
    Q_OBJECT

private slots:
    void qrPictureHoldsTheText();
    void qrPictureEdgeCases();
};

void tst_QrPicture::qrPictureHoldsTheText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.jpg"));
    const QString address = QStringLiteral("192.168.100.123");
    QVERIFY(QrPicture::write(address, path, 150));

    int width = 0;
    const QVector<bool> code = QrPicture::modules(address, &width);
    // An address of at most 15 characters fits a version 1 code.
    QCOMPARE(width, 21);

    QImage picture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(150, 150));
    // Every module, read back at its centre from the saved JPEG.
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            const int px = QrPicture::Margin + QrPicture::ModuleSize * x + QrPicture::ModuleSize / 2;
            const int py = QrPicture::Margin + QrPicture::ModuleSize * y + QrPicture::ModuleSize / 2;
            const bool dark = qGray(picture.pixel(px, py)) < 128;
            QVERIFY2(dark == code.at(y * width + x), qPrintable(QStringLiteral("module %1,%2").arg(x).arg(y)));
        }
    }
    // The code ends at 10 + 6 * 21 = 136 px; the rest is white.
    QVERIFY(qGray(picture.pixel(140, 140)) > 200);
    QVERIFY(qGray(picture.pixel(5, 5)) > 200);
}

void tst_QrPicture::qrPictureEdgeCases()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.jpg"));
    QVERIFY(!QrPicture::write(QStringLiteral("10.0.0.1"), path, 0));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QrPicture::write(QStringLiteral("10.0.0.1"), QString(), 150));

    // No address (no network): a plain white picture, still written.
    QVERIFY(QrPicture::write(QString(), path, 150));
    QImage blank(path);
    QCOMPARE(blank.size(), QSize(150, 150));
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 150; x += 7)
            QVERIFY(qGray(blank.pixel(x, y)) > 200);
}

QTEST_MAIN(tst_QrPicture)
#include "tst_qrpicture.moc"
