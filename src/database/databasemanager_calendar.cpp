/*
 * Keeps the replaceable source of today's date, guarded by m_stateLock.
 */
#include "database/databasemanager.h"


void DatabaseManager::setDateSource(DateSource source)
{
    std::lock_guard<std::mutex> locker(m_stateLock);
    m_dateSource = std::move(source);
}

QDate DatabaseManager::today() const
{
    // Copied under the lock, called after its release: a source that takes this non-recursive
    // mutex would otherwise deadlock.
    DateSource source;
    {
        std::lock_guard<std::mutex> locker(m_stateLock);
        source = m_dateSource;
    }
    return source ? source() : QDate::currentDate();
}
