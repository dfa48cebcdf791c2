/*
 * Turns a text into a QR picture file: write() calls render(), which calls modules() for the black
 * and white squares. A text that gives no code is not an error on the way: modules() reports width
 * 0, render() leaves the picture white and write() still saves it.
 */
#include "transfer/qrpicture.h"

#include <QDir>
#include <QPainter>

#include <qrencode.h>

#include "utility/globalvariables.h"

QString QrPicture::path()
{
    return QDir(GlobalVariables::folder_root_images).filePath(QStringLiteral("qr.jpg"));
}

QVector<bool> QrPicture::modules(const QString &text, int *width)
{
    *width = 0;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    QRcode *code = QRcode_encodeString(bytes.constData(), 1, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return {};
    const int w = qMax(1, code->width);
    QVector<bool> result(w * w);
    // Only the lowest bit of each byte is the colour; the library keeps other facts about the
    // module in the rest.
    for (int i = 0; i < w * w; ++i)
        result[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    *width = w;
    return result;
}

QImage QrPicture::render(const QString &text, int size)
{
    if (size <= 0)
        return QImage();
    // Painted in grey levels: a painter cannot draw into a one-bit image,
    // and a JPEG holds grey levels anyway.
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    int width = 0;
    const QVector<bool> code = modules(text, &width);
    if (width > 0) {
        QPainter painter(&image);
        // Without a pen each square fills just its 6 px: 21 modules end at 10 + 21 * 6 = 136,
        // inside the default 150.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < width; ++x) {
                if (code.at(y * width + x))
                    painter.drawRect(QRectF(Margin + ModuleSize * x, Margin + ModuleSize * y, ModuleSize, ModuleSize));
            }
        }
    }
    return image;
}

bool QrPicture::write(const QString &text, const QString &path, int size)
{
    if (size <= 0 || path.isEmpty())
        return false;
    return render(text, size).save(path, "JPG");
}
