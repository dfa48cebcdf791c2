#include "utility/simplecrypt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtDebug>

namespace {

const char kVersion = 3;
const int kHashSize = 20;

quint16 checksumOf(const QByteArray &data)
{
    return qChecksum(data.constData(), uint(data.size()));
}

// qUncompress answers an empty array both for a stream that held no data and
// for one it could not inflate. The leading big-endian length tells them apart:
// only a stream that announces zero bytes may come back empty.
bool announcesEmptyData(const QByteArray &compressed)
{
    if (compressed.size() < 4)
        return false;
    return compressed.at(0) == 0 && compressed.at(1) == 0
        && compressed.at(2) == 0 && compressed.at(3) == 0;
}

} // namespace

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(quint64 key)
    : key(key)
{
    splitKey();
}

void SimpleCrypt::setKey(quint64 key)
{
    this->key = key;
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
        const QByteArray inflated = qUncompress(data);
        // A stream that cannot be inflated is damaged data, not an empty
        // value: report it like any other integrity failure.
        if (inflated.isEmpty() && !announcesEmptyData(data)) {
            lastError = ErrorIntegrityFailed;
            return QByteArray();
        }
        data = inflated;
    }

    lastError = ErrorNoError;
    return data;
}
