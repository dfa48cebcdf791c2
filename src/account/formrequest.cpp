/*
 * Numbers the requests from 1, so after two start() calls finish(1) is false and finish(2) true,
 * but only once. A start() needs the object built with both widgets, as it uses them unchecked.
 */
#include "account/formrequest.h"

#include <QWidget>

#include "widgets/qprogressindicator.h"

FormRequest::FormRequest(QProgressIndicator *busy, QWidget *sendButton)
    : m_busy(busy)
    , m_sendButton(sendButton)
{
}

quint64 FormRequest::start()
{
    m_busy->show();
    m_busy->startAnimation();
    m_sendButton->setEnabled(false);
    m_running = true;
    return ++m_ticket;
}

bool FormRequest::finish(quint64 ticket)
{
    if (ticket != m_ticket || !m_running)
        return false;
    end();
    return true;
}

void FormRequest::drop()
{
    if (!m_running)
        return;
    ++m_ticket;
    end();
}

void FormRequest::end()
{
    m_running = false;
    m_busy->stopAnimation();
    m_busy->hide();
    m_sendButton->setEnabled(true);
}
