#pragma once

#include <QWidget>

class Skin;

// The narrow skinned scroll bar beside the painted lists. It knows nothing
// about lists: its owner connects the list's positionChanged(first, max) to
// setPos() and sliderMoved(int) to the list's scroll(int). The value is the
// list's first visible row, 0 to the largest first row. The knob is 18
// pixels high; the track is the widget's height less the knob. GUI thread
// only.
class PlayListSlider : public QWidget
{
    Q_OBJECT
public:
    explicit PlayListSlider(QWidget *parent = nullptr);
    ~PlayListSlider() override;

    int value() const { return m_value; }
    int maximum() const { return m_max; }
    bool isPressed() const { return m_pressed; }
    // Where the knob was last painted.
    int knobPosition() const { return m_pos; }

public slots:
    void setPos(int pos, int max);

signals:
    void sliderMoved(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void updateSkin();

private:
    int track() const;

    Skin *m_skin;
    int m_old = 0;
    bool m_moving = false;
    bool m_pressed = false;
    int m_pressPos = 0;
    int m_min = 0;
    int m_max = 0;
    int m_value = 0;
    int m_pos = 0;
};
