#pragma once

#include <QUrl>
#include <QNetworkReply>
#include <QWebPage>

#include "webview/webengine.h"

// The page of every web view: it asks its client before the main frame
// goes anywhere, and keeps a page's reach small.
//
// - Link clicks are delegated (linkClicked); every other navigation of the
//   main frame, redirects included, waits for the client's yes.
// - Windows that a script opens (window.open, links with a target) never
//   become windows: the address the new window would load is handed to the
//   owner as windowRequested(), and the owner's link policy decides, as for
//   a clicked link. The stand-in page that learns the address runs no
//   script and is gone on the next turn of the event loop, so
//   window.open("") leaves nothing behind that a page could fill.
// - A failed load of the main frame is reported to the client and the
//   engine's own error page is never made. A document the server answers
//   with an error status (404, 500, ...) is such a failure too, even when
//   the answer carries a text of its own, which the engine would show; it
//   is not kept for a later visit through the history either. So is a
//   document whose request made no progress for the stall time-out (see
//   PageAccessManager); the page's other requests are given up the same
//   way, and the page then finishes without them.
// - A page shows at most kMaxScriptDialogs alert, confirm or prompt
//   dialogs, and never one while another is open; the others are answered
//   as cancelled. The share is given again by a load the program starts
//   (grantDialogs()) and by the member's own click or key in the page, not
//   by a load the page starts itself: a page that alerts and reloads in a
//   loop would otherwise raise a new dialog after every answer, and the
//   member could never reach the window's own buttons.
//
// GUI thread only.
class PolicyWebPage : public QWebPage
{
    Q_OBJECT
public:
    static constexpr int kMaxScriptDialogs = 3;

    PolicyWebPage(WebEngine::Client *client, int stallTimeoutMs, QObject *parent = nullptr);
    ~PolicyWebPage() override;

    // Nothing reaches the client after this; the main frame goes nowhere.
    void detachClient() { m_client = nullptr; }
    // The program or the member asked for what comes next: the page may
    // show its share of script dialogs again.
    void grantDialogs();

signals:
    void windowRequested(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    QWebPage *createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
    bool supportsExtension(Extension extension) const override;
    bool extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output) override;
    void javaScriptAlert(QWebFrame *frame, const QString &message) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &message) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &message, const QString &defaultValue,
                          QString *result) override;

private:
    // Whether a script dialog may open now; counts it when it may.
    bool takeDialog();
    // Runs one dialog of the engine's; returns its answer. The page may be
    // gone after it (the dialog's loop runs everything else).
    template <typename Show>
    bool runDialog(Show show);

    // Reports an error status of the main frame's document as a failed load.
    void checkStatus(QNetworkReply *reply);
    // Reports the main frame's document given up for making no progress as
    // a failed load: its end alone would look like a load cut short.
    void reportStall(QNetworkReply *reply);
    bool isDocument(QNetworkReply *reply) const;

    WebEngine::Client *m_client;
    // The address the main frame was last allowed to load (redirects
    // included): the document whose status counts.
    QUrl m_document;
    QMetaObject::Connection m_statusReports;
    int m_dialogsGranted = 0;
    bool m_dialogOpen = false;
    bool m_dialogRefusalLogged = false;
};
