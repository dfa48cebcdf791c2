#pragma once

#include <QObject>

class QWidget;

// Dismisses a popup as a menu is dismissed: when its window loses the
// activation (a click elsewhere, another window raised) and on Escape that
// reaches it (typed in it, or passed up by the child that has the focus).
// The dismissal closes the popup, or only hides it when the popup is made
// once and shown again.
//
// Owned by the popup it watches; GUI thread only.
class PopupDismissal : public QObject
{
public:
    enum class Mode { Close, Hide };

    static void install(QWidget *popup, Mode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PopupDismissal(QWidget *popup, Mode mode);

    QWidget *m_popup;
    Mode m_mode;
};
