#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// A black one-bit PNG of the given size, built row by row: a few kilobytes
// on the wire however many pixels it claims, without a picture of that size
// in the test's own process.
namespace HugePicture {

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray typed = QByteArray(type) + data;
    out.writeRawData(typed.constData(), typed.size());
    out << crc32(typed);
    return chunk;
}

inline QByteArray monoPng(int width, int height)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << quint32(width) << quint32(height) << quint8(1) << quint8(0) << quint8(0) << quint8(0) << quint8(0);
    const QByteArray raw(height * (1 + (width + 7) / 8), '\0');
    const QByteArray deflated = qCompress(raw, 9).mid(4); // a zlib stream without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", deflated)
        + pngChunk("IEND", QByteArray());
}

} // namespace HugePicture
