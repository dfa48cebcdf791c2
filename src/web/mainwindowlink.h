#pragma once

#include <QString>

class QObject;
class QWidget;

// How the web area reaches the main window. The main window is built on top
// of this area and knows it; the other way round the web area only knows
// the names of the main window's slots (slot_logIned, slot_ForgetPassword,
// slot_userQQLogin, slot_HighSongTest, slot_ChongJi, slot_BuyJinBi,
// slot_ChangeUser, slot_ChangeToDownloadTab). The main window is the first
// ancestor of a widget that has a slot "slot_logIned(QString)"; when there
// is none (a host on its own) the calls do nothing.
//
// GUI thread only; every call is direct.
class MainWindowLink
{
public:
    MainWindowLink() = delete;

    static QObject *find(const QWidget *from);
    // Calls the named slot with no argument or one text; false when there is
    // no main window or it has no such slot.
    static bool call(const QWidget *from, const char *slot);
    static bool call(const QWidget *from, const char *slot, const QString &argument);
    // Connects a signal of sender (SIGNAL() form) to a slot of the main
    // window (SLOT() form); false when there is no main window.
    static bool connectTo(const QWidget *from, const QObject *sender, const char *signal, const char *slot);
};
