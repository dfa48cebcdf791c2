#pragma once

#include <QLabel>

class WebPictureLoader;

// The circular sibling of ImageView: the same loading and caching rules, the
// picture always masked to a circle of diameter 2 * (w / 2) and not scaled
// to the label. Any mouse press emits signal_click(). GUI thread only.
class RoundImageView : public QLabel
{
    Q_OBJECT
public:
    explicit RoundImageView(QWidget *parent = nullptr);
    ~RoundImageView() override;

    void setPicName(const QString &path, int w, int h);
    QString picName() const { return m_path; }

signals:
    void signal_click();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showPicture(const QPixmap &picture);

    QString m_path;
    int m_width = 0;
    int m_height = 0;
    WebPictureLoader *m_loader;
};
