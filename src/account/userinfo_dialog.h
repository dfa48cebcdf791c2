#pragma once

#include <QWidget>

class ImageView;
class QLabel;
class QPushButton;

// The account card: the small frameless popup the account bar opens below
// the member's name. It shows the member's name, DJ-coin and gold-coin
// balances, VIP state and end date beside the member's picture, and offers
// the top-up, gold-coin and personal pages and signing out. It closes as
// soon as it stops being the active window, and on Escape, silently. The
// three page buttons (and the picture) close it before they emit; sign-out
// empties the member record, emits logOut() with the shown name, then
// closes.
//
// The picture follows the account bar's rules for member pictures: only an
// http(s) address is fetched, its copy in the images cache has a plain file
// name, and nothing the service sends is opened as a local path.
//
// GUI thread only.
class Userinfo_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit Userinfo_Dialog(QWidget *parent = nullptr);
    ~Userinfo_Dialog() override;

    void loadData();

    ImageView *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *djBiLabel() const { return m_djBi; }
    QLabel *jinBiLabel() const { return m_jinBi; }
    QLabel *vipStateLabel() const { return m_vipState; }
    QLabel *vipDateLabel() const { return m_vipDate; }
    QLabel *vipMark() const { return m_vipMark; }
    QPushButton *chongJiButton() const { return m_chongJi; }
    QPushButton *buyJinBiButton() const { return m_buyJinBi; }
    QPushButton *userCenterButton() const { return m_userCenter; }
    QPushButton *logoutButton() const { return m_logout; }
    // The card's texts, one line each (name, balances, VIP state and date).
    QString shownText() const;

signals:
    void logOut(QString name);
    void signal_ChongJi();
    void signal_BuyJinBi();
    void signal_UserCenter();

private slots:
    void bntChongJi_Click();
    void bntBuyJinBi_Click();
    void bntUserCenter_Click();
    void bntLogout_Click();
    void bntQ1_Click();
    void bntQ2_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageView *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_djBi = nullptr;
    QLabel *m_jinBi = nullptr;
    QLabel *m_vipState = nullptr;
    QLabel *m_vipDate = nullptr;
    QLabel *m_vipMark = nullptr;
    QPushButton *m_chongJi = nullptr;
    QPushButton *m_buyJinBi = nullptr;
    QPushButton *m_userCenter = nullptr;
    QPushButton *m_logout = nullptr;
};
