#include "playback/trackkey.h"

#include <QSet>

#include <condition_variable>
#include <mutex>

namespace {

std::mutex &issuedLock()
{
    // A standard mutex rather than QMutex, so that thread checkers see it.
    static std::mutex lock;
    return lock;
}

// Reservations under way (guarded by issuedLock()), and the signal that one
// ended.
int &pendingReservations()
{
    static int pending = 0;
    return pending;
}

std::condition_variable &reservationEnded()
{
    static std::condition_variable ended;
    return ended;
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

QString keyText(const QString &day, const QTime &time)
{
    QString key;
    key.reserve(day.size() + 9);
    key += day;
    key += QString::number(time.hour());
    key += QString::number(time.minute());
    key += QString::number(time.second());
    key += QString::number(time.msec());
    return key;
}

} // namespace

QString TrackKey::format(const QDateTime &moment)
{
    return keyText(moment.date().toString(QStringLiteral("yyyyMMdd")), moment.time());
}

QString TrackKey::next(const Clock &clock)
{
    return next(1, clock).constFirst();
}

QStringList TrackKey::next(int count, const Clock &clock)
{
    QStringList keys;
    if (count <= 0)
        return keys;
    keys.reserve(count);
    // One reading gives date and time together, so a key made at midnight
    // cannot pair one day's date with the next day's time.
    const Clock read = clock ? clock : Clock([] { return QDateTime::currentDateTime(); });
    QDateTime moment = read();

    std::unique_lock<std::mutex> locker(issuedLock());
    reservationEnded().wait(locker, [] { return pendingReservations() == 0; });
    // A burst of files runs ahead of the clock by a millisecond a key rather
    // than waiting for it, so a large folder is not held to 1000 files a
    // second; the keys keep their form and stay close to the real time.
    static QDateTime lastMoment;
    if (lastMoment.isValid() && moment <= lastMoment)
        moment = lastMoment.addMSecs(1);
    if (!moment.isValid()) {
        while (keys.size() < count)
            keys << QString();
        return keys;
    }
    // The following milliseconds are counted on the moment's own date and
    // time of day rather than converted from the clock one by one: a batch
    // of keys costs one reading of the time zone, not one per key.
    QDate date = moment.date();
    QString day = date.toString(QStringLiteral("yyyyMMdd"));
    int msOfDay = moment.time().msecsSinceStartOfDay();
    constexpr int kMsPerDay = 24 * 60 * 60 * 1000;
    for (;;) {
        const QString key = keyText(day, QTime::fromMSecsSinceStartOfDay(msOfDay));
        qint64 number = 0;
        const bool numeric = keyNumber(key, &number);
        if (!numeric || !issuedKeys().contains(number)) {
            if (numeric)
                issuedKeys().insert(number);
            keys << key;
            if (keys.size() == count)
                break;
        }
        if (++msOfDay == kMsPerDay) {
            msOfDay = 0;
            date = date.addDays(1);
            day = date.toString(QStringLiteral("yyyyMMdd"));
        }
    }
    moment.setDate(date);
    moment.setTime(QTime::fromMSecsSinceStartOfDay(msOfDay));
    lastMoment = moment;
    return keys;
}

void TrackKey::reserve(const QStringList &keys)
{
    std::lock_guard<std::mutex> locker(issuedLock());
    for (const QString &key : keys) {
        qint64 number = 0;
        if (keyNumber(key, &number))
            issuedKeys().insert(number);
    }
}

bool TrackKey::claim(const QString &key)
{
    qint64 number = 0;
    if (!keyNumber(key, &number))
        return true;
    std::unique_lock<std::mutex> locker(issuedLock());
    reservationEnded().wait(locker, [] { return pendingReservations() == 0; });
    if (issuedKeys().contains(number))
        return false;
    issuedKeys().insert(number);
    return true;
}

void TrackKey::beginReservation()
{
    std::lock_guard<std::mutex> locker(issuedLock());
    ++pendingReservations();
}

void TrackKey::endReservation()
{
    {
        std::lock_guard<std::mutex> locker(issuedLock());
        if (pendingReservations() > 0)
            --pendingReservations();
    }
    reservationEnded().notify_all();
}
