/*
 * Keeps one reply as the current one, and finished() drops the result of any other. For a local
 * path load() emits loaded() before it returns, so receivers must be connected first.
 */
#include "widgets/webpictureloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "widgets/picturelimit.h"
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
        // abort() emits finished() at once; with m_reply already cleared, finished() merely
        // deletes that reply.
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
        m_reply = m_manager->get(QNetworkRequest(QUrl(path)));
        PictureLimit::capDownload(m_reply);
        return;
    }
    emit loaded(QPixmap(path));
}

void WebPictureLoader::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Cleared before the emit, so a slot calling load() again keeps its new reply.
    m_reply = nullptr;
    emit loaded(WebPicture::readReply(reply, m_path));
}
