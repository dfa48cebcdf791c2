#include "widgets/webpictureloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "widgets/webpicture.h"

WebPictureLoader::WebPictureLoader(QObject *parent)
    : QObject(parent)
{
}

WebPictureLoader::~WebPictureLoader()
{
    abortPending();
}

void WebPictureLoader::abortPending()
{
    if (m_reply) {
        QNetworkReply *pending = m_reply;
        m_reply = nullptr;
        pending->abort();
    }
}

void WebPictureLoader::load(const QString &path)
{
    m_path = path;
    abortPending();

    if (WebPicture::isWebAddress(path)) {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            connect(m_manager, &QNetworkAccessManager::finished, this, &WebPictureLoader::finished);
        }
        QNetworkReply *reply = m_manager->get(QNetworkRequest(QUrl(path)));
        m_reply = reply;
        // The whole body is held in memory until it ends: a page or a
        // stream in place of a picture must not fill it. Cut off from the
        // event loop, not from inside the reply's own signal.
        connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
            if (received > WebPicture::kMaxPictureBytes || total > WebPicture::kMaxPictureBytes)
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        return;
    }
    emit loaded(QPixmap(path));
}

void WebPictureLoader::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    emit loaded(WebPicture::readReply(reply, m_path));
}
