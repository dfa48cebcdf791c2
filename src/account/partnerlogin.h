#pragma once

#include <QObject>
#include <QUrl>

class DorevApi;
class WebView;
class QWidget;

// The QQ or WeChat sign-in page of the sign-in and registration dialogs: a
// web view of its own whose page hands the signed-in member back through the
// bridge object "api".
//
// The bridge goes into the main frame only while that frame shows a page of
// the member host, and a member the bridge reports while the main frame
// shows any other origin is ignored, so no other site can sign anybody in.
// Links and windows opened by the page load in the same view when they are
// http(s) links and not the internet provider's portal; anything else is
// dropped.
//
// The dialogs are kept, closed, until the next one is opened, and a page
// left running in a closed dialog would go on with its timers and dialogs
// and could still hand a member over long after the member gave up on it.
// Once its dialog closes (stop()), the page is put away and any member it
// still reports is ignored.
//
// GUI thread only.
class PartnerLogin : public QObject
{
    Q_OBJECT
public:
    // The view is made as a child of viewParent (null: no parent yet, the
    // caller puts it into a layout), hidden, 390x290.
    explicit PartnerLogin(QWidget *viewParent, QObject *parent);
    ~PartnerLogin() override;

    WebView *view() const { return m_view; }
    DorevApi *bridge() const { return m_bridge; }
    void load(const QUrl &address);
    // The dialog closed: the page is dropped and no member is taken from
    // it any more, until the next load().
    void stop();
    bool stopped() const { return m_stopped; }

    // The main frame shows a page of the member host now.
    bool showsMemberPage() const;

signals:
    // The page reported a member: its JSON text, unchanged.
    void loginUser(QString json);

private:
    void attachBridge();
    void bridgeLogin(QString json);
    void follow(const QUrl &url);

    WebView *m_view;
    DorevApi *m_bridge;
    bool m_stopped = false;
    bool m_loaded = false;
};
