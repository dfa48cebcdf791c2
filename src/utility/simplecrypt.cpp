#include "utility/simplecrypt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtDebug>

#include <zlib.h>

namespace {

const char kVersion = 3;
const int kHashSize = 20;

quint16 checksumOf(const QByteArray &data)
{
    return qChecksum(data.constData(), uint(data.size()));
}

// Deciphered values are short texts (passwords, server addresses), but the
// server list comes over plain HTTP: a few hundred bytes of deflate can
// announce or expand to gigabytes. Nothing real comes near this.
constexpr qint64 kMaxInflatedSize = 1024 * 1024;

// The inverse of qCompress (a big-endian length, then a zlib stream), with
// the output held to kMaxInflatedSize whatever the length or the stream
// claims. qUncompress grows its buffer without limit. False for a damaged
// stream and for one that inflates beyond the cap.
bool inflateCapped(const QByteArray &compressed, QByteArray *out)
{
    if (compressed.size() < 4)
        return false;
    const quint32 announced = (quint32(quint8(compressed.at(0))) << 24) | (quint32(quint8(compressed.at(1))) << 16)
        | (quint32(quint8(compressed.at(2))) << 8) | quint32(quint8(compressed.at(3)));
    if (announced > kMaxInflatedSize)
        return false;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    stream.avail_in = uInt(compressed.size() - 4);

    QByteArray result;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const qint64 produced = qint64(sizeof(chunk) - stream.avail_out);
        if (result.size() + produced > kMaxInflatedSize) {
            status = Z_BUF_ERROR;
            break;
        }
        result.append(chunk, int(produced));
        // No progress with input left means a stream that ends early.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            status = Z_DATA_ERROR;
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return false;
    *out = result;
    return true;
}

} // namespace

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(quint64 newKey)
    : key(newKey)
{
    splitKey();
}

void SimpleCrypt::setKey(quint64 newKey)
{
    key = newKey;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    keyBytes.clear();
    keyBytes.reserve(8);
    for (int i = 0; i < 8; ++i)
        keyBytes.append(char((key >> (8 * i)) & 0xff));
}

QString SimpleCrypt::encryptToString(const QString &plaintext)
{
    return encryptToString(plaintext.toUtf8());
}

QString SimpleCrypt::encryptToString(QByteArray plaintext)
{
    return QString::fromLatin1(encryptToByteArray(plaintext).toBase64());
}

QByteArray SimpleCrypt::encryptToByteArray(const QString &plaintext)
{
    return encryptToByteArray(plaintext.toUtf8());
}

QByteArray SimpleCrypt::encryptToByteArray(QByteArray plaintext)
{
    if (keyBytes.isEmpty()) {
        qWarning("No key set.");
        lastError = ErrorNoKeySet;
        return QByteArray();
    }

    QByteArray data = plaintext;
    char flags = CryptoFlagNone;

    if (compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(data, 9);
        if (compressed.size() < data.size()) {
            data = compressed;
            flags |= CryptoFlagCompression;
        }
    } else if (compressionMode == CompressionAlways) {
        data = qCompress(data, 9);
        flags |= CryptoFlagCompression;
    }

    QByteArray integrity;
    if (integrityMode == ProtectionChecksum) {
        const quint16 sum = checksumOf(data);
        integrity.append(char(sum >> 8));
        integrity.append(char(sum & 0xff));
        flags |= CryptoFlagChecksum;
    } else if (integrityMode == ProtectionHash) {
        integrity = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
        flags |= CryptoFlagHash;
    }

    // The first byte only scrambles the chain so that equal texts give
    // different ciphertexts; the reading side throws it away unchecked.
    QByteArray block;
    block.reserve(1 + integrity.size() + data.size());
    block.append(char(QRandomGenerator::global()->generate() & 0xff));
    block.append(integrity);
    block.append(data);

    const int keyLength = keyBytes.size();
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        block[i] = char(block.at(i) ^ keyBytes.at(i % keyLength) ^ previous);
        previous = block.at(i);
    }

    QByteArray result;
    result.reserve(2 + block.size());
    result.append(kVersion);
    result.append(flags);
    result.append(block);
    lastError = ErrorNoError;
    return result;
}

QString SimpleCrypt::decryptToString(const QString &cyphertext)
{
    return decryptToString(QByteArray::fromBase64(cyphertext.toLatin1()));
}

QString SimpleCrypt::decryptToString(QByteArray cypher)
{
    const QByteArray plain = decryptToByteArray(cypher);
    return QString::fromUtf8(plain.constData(), plain.size());
}

QByteArray SimpleCrypt::decryptToByteArray(const QString &cyphertext)
{
    return decryptToByteArray(QByteArray::fromBase64(cyphertext.toLatin1()));
}

QByteArray SimpleCrypt::decryptToByteArray(QByteArray cypher)
{
    if (keyBytes.isEmpty()) {
        qWarning("No key set.");
        lastError = ErrorNoKeySet;
        return QByteArray();
    }

    if (cypher.size() < 3)
        return QByteArray();

    if (cypher.at(0) != kVersion) {
        lastError = ErrorUnknownVersion;
        qWarning("Invalid version or not a cyphertext.");
        return QByteArray();
    }

    const char flags = cypher.at(1);
    QByteArray block = cypher.mid(2);

    const int keyLength = keyBytes.size();
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        const char current = block.at(i);
        block[i] = char(current ^ previous ^ keyBytes.at(i % keyLength));
        previous = current;
    }

    QByteArray data = block.mid(1);

    if (flags & CryptoFlagChecksum) {
        if (data.size() < 2) {
            lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const quint16 stored = quint16((quint8(data.at(0)) << 8) | quint8(data.at(1)));
        data.remove(0, 2);
        if (stored != checksumOf(data)) {
            lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    } else if (flags & CryptoFlagHash) {
        if (data.size() < kHashSize) {
            lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = data.left(kHashSize);
        data.remove(0, kHashSize);
        if (stored != QCryptographicHash::hash(data, QCryptographicHash::Sha1)) {
            lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
    }

    if (flags & CryptoFlagCompression) {
        // A stream that cannot be inflated, or only to more than any real
        // value holds, is damaged data, not an empty value: report it like
        // any other integrity failure.
        QByteArray inflated;
        if (!inflateCapped(data, &inflated)) {
            lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        data = inflated;
    }

    lastError = ErrorNoError;
    return data;
}
