#pragma once

// Helpers shared by the service tests: a private home, the service roles
// pointed at the test's fake service, and the path of an address.

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "utility/globalvariables.h"

namespace ServiceTest {

// Points HOME and the XDG folders at dir (before anything asks
// QStandardPaths) and every service role at base.
inline void useHome(const QTemporaryDir &dir, const QString &base)
{
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("SONVI_SERVICE_BASE", base.toUtf8());
    GlobalVariables::initServiceAddresses();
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
