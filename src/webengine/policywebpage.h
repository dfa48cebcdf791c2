#pragma once

#include <QUrl>
#include <QWebPage>

// The page of every web view. Windows that a script opens
// (window.open, links with a target) never become windows: the address the
// new window would load is handed to the owner as windowRequested(), and
// the owner's link policy decides, as for a clicked link.
//
// GUI thread only.
class PolicyWebPage : public QWebPage
{
    Q_OBJECT
public:
    explicit PolicyWebPage(QObject *parent = nullptr);
    ~PolicyWebPage() override;

signals:
    void windowRequested(const QUrl &url);

protected:
    QWebPage *createWindow(WebWindowType type) override;
};
