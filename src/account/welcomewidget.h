#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// STAND-IN for the welcome panel that the account dialogs build later (it
// will replace this file). Like the real panel it shows itself through
// showMetaData() (the argument is not displayed), hides itself 3000 ms
// later, and its two level buttons hide it and then emit their signals,
// with an empty address because they carry no "type" property. GUI thread
// only.
class WelcomeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeWidget(QWidget *parent = nullptr);
    ~WelcomeWidget() override;

    void showMetaData(QString text);

    QTimer *hideTimer() const { return m_hideTimer; }
    QPushButton *levelButton2() const { return m_level2; }
    QPushButton *levelButton3() const { return m_level3; }

signals:
    void sign_bntLevel2_2_Click(QString url);
    void sign_bntLevel2_3_Click(QString url);

private:
    QString levelAddress(const QPushButton *button, const QString &path) const;

    QLabel *m_days = nullptr;
    QPushButton *m_level2 = nullptr;
    QPushButton *m_level3 = nullptr;
    QTimer *m_hideTimer = nullptr;
};
