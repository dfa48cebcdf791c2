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

// Guarded by issuedLock(). Keys are short and a session loads at most some
// hundred thousand files, so keeping all of them costs a few megabytes.
QSet<QString> &issuedKeys()
{
    static QSet<QString> keys;
    return keys;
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
    while (issuedKeys().contains(key)) {
        moment = moment.addMSecs(1);
        key = format(moment);
    }
    lastMoment = moment;
    issuedKeys().insert(key);
    return key;
}
