#pragma once

// A string connection (SIGNAL/SLOT) whose signal or slot does not exist
// only prints a warning when it is made, and the click it should have
// carried then does nothing. Tests that build widgets make that warning a
// failure of the running test function.
//
// Call install() from initTestCase() (the test worlds of the support
// headers do it when they are made): QtTest installs its own message
// handler when the run starts, replacing any installed before, so outside
// a test run install() does nothing (the screenshot programs share the
// test worlds). The guard passes every message on to QtTest's handler.

#include <QString>
#include <QtGlobal>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace ConnectionGuard {

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline bool isBrokenConnection(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg
           && (message.startsWith(QLatin1String("QObject::connect: No such"))
               || message.startsWith(QLatin1String("QObject::connect: Cannot connect")));
}

inline void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, message);
    if (!isBrokenConnection(type, message))
        return;
    const QByteArray text = "broken connection: " + message.toLocal8Bit();
    if (QTest::currentTestFunction()) {
        QTest::qFail(text.constData(), context.file ? context.file : __FILE__, context.line);
        return;
    }
    // Between test functions there is nothing to mark as failed.
    std::fprintf(stderr, "%s\n", text.constData());
    std::abort();
}

inline void install()
{
    static bool installed = false;
    if (installed || !QTest::currentTestFunction())
        return;
    installed = true;
    previousHandler() = qInstallMessageHandler(handleMessage);
}

} // namespace ConnectionGuard
