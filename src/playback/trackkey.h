#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The local unique key of a track loaded from a file: the date as "yyyyMMdd"
// followed by the hour, minute, second and millisecond in decimal without
// padding (09:05:07.045 on 13 December 2026 gives 2026121395745). The store
// links a song to its lists by this key, so two tracks must never share one.
// The form alone does not promise that: two tracks read within one
// millisecond get the same text, and so do some different times of one day
// (1:12:34.005 and 11:02:03.045 both end in 112345), and a later run on the
// same day meets the keys an earlier run stored. next() therefore remembers
// every key it handed out in this process and every key the store holds
// (reserve()), and when a key is taken moves on a millisecond at a time until
// it has one that is free.
//
// Threads: next() may be called from any thread; the remembered keys are
// guarded by a lock.
class TrackKey
{
public:
    using Clock = std::function<QDateTime()>;

    // A key no earlier call of this process returned and no reserved key
    // equals. clock defaults to the local clock; tests pass their own.
    static QString next(const Clock &clock = Clock());
    // count such keys from one reading of the clock, in the order they
    // would come from as many calls of next().
    static QStringList next(int count, const Clock &clock = Clock());

    // Keys stored by earlier runs, which next() must never hand out again.
    // The store passes what it holds when it opens, before tracks are
    // loaded. Texts that next() could not produce are ignored.
    static void reserve(const QStringList &keys);
    // A key that came from elsewhere (the phone announces its own) and is
    // to be stored: false when next() has handed it out or been told of it;
    // otherwise next() never hands it out from now on. A text next() could
    // not produce is always free.
    static bool claim(const QString &key);
    // The store reads its keys on a thread of its own, so that a large
    // library does not hold up the start: between beginReservation() and the
    // matching endReservation() next() waits rather than hand out a key the
    // store may hold. Every begin must be ended, whatever the reading gave.
    static void beginReservation();
    static void endReservation();

    // The key text of one moment, without the uniqueness check.
    static QString format(const QDateTime &moment);
};
