#pragma once

#include <QFrame>

class PushButton;
class QLabel;
class QPushButton;
class QTimer;

// The greeting panel shown in the middle of the screen after the automatic
// sign-in at start: the service's sign-in message, three level badges, the
// days of use and the tracks heard this week. It hides itself 3000 ms after
// the latest showMetaData(), on a press on its body or on its close button.
// Badge 2 leads to the WeChat page while the member has not done the
// WeChat step, badge 3 to the VIP payment page while the member is not a
// VIP; otherwise they send an empty address, which the account bar
// ignores. Texts and badges are fixed when the panel is made. It is hidden,
// never deleted by itself, and never keeps the application running.
//
// GUI thread only.
class WelcomeWidget : public QFrame
{
    Q_OBJECT
public:
    explicit WelcomeWidget(QWidget *parent = nullptr);
    ~WelcomeWidget() override;

    // The text is not shown: the panel shows the member record's message.
    void showMetaData(QString text);
    void updatePosition();

    QTimer *hideTimer() const { return m_hideTimer; }
    QPushButton *levelButton1() const { return m_level1; }
    QPushButton *levelButton2() const { return m_level2; }
    QPushButton *levelButton3() const { return m_level3; }
    PushButton *closeButton() const { return m_closeButton; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *daysLabel() const { return m_days; }
    QLabel *weekLabel() const { return m_week; }

signals:
    void sign_bntLevel2_2_Click(QString url);
    void sign_bntLevel2_3_Click(QString url);

private slots:
    void bntLevel2_2_Click();
    void bntLevel2_3_Click();
    void close_click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString badgeAddress(const QObject *badge, const QString &path) const;

    QLabel *m_background = nullptr;
    QTimer *m_hideTimer = nullptr;
    int m_position = 8;
    QPushButton *m_level1 = nullptr;
    QPushButton *m_level2 = nullptr;
    QPushButton *m_level3 = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_days = nullptr;
    QLabel *m_week = nullptr;
    PushButton *m_closeButton = nullptr;
};
