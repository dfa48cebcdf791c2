#pragma once

#include <QDialog>
#include <QPoint>

class DorevApi;
class PushButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class WebView;

// The service's news window: modeless, frameless, draggable, with its own
// greeting row and background. Its page gets "api" (while it is a service
// page) to ask for the member name, the VIP flag and the PC id. News pages
// load in the window; other web links go to the system browser. The close
// button hides the window. GUI thread only.
class News_Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit News_Dialog(QWidget *parent = nullptr);
    ~News_Dialog() override;

    WebView *webView() const { return m_webView; }
    DorevApi *bridge() const { return m_bridge; }
    QString greetingText() const;
    bool isDragging() const { return m_dragging; }

public slots:
    void openLinkSlot(QUrl url);
    QString slot_loadUser(QString);
    QString slot_loadUserVip(QString);
    QString slot_loadUserPCID(QString);

private slots:
    void attachWindowObject();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static Qt::WindowFlags ownFlags();

    QLabel *m_logoLabel = nullptr;
    QLabel *m_greetingLabel = nullptr;
    PushButton *m_minButton = nullptr;
    PushButton *m_closeButton = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QVBoxLayout *m_centerLayout = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    WebView *m_webView = nullptr;
    DorevApi *m_bridge = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_restoring = false;
};
