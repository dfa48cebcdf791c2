/*
 * Hangs a single-shot timer on a reply as it is created: signs of progress restart it, finished
 * stops it, and its expiry announces the reply through replyStalled before aborting it.
 */
#include "webengine/pageaccessmanager.h"

#include <QNetworkReply>
#include <QTimer>

PageAccessManager::PageAccessManager(int stallTimeoutMs, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_stallTimeoutMs(stallTimeoutMs)
{
}

QNetworkReply *PageAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                QIODevice *outgoingData)
{
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    // A reply that is finished already has nothing left to wait for, so it gets no timer.
    if (!reply || m_stallTimeoutMs <= 0 || reply->isFinished())
        return reply;
    // A child of the reply: it goes with it, and no time-out outlives it.
    auto *stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setInterval(m_stallTimeoutMs);
    const auto progress = [stall] { stall->start(); };
    connect(reply, &QNetworkReply::metaDataChanged, stall, progress);
    connect(reply, &QNetworkReply::downloadProgress, stall, progress);
    connect(reply, &QNetworkReply::uploadProgress, stall, progress);
    connect(reply, &QNetworkReply::finished, stall, &QTimer::stop);
    connect(stall, &QTimer::timeout, this, [this, reply] {
        if (!reply->isRunning())
            return;
        qWarning("PageAccessManager: %s made no progress for %d ms, given up",
                 qPrintable(reply->url().toDisplayString()), m_stallTimeoutMs);
        emit replyStalled(reply);
        reply->abort();
    });
    // Started here as well: a host that never answers gives no signal that would start it.
    stall->start();
    return reply;
}
