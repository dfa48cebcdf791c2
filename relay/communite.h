#pragma once

#include <QObject>

#include "communite_global.h"

// The player crosses into this library only as an opaque pointer: the
// library stores it for code in the process that wants it and never looks
// inside, so it need not link the program's playback classes.
class MediaPlayer;

// The process-wide relay between the main window and any other code in the
// process (general plug-ins above all): close (show or hide the main
// window), exit (leave the program) and hide-icon (announced while the
// program exits). The main window makes the one instance, listens to close
// and exit and announces hide-icon during its exit sequence.
//
// Threads: GUI thread only. The single-instance check is a plain test of a
// static pointer, without a lock; signals reach directly connected
// receivers in the emitting thread.
class COMMUNITE_EXPORT Communite : public QObject
{
    Q_OBJECT
public:
    // Ends the process with a fatal message when an instance lives already.
    Communite(QObject *parent, MediaPlayer *player);
    ~Communite() override;

    // The live relay, or null before the main window made it and after it
    // was destroyed.
    static Communite *instance();

    // Asks the main window to show or hide itself. A plain method, not a
    // slot: code in the process calls it directly.
    void Event_ClickClose();

    static Communite *m_instance;
    static MediaPlayer *m_player;

signals:
    void clickClose();
    void clickExitApp();
    void clickHideIcon();

public slots:
    void Event_ClickExitApp();
    void Event_ClickHideIcon();
};
