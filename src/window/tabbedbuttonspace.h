#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;

// Space is the play/pause shortcut on the main and mini windows, and a
// shortcut wins over the focused widget's own use of a key. On a button the
// member reached with Tab or Shift+Tab, Space must press that button, as it
// does everywhere on the desktop: this filter, installed on the
// application, lets such a button claim Space before the shortcut sees it.
// A button that a click left focused does not claim it, so Space after a
// click stays play/pause.
//
// GUI thread only.
class TabbedButtonSpace : public QObject
{
    Q_OBJECT
public:
    explicit TabbedButtonSpace(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractButton> m_tabbedTo;
    // The focused widget hid: the next focus change is Qt's, not a Tab.
    bool m_focusHidden = false;
};
