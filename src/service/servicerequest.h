#pragma once

#include <QByteArray>
#include <QString>

// What one request to the service brought back.
struct ServiceAnswer
{
    // The reply finished without error (no network error, no error
    // status, no time-out). Only then is `body` filled.
    bool ok = false;
    QByteArray body;
    // False when the server announced a Content-Length that the body falls
    // short of: the connection was cut and Qt did not report it.
    bool complete = false;
};

// The blocking request frame shared by every answer reader.
//
// Threads: runs wholly on the calling thread (a pool job, a dedicated
// thread, or the GUI thread for the sign-in dialogs). Each call makes its
// own network manager, event loop, reply and time-out there and deletes them
// before it returns, so calls on different threads, or one after the other
// on the same thread, share nothing. While it waits, the local loop serves
// the calling thread's other events.
//
// Nothing is logged: the addresses carry member names and passwords.
class ServiceRequest
{
public:
    ServiceRequest() = delete;

    // GETs `url` (the complete address, already encoded where the caller
    // needs it) and waits for the reply, at most QReplyTimeout::timeoutMs().
    // Addresses that are not http(s) are refused without a request.
    static ServiceAnswer get(const QString &url);
};
