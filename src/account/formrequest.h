#pragma once

#include <QtGlobal>

class QProgressIndicator;
class QWidget;

// The one service request a member form (sign-in, registration) has out at
// a time. While it runs the form's busy indicator turns and its send button
// is disabled. Each start hands out a new ticket: an answer is taken only
// with the ticket of the request still running, so the answer of a request
// dropped meanwhile (the form closed, a member signed in another way) or
// overtaken by a newer one is ignored.
//
// GUI thread only.
class FormRequest
{
public:
    FormRequest() = default;
    FormRequest(QProgressIndicator *busy, QWidget *sendButton);

    bool running() const { return m_running; }

    // Starts a request: indicator on, button off. Returns its ticket.
    quint64 start();
    // An answer came for ticket: true when it is the running request's,
    // which then ends (indicator off, button on); false when it is to be
    // ignored.
    bool finish(quint64 ticket);
    // The running request, if any, ends without its answer.
    void drop();

private:
    void end();

    QProgressIndicator *m_busy = nullptr;
    QWidget *m_sendButton = nullptr;
    bool m_running = false;
    quint64 m_ticket = 0;
};
