#pragma once

#include <QString>
#include <QUrl>

class QAction;
class QObject;
class QWidget;

// What the program asks of its web engine. The engine (QtWebKit and the
// eighty-odd libraries it brings: ICU, Qt Quick, libxml2, ...) lives in a
// module of its own, libsonvi_webengine.so, which WebView loads the first
// time a page view is made: the program's window is up before any of those
// libraries is read. The module implements Page and knows nothing else of
// the program; the program includes no engine header.
//
// The two sides are built together from one tree; kInterfaceVersion guards
// against a module left over from another build.
namespace WebEngine {

constexpr int kInterfaceVersion = 3;

enum class Action { Back, Forward, Reload, Stop, Cut, Copy, Paste };

struct Options
{
    // window.open() and links with a target become Client::windowRequested
    // (the owner's link policy decides); off, a script cannot ask at all.
    bool scriptsMayOpenWindows = true;
    // A request of the page that makes no progress (no answer, no byte)
    // for this long is given up, as the program's own requests are after
    // their reply time-out; a main-frame document given up so is a failed
    // load. Slow transfers that keep moving are never cut. 0: never.
    int stallTimeoutMs = 10000;
    // The engine's inspector: in debug builds only.
#ifdef QT_DEBUG
    bool developerTools = true;
#else
    bool developerTools = false;
#endif
};

// The page's owner: every call comes on the GUI thread, from the engine's
// own signal, while the owner lives (it deletes the Page first).
class Client
{
public:
    virtual void pageLoadFinished(bool ok) = 0;
    // The main frame's load of url could not be made (no network, unknown
    // host, refused, timed out). The engine shows no page of its own for
    // it: the frame keeps the document it had, and pageLoadFinished(false)
    // follows. A load cut short by the next one is no failure and comes
    // only as pageLoadFinished(false).
    virtual void pageLoadFailed(const QUrl &url) = 0;
    // A link clicked in the page, by the member or by a script's click():
    // every click is handed to the owner.
    virtual void pageLinkClicked(const QUrl &url) = 0;
    // The address a script's window.open() (or a link with a target) asked
    // for; no window is ever made.
    virtual void pageWindowRequested(const QUrl &url) = 0;
    // Every other navigation of the main frame, before anything of it is
    // asked of the network: a load the owner asked for, a script's, a
    // form's, history and reload, and each step of a redirect on its own.
    // False stops it; a navigation stopped before it began reports
    // nothing more.
    virtual bool pageNavigationRequested(const QUrl &url) = 0;
    // The main frame shows a new document, from url (its address after any
    // redirect), or a new address within its document.
    virtual void pageUrlChanged(const QUrl &url) = 0;
    // The main frame's script window was cleared for a new document: the
    // moment to add window objects.
    virtual void pageWindowObjectCleared() = 0;

protected:
    ~Client() = default;
};

// One page view. Scripts run, plug-ins are off, every link click is
// delegated to the client and every other navigation of the main frame is
// the client's to allow. A page raises at most a few script dialogs
// (alert, confirm, prompt) per load and never one over another; the rest
// are answered as cancelled without being shown.
class Page
{
public:
    virtual ~Page() = default;

    // The engine's view widget, a child of the parent given at creation; the
    // Page deletes it.
    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url) = 0;
    // The main frame's address, and that of the frame that has the focus.
    virtual QUrl url() const = 0;
    virtual QUrl currentFrameUrl() const = 0;
    // Scheme, host and port of the main frame's document; empty for a
    // document without one (about:blank, data:, nothing loaded).
    virtual QUrl origin() const = 0;
    // Puts object into the main frame's script window under name; Qt keeps
    // the ownership.
    virtual void addWindowObject(const QString &name, QObject *object) = 0;
    virtual void trigger(Action action) = 0;
    // The engine's own action (kept enabled and disabled by the engine).
    virtual QAction *action(Action action) const = 0;
    virtual void setScrollBarsShown(bool shown) = 0;
};

// The module's entry points, extern "C".
using VersionFunction = int (*)();
using CreateFunction = Page *(*)(Client *client, QWidget *parent, const Options &options);
constexpr char kVersionSymbol[] = "sonvi_web_engine_version";
constexpr char kCreateSymbol[] = "sonvi_web_engine_create";

} // namespace WebEngine
