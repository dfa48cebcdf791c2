#pragma once

#include "widgets/imageview.h"

// The circular sibling of ImageView: the same loading, caching and click,
// the picture always masked to a circle of diameter 2 * (w / 2) and not
// scaled to the label (ImageView's rounded and radius do not apply). GUI
// thread only.
class RoundImageView : public ImageView
{
    Q_OBJECT
public:
    explicit RoundImageView(QWidget *parent = nullptr);
    ~RoundImageView() override;

protected:
    void showPicture(const QPixmap &picture) override;
};
