#pragma once

#include <QImage>
#include <QPixmap>

#include "visual.h"

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class Skin;
class VisualBase;

// The player bar's small visualisation panel. The engine starts and stops it
// with the sound; while it runs and is visible a 25 ms timer takes the
// newest 512 samples and has the current renderer (analyser or
// oscilloscope) draw them into a 380 x 80 picture, which paintEvent copies
// unscaled. Only the part of the panel in which the new picture differs
// from the last one is repainted. A right click opens the on/off and dots/lines menu; any other
// click cycles analyser, oscilloscope, off. The choices live in the INI
// group "Skinned" ("vis_type", "vis_analyzer_type").
//
// The timer runs only while there is a renderer, the sound runs and is not
// paused, and the panel is visible: a hidden, paused or silent panel costs
// nothing. A pause leaves the picture as it was.
//
// GUI thread only; the samples cross from the engine's threads inside
// Visual::takeData().
class MainVisual : public Visual
{
    Q_OBJECT
public:
    explicit MainVisual(QWidget *parent = nullptr);
    ~MainVisual() override;

    // Null when the display is off.
    VisualBase *renderer() const { return m_renderer; }
    // What paintEvent shows.
    QPixmap picture() const { return QPixmap::fromImage(m_picture); }
    QMenu *menu() const { return m_menu; }
    bool isRefreshing() const;
    bool isRunning() const { return m_running; }

public slots:
    void start() override;
    void stop() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void timeout();
    void readSettings();
    void writeSettings();

private:
    void createMenu();
    void setRenderer(VisualBase *renderer);
    void switchOff();
    // Starts the timer when there is something to draw and someone to see
    // it, stops it otherwise.
    void syncTimer();

    VisualBase *m_renderer = nullptr;
    // Kept as images: each frame is compared with the last, pixel by pixel.
    QImage m_picture;
    QImage m_background;
    // The picture being drawn: the one shown before the last frame.
    QImage m_frame;
    // The picture folded to a panel lower than itself, kept between paints.
    QImage m_folded;
    QTimer *m_timer;
    Skin *m_skin;
    QMenu *m_menu = nullptr;
    QActionGroup *m_onOffGroup = nullptr;
    QActionGroup *m_effectGroup = nullptr;
    int m_cellSize = 5;
    float m_buffer[512];
    bool m_menuInitialised = false;
    bool m_running = false;
};
