#pragma once

#include <QFrame>

class QLabel;
class QTimer;

// The program's one toast: a small semi-transparent panel 5 px below the
// middle of the screen that shows a short notice and hides itself 2000 ms
// after the latest showMetaData() call; a click hides it at once. Start-up
// makes the one instance (GlobalVariables::g_PopupWidget). Texts are shown
// as plain text: they may be the service's own messages. GUI thread only;
// workers never call it.
class PopupWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PopupWidget(QWidget *parent = nullptr);
    ~PopupWidget() override;

    void showMetaData(const QString &text);

    QString text() const;
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }
    QTimer *hideTimer() const { return m_hideTimer; }

signals:
    // Every notice, as it is shown (a later one replaces it on screen).
    void shown(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeOnScreen();

    QTimer *m_hideTimer;
    QLabel *m_textLabel;
    QLabel *m_iconLabel;
};
