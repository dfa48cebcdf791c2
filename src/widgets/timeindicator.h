#pragma once

#include "widgets/pixmapwidget.h"

class QTimer;
class Skin;

// The elapsed-time display of the player bar: minutes and seconds drawn
// with the skin's digit glyphs on a 130 x 26 canvas, blanked 125 ms after
// playback stops. A left click while the time is shown flips the
// "disp_elapsed" choice, which is kept in the INI file. GUI thread only.
class TimeIndicator : public PixmapWidget
{
    Q_OBJECT
public:
    explicit TimeIndicator(QWidget *parent = nullptr);
    ~TimeIndicator() override;

    void setTime(int seconds);
    void setSongDuration(int seconds);
    void setNeedToShowTime(bool show);

    int time() const { return m_time; }
    int songDuration() const { return m_songDuration; }
    bool elapsed() const { return m_elapsed; }
    bool needToShowTime() const { return m_needToShowTime; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void updateSkin();
    void reset();

private:
    void readSettings();
    void writeSettings();

    QPixmap m_canvas;
    Skin *m_skin;
    int m_time = 0;
    int m_songDuration = 0;
    bool m_elapsed = false;
    bool m_needToShowTime = false;
    QTimer *m_resetTimer;
};
