#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>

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
// from the last one is repainted.
//
// The picture has see-through parts, so every repaint of a see-through
// panel repaints the widgets beneath it first. Instead the panel keeps a
// copy of what lies beneath it (its ground), taken at a frame, and paints
// opaque: the ground, then the picture. The ground is taken again at the
// next frame after anything changes it: a resize, move, new palette or
// style of the panel or one of its parents, or a new window picture
// (refreshGround()). Until then the panel paints see-through as before.
// The widgets beneath it are expected to draw nothing new in its band. A right click opens the on/off and dots/lines menu; any other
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
    // True while the panel paints its kept ground itself.
    bool hasGround() const { return !m_groundStale; }

    // Tells the panels inside window that what lies beneath them changed
    // (the window's picture): they take their ground again.
    static void refreshGrounds(QWidget *window);

public slots:
    void start() override;
    void stop() override;
    // What lies beneath the panel changed: painted see-through until the
    // next frame takes the ground again.
    void refreshGround();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    void takeGround();
    // Watches the parents up to the window for moves and resizes.
    void watchParents();

    VisualBase *m_renderer = nullptr;
    // Kept as images: each frame is compared with the last, pixel by pixel.
    QImage m_picture;
    QImage m_background;
    // The picture being drawn: the one shown before the last frame.
    QImage m_frame;
    // The picture folded to a panel lower than itself, kept between paints.
    QImage m_folded;
    // The part of the picture changed since it was last folded.
    QRect m_unfolded;
    // What the window shows beneath the panel, at the panel's size.
    QPixmap m_ground;
    QList<QPointer<QWidget>> m_watchedParents;
    QTimer *m_timer;
    Skin *m_skin;
    QMenu *m_menu = nullptr;
    QActionGroup *m_onOffGroup = nullptr;
    QActionGroup *m_effectGroup = nullptr;
    int m_cellSize = 5;
    float m_buffer[512];
    bool m_menuInitialised = false;
    bool m_running = false;
    bool m_groundStale = true;
};
