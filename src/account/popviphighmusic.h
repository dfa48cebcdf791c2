#pragma once

#include <QFrame>

class QLabel;
class QTimer;

// The VIP tip: a small stay-on-top picture bubble ("VIP会员自动播放高音质")
// that the left column shows once a run beside the high-quality button
// when a VIP member first plays. It hides itself 5000 ms after the latest
// showMetaData() or at a click, and never keeps the application running.
//
// GUI thread only.
class popVipHighMusic : public QFrame
{
    Q_OBJECT
public:
    explicit popVipHighMusic(QWidget *parent = nullptr);
    ~popVipHighMusic() override;

    // The text is not shown (the picture carries it); (x, y) is the place
    // on the screen.
    void showMetaData(QString text, int x, int y);

    QTimer *hideTimer() const { return m_timer; }
    QLabel *pictureLabel() const { return m_picture; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_picture;
    QTimer *m_timer;
};
