#pragma once

#include <QUrl>
#include <QWidget>

class PushButton;
class QTimer;
class WebView;

// The news popup: a small frameless top-level window around a web view for
// the service's pop page. The downloads page keeps one for the whole run,
// hidden; nothing shows it, so its page is not loaded and it sends no
// request (loadPage() would load it). The view delegates every link to the
// popup, runs no developer tools and opens no windows.
//
// GUI thread only.
class Widget : public QWidget
{
    Q_OBJECT
public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    WebView *webView() const { return m_view; }
    // The page the popup would show: "/miniweb/pop.htm" on the content host.
    static QUrl pageAddress();
    void loadPage();

public slots:
    void setMsg(QString title, QString content, QString url);
    void openLinkSlot(QUrl url);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void myMove();
    void myStay();
    void myClose();

private:
    WebView *m_view;
    PushButton *m_close;
    QTimer *m_moveTimer;
    QTimer *m_stayTimer;
    QTimer *m_closeTimer;
};
