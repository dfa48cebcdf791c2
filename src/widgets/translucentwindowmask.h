#pragma once

#include <QObject>
#include <QRegion>
#include <QTimer>

class QWidget;

// The program's dialogs, popups, toast and mini window are translucent
// windows: rounded corners and a soft shadow that the desktop shows
// through. That needs a compositing manager. On an X11 desktop without one
// (a plain window manager: LXDE, i3, Openbox, Xfce with compositing off)
// every transparent pixel shows black, so each dialog sits in a black
// frame. This filter, installed on the application, gives each such window
// a shape of what it paints opaque while no compositor runs (looked at
// again when a part inside it is shown or hidden), so there the window
// ends at its painted edge; with a compositor the window is left as it is,
// and a shape it was given earlier is taken back. A compositor may start
// or stop while windows are open: the open ones follow within a second.
//
// GUI thread only.
class TranslucentWindowMask : public QObject
{
    Q_OBJECT
public:
    explicit TranslucentWindowMask(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether translucent windows need a shape here: an X11 display with
    // no compositing manager. Tests may override the answer.
    static bool shapesNeeded();
    static void setShapesNeededForTest(int needed); // -1: ask the display

private:
    void apply(QWidget *window);
    // Open translucent windows shaped for the other case than the desktop's
    // present one are shaped again; the watch ends once none is open.
    void followCompositor();
    void applyLater(QWidget *window);

    QTimer m_compositorWatch;
    // The part of the window its own painting covers at least nearly
    // opaque (a drop shadow's faint rings are left out). The window must
    // have no mask: it would clip the painting.
    static QRegion paintedRegion(QWidget *window);
};
