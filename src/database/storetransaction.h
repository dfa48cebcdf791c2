#pragma once

#include <QSqlDatabase>
#include <QString>

// A unit of work on one connection that either lands whole or not at all.
//
// Outside any transaction it opens one that takes the write lock at once
// (BEGIN IMMEDIATE): a transaction that read first and wrote later would be
// refused outright, without waiting, whenever another thread's connection
// wrote in between. Inside a transaction the caller opened on the
// connection (the batch download dialog does), it becomes a savepoint of
// that transaction and lands with the caller's commit. Going out of scope
// uncommitted rolls the work back.
//
// Used on the thread that owns the connection only.
class StoreTransaction
{
public:
    explicit StoreTransaction(const QSqlDatabase &db);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

    // False when no transaction could be opened (connection closed, or the
    // write lock stayed taken past the busy time-out).
    bool isActive() const;
    bool commit();
    void rollback();

private:
    enum Mode { None, Own, Nested };
    bool run(const QString &statement, QString *nativeCode = nullptr);

    QSqlDatabase m_db;
    QString m_savepoint;
    Mode m_mode = None;
};
