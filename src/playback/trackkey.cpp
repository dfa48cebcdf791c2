#include "playback/trackkey.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

QMutex &issuedLock()
{
    static QMutex lock;
    return lock;
}

// Guarded by issuedLock(). Every key next() can make is a decimal number of
// at most 17 digits without a leading zero, so it is kept as that number: a
// few hundred thousand keys (issued and stored) then cost a few megabytes.
QSet<qint64> &issuedKeys()
{
    static QSet<qint64> keys;
    return keys;
}

// The number of a key text in the form next() makes; false for any other
// text, which can then never equal an issued key.
bool keyNumber(const QString &key, qint64 *number)
{
    if (key.isEmpty() || key.size() > 18 || key.at(0) == QLatin1Char('0'))
        return false;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *number = key.toLongLong(&ok);
    return ok;
}

} // namespace

QString TrackKey::format(const QDateTime &moment)
{
    const QTime time = moment.time();
    return QStringLiteral("%1%2%3%4%5")
        .arg(moment.date().toString(QStringLiteral("yyyyMMdd")), QString::number(time.hour()),
             QString::number(time.minute()), QString::number(time.second()), QString::number(time.msec()));
}

QString TrackKey::next(const Clock &clock)
{
    // One reading gives date and time together, so a key made at midnight
    // cannot pair one day's date with the next day's time.
    const Clock read = clock ? clock : Clock([] { return QDateTime::currentDateTime(); });
    QDateTime moment = read();

    QMutexLocker locker(&issuedLock());
    // A burst of files runs ahead of the clock by a millisecond a key rather
    // than waiting for it, so a large folder is not held to 1000 files a
    // second; the keys keep their form and stay close to the real time.
    static QDateTime lastMoment;
    if (lastMoment.isValid() && moment <= lastMoment)
        moment = lastMoment.addMSecs(1);
    QString key = format(moment);
    qint64 number = 0;
    while (keyNumber(key, &number) && issuedKeys().contains(number)) {
        moment = moment.addMSecs(1);
        key = format(moment);
    }
    lastMoment = moment;
    if (keyNumber(key, &number))
        issuedKeys().insert(number);
    return key;
}

void TrackKey::reserve(const QStringList &keys)
{
    QMutexLocker locker(&issuedLock());
    for (const QString &key : keys) {
        qint64 number = 0;
        if (keyNumber(key, &number))
            issuedKeys().insert(number);
    }
}
