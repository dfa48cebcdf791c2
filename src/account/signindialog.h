#pragma once

#include "widgets/dropshadowdialog.h"

// STAND-IN for the member sign-in dialog, which the account dialogs build
// later (it will move to account/ and replace this file). It has the real
// dialog's name, constructor and signals, so that the page bridge can open
// it, wire it and run it modally; it signs nobody in by itself.
class SigninDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit SigninDialog(QWidget *parent = nullptr);
    ~SigninDialog() override;

signals:
    void signal_userLogined(QString name);
    void signal_ForgetPwd();
    void signal_userQQLogin(QString json);
};
