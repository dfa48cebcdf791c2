#pragma once

#include <QObject>

class QNetworkReply;

// Ends a service request that is still running when the reply time-out has
// passed since it was sent, so that a request that hangs cannot block its
// caller's local event loop for ever.
//
// One per request, made as a child of the request's reply on the thread
// that sent it: it lives exactly as long as the reply, and deleting the
// reply also cancels the pending time-out.
class QReplyTimeout : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit QReplyTimeout(QNetworkReply *reply);

    // The time-out in force: 10000 ms, or a shorter one from the setting
    // "Service/reply_timeout_ms" of the INI file (the environment variable
    // SONVI_REPLY_TIMEOUT_MS overrides it) so that tests need not wait ten
    // seconds for every slow answer. Values outside 1..10000 are ignored:
    // the time-out can be shortened, never lengthened or switched off.
    static int timeoutMs();

private slots:
    void timeout();
};
