#include "database/storefull.h"

#include "database/runnotice.h"

#include <QSqlError>
#include <QtDebug>

#include <sqlite3.h>

#include <atomic>

namespace {

RunNotice &notice()
{
    static RunNotice n;
    return n;
}

std::atomic<bool> logged{false};

} // namespace

void StoreFull::setNotice(std::function<void()> told)
{
    notice().setNotice(std::move(told));
}

bool StoreFull::noteCode(int sqliteCode)
{
    // The driver gives plain result codes; a connection with extended codes
    // switched on gives SQLITE_FULL in the low byte all the same.
    if ((sqliteCode & 0xff) != SQLITE_FULL)
        return false;
    if (!logged.exchange(true))
        qWarning() << "Store: the disk is full; writes to the store are not saved";
    notice().tell();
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
