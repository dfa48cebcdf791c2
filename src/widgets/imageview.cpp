/*
 * Hands each path to a loader owned by the label and displays the picture it delivers, masked or
 * plain, stretched to the fixed size.
 */
#include "widgets/imageview.h"

#include <QMouseEvent>

#include "widgets/picturemask.h"
#include "widgets/webpictureloader.h"

ImageView::ImageView(QWidget *parent)
    : ImageView(false, parent)
{
}

ImageView::ImageView(bool roundedMask, QWidget *parent)
    : QLabel(parent)
    , rounded(roundedMask)
    , m_loader(new WebPictureLoader(this))
{
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::PointingHandCursor);
    // The slot is virtual, so a derived class's override receives the picture.
    connect(m_loader, &WebPictureLoader::loaded, this, &ImageView::showPicture);
}

ImageView::~ImageView() = default;

void ImageView::setPicName(const QString &path, int w, int h)
{
    setFixedSize(w, h);
    m_path = path;
    m_width = w;
    m_height = h;
    // Loading comes last because showPicture() reads m_width, and a local picture may arrive at
    // once.
    m_loader->load(path);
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
