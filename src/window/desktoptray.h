#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QIcon;
class QMenu;

// The desktop's notification-area icon (the tray), where the desktop offers
// one: on this desktop it takes the place of the Dock icon of the system the
// program was first made for. The main window shows it at start, hears its
// click as activated() and hides it at exit.
//
// The platform's own tray lives in a source file of its own
// (desktoptray_qt.cpp); the rest of the program sees only this interface.
// A test installs a stand-in with setFactory(), to answer isAvailable()
// either way.
//
// GUI thread only.
class DesktopTray : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<DesktopTray *(QObject *parent)>;

    explicit DesktopTray(QObject *parent = nullptr);
    ~DesktopTray() override;

    // The tray of this platform, or what the installed factory makes.
    static DesktopTray *create(QObject *parent);
    // Later create() calls use factory; an empty one brings the platform's
    // tray back.
    static void setFactory(Factory factory);

    // Whether the desktop shows tray icons now: a tray host may start or
    // end while the program runs, so callers ask when they need to know,
    // and hear availabilityChanged() when the answer changes.
    virtual bool isAvailable() const = 0;
    // Puts the icon up (or keeps it ready for when a tray host appears)
    // with its tool tip and menu; the menu stays the caller's.
    virtual void show(const QIcon &icon, const QString &toolTip, QMenu *menu) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;

signals:
    // A click on the icon itself (its menu reports by its own actions).
    void activated();
    // A tray host started or ended (a desktop's panel restarting ends its
    // tray for a while): isAvailable() answers otherwise than before.
    void availabilityChanged();

private:
    // The platform's tray (desktoptray_qt.cpp).
    static DesktopTray *createPlatformTray(QObject *parent);
};
