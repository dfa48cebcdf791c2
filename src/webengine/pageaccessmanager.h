#pragma once

#include <QNetworkAccessManager>

// The network access manager of a page: a request of the page that has
// made no progress for the stall time-out (no answer, no byte of its body,
// none of its upload taken) is given up. Without it a request to a host
// that accepts the connection and never answers would wait for ever, hold
// its connection, and once the engine's few connections to that host are
// all held, every later request to it would wait behind them. Slow
// transfers that keep moving are left alone: each sign of progress starts
// the time-out again.
//
// GUI thread only.
class PageAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // A stall time-out of 0 or less gives up nothing.
    explicit PageAccessManager(int stallTimeoutMs, QObject *parent = nullptr);

signals:
    // reply is given up now: it is aborted right after this signal, so it
    // finishes as cancelled; a receiver that needs to tell that apart from
    // a load the engine cut short itself learns it here.
    void replyStalled(QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    int m_stallTimeoutMs;
};
