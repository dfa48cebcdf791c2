#include "database/storefull.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlError>
#include <QtDebug>

#include <sqlite3.h>

#include <mutex>

namespace {

struct State
{
    std::mutex lock;
    std::function<void()> notice;
    // Noted while no notice was set: owed to the next one.
    bool owed = false;
    bool told = false;
    bool logged = false;
};

State &state()
{
    static State s;
    return s;
}

// Called with the lock held.
void tellLocked(State &s)
{
    if (s.told || !s.notice || !QCoreApplication::instance()) {
        s.owed = !s.told;
        return;
    }
    s.told = true;
    s.owed = false;
    // Queued: the failing write may run on a worker, or inside a statement
    // whose caller must not see a dialog open under it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), s.notice, Qt::QueuedConnection);
}

} // namespace

void StoreFull::setNotice(std::function<void()> notice)
{
    State &s = state();
    std::lock_guard<std::mutex> locker(s.lock);
    s.notice = std::move(notice);
    s.told = false;
    if (s.owed)
        tellLocked(s);
}

bool StoreFull::noteCode(int sqliteCode)
{
    // The driver gives plain result codes; a connection with extended codes
    // switched on gives SQLITE_FULL in the low byte all the same.
    if ((sqliteCode & 0xff) != SQLITE_FULL)
        return false;
    State &s = state();
    std::lock_guard<std::mutex> locker(s.lock);
    if (!s.logged)
        qWarning() << "Store: the disk is full; writes to the store are not saved";
    s.logged = true;
    tellLocked(s);
    return true;
}

bool StoreFull::note(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    bool isNumber = false;
    const int code = error.nativeErrorCode().toInt(&isNumber);
    return isNumber && noteCode(code);
}
