#include "widgets/roundimageview.h"

#include <QMouseEvent>

#include "widgets/picturemask.h"
#include "widgets/webpictureloader.h"

RoundImageView::RoundImageView(QWidget *parent)
    : QLabel(parent)
    , m_loader(new WebPictureLoader(this))
{
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::PointingHandCursor);
    connect(m_loader, &WebPictureLoader::loaded, this, &RoundImageView::showPicture);
}

RoundImageView::~RoundImageView() = default;

void RoundImageView::setPicName(const QString &path, int w, int h)
{
    setFixedSize(w, h);
    m_path = path;
    m_width = w;
    m_height = h;
    m_loader->load(path);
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
