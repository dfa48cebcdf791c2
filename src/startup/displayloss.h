#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Qt ends the program with exit(1) as soon as it finds its connection to
// the X server broken (the server crashed, or a session ended by taking the
// server down without asking its programs to leave first). No event runs
// after that, so neither does the exit sequence, and what it stores (the
// playing list, its track, the page) would be lost with the store left
// unclosed. The one word before that end is Qt's own warning, given on the
// GUI thread: this object turns it into a single call of the function it
// holds, which stores what it can while the program still stands.
//
// One object at a time; the messages go on to the handler that was there
// before, first, so the warning is still seen.
class DisplayLoss
{
public:
    explicit DisplayLoss(std::function<void()> onLoss);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss &) = delete;
    DisplayLoss &operator=(const DisplayLoss &) = delete;

    bool isWatching() const { return m_watching; }

    // Qt's warning that the connection to the display is gone.
    static bool isLossMessage(QtMsgType type, const QString &message);

private:
    bool m_watching = false;
};
