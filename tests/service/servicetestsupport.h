#pragma once

// Helpers shared by the service tests: the fake service started with a
// private home whose service roles all point at it, a fresh store made the
// program's, and the path of an address.

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "../database/dbtestsupport.h"
#include "fakeservice.h"

namespace ServiceTest {

// Starts the fake service, then points HOME and the XDG folders at home
// (before anything asks QStandardPaths) and every service role at the
// service. Called from initTestCase, where a failed check skips the test
// functions.
inline void startIn(const QTemporaryDir &home, FakeService &service)
{
    QVERIFY(home.isValid());
    QVERIFY(service.start());
    DbTest::useHome(home, service.baseUrl());
}

// A new store on an empty data folder, made the program's store, which the
// readers write into.
inline bool installFreshStore(QScopedPointer<DatabaseManager> &store)
{
    if (!DbTest::startFreshStore(store))
        return false;
    GlobalVariables::g_databaseManager = store.data();
    return true;
}

// The program's store taken away again before it is closed.
inline void removeStore(QScopedPointer<DatabaseManager> &store)
{
    GlobalVariables::g_databaseManager = nullptr;
    store.reset();
}

// The path part of a service address, as the fake service routes it.
inline QString pathOf(const QString &address)
{
    return QUrl(address).path();
}

// Shortens the reply time-out for the tests that wait for it; the frame
// test keeps one case on the real value.
inline void shortTimeout(int ms = 700)
{
    qputenv("SONVI_REPLY_TIMEOUT_MS", QByteArray::number(ms));
}

} // namespace ServiceTest
