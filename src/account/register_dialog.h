#pragma once

#include "widgets/standindialog.h"

// STAND-IN for the registration dialog that the account dialogs build later
// (it will replace this file). It has the real dialog's name, constructor
// and signals, so that the account bar can open, wire and run it modally;
// it registers nobody. GUI thread only.
class Register_Dialog : public StandinDialog
{
    Q_OBJECT
public:
    explicit Register_Dialog(QWidget *parent = nullptr);
    ~Register_Dialog() override;

signals:
    void signal_userLogined(QString name);
    void bntUpdateIcon_Click();
    void bntUpdateInfo_Click();
    void signal_userQQLogin(QString json);
};
