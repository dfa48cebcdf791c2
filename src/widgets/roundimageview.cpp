/*
 * Halves pictureWidth() in whole numbers, so 61 gives 30, and shows the picture masked with that
 * value.
 */
#include "widgets/roundimageview.h"

#include "widgets/picturemask.h"

RoundImageView::RoundImageView(QWidget *parent)
    : ImageView(false, parent)
{
}

RoundImageView::~RoundImageView() = default;

void RoundImageView::showPicture(const QPixmap &picture)
{
    const int r = pictureWidth() / 2;
    setPixmap(PictureMask::rounded(picture, r, r));
}
