#pragma once

#include <QList>
#include <QWidget>

// Base of the program's spectrum display. A display registers itself with
// add(); the engine calls start() on every registered display when sound
// output begins and stop() when it ends, and the display pulls the newest
// samples with takeData() from a timer of its own.
//
// Threading: GUI thread only. The samples come from the pipeline's streaming
// thread through VisualBuffer, which does the locking.
class Visual : public QWidget
{
    Q_OBJECT
public:
    explicit Visual(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~Visual() override;

    // Remembers the widget and the receiver the program names for its visual
    // menu. The engine has no visual plug-ins of its own, so nothing more
    // happens with them.
    static void initialize(QWidget *parent, QObject *receiver = nullptr, const char *member = nullptr);
    // Registers a display (once). When sound is already running the display
    // is started at once.
    static void add(Visual *visual);
    static void remove(Visual *visual);
    static QList<Visual *> visuals();

public slots:
    virtual void start();
    virtual void stop();

protected:
    // Copies the newest 512 samples (-1..1), oldest first, into left and, when
    // not null, right. True only when samples arrived since this display's
    // previous call.
    bool takeData(float *left, float *right = nullptr);

private:
    // The engine's word that output began (true) or ended (false); each
    // display hears about each change once.
    static void outputChanged(bool running);

    quint64 m_lastSequence;
};
