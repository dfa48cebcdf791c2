#pragma once

#include <QString>

// Starting the program with the member's desktop session. The options
// dialog asks through this interface so that it never depends on how the
// desktop keeps the value; tests hand it one of their own.
class Autostart
{
public:
    virtual ~Autostart();
    // True when the desktop now starts the program (enabled) or no longer
    // does (disabled).
    virtual bool apply(bool enabled) = 0;
};

// The freedesktop form: the entry "sonviplayer.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart), written atomically when
// enabled and removed when not. The program's path is quoted by the
// Desktop Entry rules, so any path starts exactly that program.
//
// GUI thread; touches only its own entry.
class XdgAutostart : public Autostart
{
public:
    // programPath: the executable to start; empty means this program.
    explicit XdgAutostart(const QString &programPath = QString());
    ~XdgAutostart() override;

    bool apply(bool enabled) override;

    // $XDG_CONFIG_HOME/autostart/sonviplayer.desktop.
    static QString entryPath();
    // The value of the entry's Exec key for a program path.
    static QString execValue(const QString &programPath);

private:
    QString m_programPath;
};
