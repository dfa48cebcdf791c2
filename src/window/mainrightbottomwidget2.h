#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

class DialogOwner;
class Comment_Dialog;
class MainRightMiddleWidget;
class PushButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SoundCore;
class timeCountDown_dialog;

// The thin bar at the foot of the right column. Its left half holds the
// on-screen comment controls: the switch (GlobalVariables::g_ispop_message),
// the comment edit named after the playing second, the send button and the
// count of the playing track's comment seconds, which opens the track's
// comment page. Its right half holds the sleep timer: the clock button opens
// the sleep-timer popup, the label shows the time left, and the engine is
// stopped when it runs out.
//
// Threads: GUI thread. Each posted comment runs on a SendMessageThread of
// its own, whose answer arrives queued in slot_AfterSendMesssage().
class MainRightBottomWidget2 : public QWidget
{
    Q_OBJECT
public:
    explicit MainRightBottomWidget2(QWidget *parent = nullptr);
    ~MainRightBottomWidget2() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);

    // The player bar calls it once the playing track's comments are in
    // GlobalVariables::g_CommentList.
    void updatePopCount();

    // --- state, for the window and its tests ---------------------------
    QLabel *popCloseLabel() const { return m_popCloseLabel; }
    PushButton *popButton() const { return m_popButton; }
    QLineEdit *messageEdit() const { return m_messageEdit; }
    QPushButton *sendButton() const { return m_sendButton; }
    QPushButton *countButton() const { return m_countButton; }
    QLabel *popIcon() const { return m_popIcon; }
    PushButton *timeButton() const { return m_timeButton; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QTimer *sleepTimer() const { return m_sleepTimer; }
    int secondsLeft() const { return m_secondsLeft; }
    QString playSecond() const { return m_playSecond; }
    timeCountDown_dialog *sleepPopup() const;
    Comment_Dialog *commentDialog() const;

signals:
    // A comment the member sent, for the web view.
    void messageToShow(QString text, QString memberId);

public slots:
    void slot_Time_Button_Click();
    void slotTimeCount(QString tag, QString minutes);
    void slot_Pop_Button();
    void slot_SendMessage_Button();
    void slot_AfterSendMesssage(QString backValue, QString backInfo, QString msg);
    void slot_PopCount();

private slots:
    void updateTimeCount();
    void setTime(qint64 ms);

private:

    QPointer<timeCountDown_dialog> m_sleepPopup;
    SoundCore *m_core = nullptr;
    QLabel *m_popCloseLabel = nullptr;
    PushButton *m_popButton = nullptr;
    QLineEdit *m_messageEdit = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_countButton = nullptr;
    QLabel *m_popIcon = nullptr;
    PushButton *m_timeButton = nullptr;
    QLabel *m_timeLabel = nullptr;
    QString m_playSecond;
    QTimer *m_sleepTimer = nullptr;
    int m_secondsLeft = 0;
    // The count-down's full length and when it began: a tick that comes late
    // (a stalled event loop drops the ticks it missed) must not stop the
    // sound later than the member asked.
    qint64 m_countSeconds = 0;
    QElapsedTimer m_countClock;
    QString m_lastChoice;
    QString m_lastCustomMinutes;
    QPointer<DialogOwner> m_dialogs;
};
