#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The VIP reminder: the frameless card the account bar opens below itself
// when a VIP member presses the bar's VIP mark. It tells how many days of
// VIP remain (or that the membership is for life), says what ends with it,
// and offers to extend it (the card closes, then signal_ExtendVip()) or to
// close. It closes as soon as it stops being the active window, and on
// Escape. The texts
// are fixed when the card is made.
//
// GUI thread only.
class Vip_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit Vip_Dialog(QWidget *parent = nullptr);
    ~Vip_Dialog() override;

    QLabel *daysLabel() const { return m_days; }
    QPushButton *extendButton() const { return m_extend; }
    QPushButton *closeButton() const { return m_close; }

    // The days line for a VIP end date, by AccountClock's today.
    static QString daysText(const QString &vipDate);

signals:
    void signal_ExtendVip();

private slots:
    void bntExtend_Click();
    void bntClose_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_days = nullptr;
    QPushButton *m_extend = nullptr;
    QPushButton *m_close = nullptr;
};
