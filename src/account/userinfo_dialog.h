#pragma once

#include "widgets/dropshadowdialog.h"

class QLabel;
class QPushButton;

// STAND-IN for the account popup that the account dialogs build later (it
// will replace this file). Like the real popup it is frameless, closes
// itself when its window loses activation, shows the signed-in member's
// name, VIP state and balances after loadData(), and emits each of its
// signals after it has closed; its sign-out button empties the member
// fields of GlobalVariables::currentUserInfo before emitting logOut().
// GUI thread only.
class Userinfo_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit Userinfo_Dialog(QWidget *parent = nullptr);
    ~Userinfo_Dialog() override;

    void loadData();

    QPushButton *logoutButton() const { return m_logout; }
    QString shownText() const;

signals:
    void signal_ChongJi();
    void signal_BuyJinBi();
    void signal_UserCenter();
    void logOut(QString name);

protected:
    void changeEvent(QEvent *event) override;

private:
    void signOut();

    QLabel *m_name = nullptr;
    QLabel *m_balance = nullptr;
    QPushButton *m_topUp = nullptr;
    QPushButton *m_gold = nullptr;
    QPushButton *m_home = nullptr;
    QPushButton *m_logout = nullptr;
};
