#pragma once

#include <QPixmap>
#include <QString>

#include "widgets/dropshadowdialog.h"

class QLabel;
class QPushButton;
class PushButton;

// STAND-IN for the membership alert that the account dialogs build later
// (it will replace this file). It has the real alert's name, size,
// setInfo() and signals, so that the player bar can fill, wire and run it;
// the real one brings the account area's look.
//
// A 347 x 215 alert with an icon, a text and three buttons: the first emits
// chongDJBi(), the second highSongTest(), the third closes. setInfo() fills
// it as the top-up form; callers may hide the first two buttons or relabel
// the second. Modal with exec(); GUI thread only.
class Alert_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit Alert_Dialog(QWidget *parent = nullptr);
    ~Alert_Dialog() override;

    // hideSecond hides the "体验高音质" button.
    void setInfo(QString title, QString text, QPixmap icon, bool hideSecond);

    QString titleText() const;
    QString messageText() const;
    QPushButton *firstButton() const { return m_firstButton; }
    QPushButton *secondButton() const { return m_secondButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    void chongDJBi();
    void highSongTest();

private:
    QLabel *m_titleLabel;
    QLabel *m_iconLabel;
    QLabel *m_messageLabel;
    PushButton *m_closeButton;
    QPushButton *m_firstButton;
    QPushButton *m_secondButton;
    QPushButton *m_cancelButton;
};
