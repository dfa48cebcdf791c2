#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// The QR picture that the phone app scans to find this computer: the
// computer's address as a QR code (version 1 up, level L, 8-bit, case
// sensitive), drawn black on white, each module 6 px square, starting
// 10 px from the left and top edges, in a size x size picture saved as a
// JPEG. The main window writes it at start-up; the phone-transfer page
// reads it, and rewrites it when the address changes, at the same path().
//
// Stateless; any thread (QImage only).
class QrPicture
{
public:
    QrPicture() = delete;

    static const int ModuleSize = 6;
    static const int Margin = 10;

    // "qr.jpg" inside the images folder (GlobalVariables::folder_root_images).
    static QString path();

    // The modules of the code for text, row by row (width x width entries,
    // true for black); empty when the encoder gives no code (an empty text).
    static QVector<bool> modules(const QString &text, int *width);

    // The picture: white, with the modules of text painted when there are
    // any. A null image for size 0.
    static QImage render(const QString &text, int size);

    // Writes the picture of text to path. False, and nothing written, for
    // size 0 or an empty path; otherwise the result of saving.
    static bool write(const QString &text, const QString &path, int size = 150);
};
