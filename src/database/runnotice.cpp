/*
 * Queues the notice to the event loop under one lock, or records the request as owed.
 */
#include "database/runnotice.h"

#include <QCoreApplication>
#include <QMetaObject>

void RunNotice::setNotice(std::function<void()> notice)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_notice = std::move(notice);
    m_told = false;
    if (m_owed)
        tellLocked();
}

void RunNotice::tell()
{
    std::lock_guard<std::mutex> locker(m_lock);
    tellLocked();
}

void RunNotice::tellLocked()
{
    if (m_told || !m_notice || !QCoreApplication::instance()) {
        // A repeat after telling owes nothing, so the next setNotice only arms and stays quiet.
        m_owed = !m_told;
        return;
    }
    m_told = true;
    m_owed = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), m_notice, Qt::QueuedConnection);
}
