#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

// The program's one toast: a small semi-transparent panel 5 px below the
// middle of the screen that shows a short notice and hides itself 2000 ms
// after the latest showMetaData() call; a click hides it at once. Start-up
// makes the one instance (GlobalVariables::g_PopupWidget). Texts are shown
// as plain text: they may be the service's own messages.
//
// Each notice sets the panel's size anew: at least 290 x 118, at most
// MaxWidth wide. A line too long for that width is broken (anywhere, so a
// file name too), and a notice longer than MaxLines lines ends in "…": a
// long text never leaves the panel wide for the notices after it.
//
// The panel stays above the program's other windows while it shows, a
// modal dialog opened or brought forward meanwhile included.
//
// GUI thread only; workers never call it.
class PopupWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PopupWidget(QWidget *parent = nullptr);
    ~PopupWidget() override;

    static const int MaxWidth = 480;
    static const int MaxLines = 6;

    void showMetaData(const QString &text);

    // The notice as given; the label shows it fitted to the panel.
    QString text() const;
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }
    QTimer *hideTimer() const { return m_hideTimer; }

signals:
    // Every notice, as it is shown (a later one replaces it on screen).
    void shown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The lines of text as the label shows them within width.
    QStringList fittedLines(const QString &text, int width) const;
    void placeOnScreen();
    void raiseLater();

    QString m_text;
    QTimer *m_hideTimer;
    QLabel *m_textLabel;
    QLabel *m_iconLabel;
    bool m_raisePending = false;
};
