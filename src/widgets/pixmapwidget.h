#pragma once

#include <QPixmap>
#include <QWidget>

// The base of the kit's picture-painted widgets (the player bar, the list
// title bar, the time digits): holds one picture and paints it centred.
// GUI thread only.
class PixmapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PixmapWidget(QWidget *parent = nullptr);
    ~PixmapWidget() override;

    // Stores the picture and resizes the widget to it (bounded by any fixed,
    // minimum or maximum size the owner set).
    virtual void setPixmap(QPixmap pixmap);
    QPixmap pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};
