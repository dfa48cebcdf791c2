#include "widgets/imageview.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "widgets/picturemask.h"
#include "widgets/webpicture.h"

ImageView::ImageView(QWidget *parent)
    : ImageView(false, parent)
{
}

ImageView::ImageView(bool roundedMask, QWidget *parent)
    : QLabel(parent)
    , rounded(roundedMask)
{
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::PointingHandCursor);
}

ImageView::~ImageView()
{
    if (m_reply) {
        QNetworkReply *pending = m_reply;
        m_reply = nullptr;
        pending->abort();
    }
}

void ImageView::setPicName(const QString &path, int w, int h)
{
    setFixedSize(w, h);
    m_path = path;
    m_width = w;
    m_height = h;

    // Only the latest request may change the picture: an older answer
    // arriving late would otherwise replace a newer one.
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
    }

    if (WebPicture::isWebAddress(path)) {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            connect(m_manager, &QNetworkAccessManager::finished, this, &ImageView::slot_netwManagerFinished);
        }
        m_reply = m_manager->get(QNetworkRequest(QUrl(path)));
        return;
    }
    showPicture(QPixmap(path));
}

void ImageView::slot_netwManagerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    showPicture(WebPicture::readReply(reply, m_path));
}

void ImageView::showPicture(const QPixmap &picture)
{
    if (rounded)
        setPixmap(PictureMask::rounded(picture, m_width / 2, radius > 0 ? radius : 99));
    else
        setPixmap(picture);
    setScaledContents(true);
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit signal_click();
}
