#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl-C in a
// terminal, the terminal closed) into requested() on the thread that made
// this object, so that the program leaves through its own exit sequence:
// settings and the playing list saved, the store closed cleanly, the
// single-instance lock released. The handler only writes to a pipe; the
// rest runs in the event loop. It also puts the signal's default action
// back, so a second one ends the process at once, as a member who sends it
// twice expects.
//
// One object at a time: a second one watches nothing (isWatching() false).
// The destructor puts the default actions back.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void requested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
