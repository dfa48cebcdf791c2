#include "widgets/roundimageview.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "widgets/picturemask.h"
#include "widgets/webpicture.h"

RoundImageView::RoundImageView(QWidget *parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::PointingHandCursor);
}

RoundImageView::~RoundImageView()
{
    if (m_reply) {
        QNetworkReply *pending = m_reply;
        m_reply = nullptr;
        pending->abort();
    }
}

void RoundImageView::setPicName(const QString &path, int w, int h)
{
    setFixedSize(w, h);
    m_path = path;
    m_width = w;
    m_height = h;

    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
    }

    if (WebPicture::isWebAddress(path)) {
        if (!m_manager) {
            m_manager = new QNetworkAccessManager(this);
            connect(m_manager, &QNetworkAccessManager::finished, this, &RoundImageView::slot_netwManagerFinished);
        }
        m_reply = m_manager->get(QNetworkRequest(QUrl(path)));
        return;
    }
    showPicture(QPixmap(path));
}

void RoundImageView::slot_netwManagerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    showPicture(WebPicture::readReply(reply, m_path));
}

void RoundImageView::showPicture(const QPixmap &picture)
{
    const int r = m_width / 2;
    setPixmap(PictureMask::rounded(picture, r, r));
}

void RoundImageView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit signal_click();
}
