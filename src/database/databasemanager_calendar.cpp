#include "database/databasemanager.h"

#include <QMutexLocker>

void DatabaseManager::setDateSource(DateSource source)
{
    QMutexLocker locker(&m_stateLock);
    m_dateSource = std::move(source);
}

QDate DatabaseManager::today() const
{
    DateSource source;
    {
        QMutexLocker locker(&m_stateLock);
        source = m_dateSource;
    }
    return source ? source() : QDate::currentDate();
}
