#pragma once

#include <QLabel>

class WebPictureLoader;

// A clickable picture label for member and uploader pictures: a local path
// (resource or file) is shown at once; a web address is downloaded, written
// to the images cache folder under the last part of its address and shown;
// a failed download shows the built-in user picture. With `rounded` set the
// picture is masked to a rounded shape. Any mouse press emits
// signal_click(). GUI thread only; downloads answer in the GUI thread.
class ImageView : public QLabel
{
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);
    ImageView(bool rounded, QWidget *parent = nullptr);
    ~ImageView() override;

    // Fixes the label at w x h and loads the picture.
    void setPicName(const QString &path, int w, int h);
    QString picName() const { return m_path; }

    bool rounded = false;
    // Corner radius of the rounded mask; 0 or less means 99.
    int radius = 0;

signals:
    void signal_click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Shows a loaded picture; called again for every load.
    virtual void showPicture(const QPixmap &picture);

    int pictureWidth() const { return m_width; }

private:
    QString m_path;
    int m_width = 0;
    int m_height = 0;
    WebPictureLoader *m_loader;
};
