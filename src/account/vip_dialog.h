#pragma once

#include "widgets/dropshadowdialog.h"

class QPushButton;

// STAND-IN for the VIP expiry reminder that the account dialogs build later
// (it will replace this file): a frameless popup that closes itself when
// its window loses activation; its extend button closes it and emits
// signal_ExtendVip(). GUI thread only.
class Vip_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit Vip_Dialog(QWidget *parent = nullptr);
    ~Vip_Dialog() override;

    QPushButton *extendButton() const { return m_extend; }

signals:
    void signal_ExtendVip();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *m_extend = nullptr;
};
