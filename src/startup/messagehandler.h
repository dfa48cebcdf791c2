#pragma once

#include <QtGlobal>

// Appends debug, warning and critical lines to "debug.log" in the
// application-data folder. Offered for diagnosing a member's machine; the
// program does not install it by default, so its output goes to the
// platform's log.
void customMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
