#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Symmetric cipher for short texts: stored passwords, media-server addresses
// and the installer-channel report. The format (version byte 3, flags byte,
// chained XOR block with a random first byte, optional qCompress and a
// checksum or SHA-1) is shared with the service, so it must stay byte-exact.
// Objects are not shared between threads; each use makes its own.
class SimpleCrypt
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error { ErrorNoError = 0, ErrorNoKeySet = 1, ErrorUnknownVersion = 2, ErrorIntegrityFailed = 3 };
    enum CryptoFlag { CryptoFlagNone = 0, CryptoFlagCompression = 0x01, CryptoFlagChecksum = 0x02, CryptoFlagHash = 0x04 };

    SimpleCrypt();
    explicit SimpleCrypt(quint64 key);

    void setKey(quint64 key);
    bool hasKey() const { return !keyBytes.isEmpty(); }

    void setCompressionMode(int mode) { compressionMode = mode; }
    int getCompressionMode() const { return compressionMode; }
    void setIntegrityProtectionMode(int mode) { integrityMode = mode; }
    int getIntegrityProtectionMode() const { return integrityMode; }
    int getLastError() const { return lastError; }

    QString encryptToString(const QString &plaintext);
    QString encryptToString(QByteArray plaintext);
    QByteArray encryptToByteArray(const QString &plaintext);
    QByteArray encryptToByteArray(QByteArray plaintext);

    QString decryptToString(const QString &cyphertext);
    QString decryptToString(QByteArray cypher);
    QByteArray decryptToByteArray(const QString &cyphertext);
    QByteArray decryptToByteArray(QByteArray cypher);

private:
    void splitKey();

    quint64 key = 0;
    QVector<char> keyBytes;
    int compressionMode = CompressionAuto;
    int integrityMode = ProtectionChecksum;
    int lastError = ErrorNoError;
};
