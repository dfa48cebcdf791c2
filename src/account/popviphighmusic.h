#pragma once

#include <QWidget>

class QTimer;

// STAND-IN until the account area supplies the real notice: the small
// frameless window with the picture ":/dialogui/viptip" that tells a VIP
// member the high quality is on; it hides itself 5000 ms after it was
// shown, or on a click.
class popVipHighMusic : public QWidget
{
    Q_OBJECT
public:
    explicit popVipHighMusic(QWidget *parent = nullptr);
    ~popVipHighMusic() override;

    // The text is not shown; (x, y) is the place on the screen.
    void showMetaData(QString text, int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
};
