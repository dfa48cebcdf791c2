#pragma once

#include <QString>
#include <QThread>

// Posts one on-screen comment of the member at a second of a track and
// reports the service's answer.
//
// Threads: made, started and destroyed on the GUI thread, where it lives;
// run() does the request on the thread and emits sendMessageThreadSignal(),
// which reaches receivers in the GUI thread queued. The member's home id
// and name are taken when the post is made (the constructor), so the thread
// never reads the member record, which the GUI thread may change meanwhile.
// The object deletes itself once its thread has finished. The address is
// built when the post is made, so the thread reads none of the program's
// globals, which may be going away when a post outlives the exit's wait.
class SendMessageThread : public QThread
{
    Q_OBJECT
public:
    SendMessageThread(const QString &message, const QString &musicId, const QString &playSecond,
                      const QString &homeId, const QString &memberName, QObject *parent = nullptr);
    ~SendMessageThread() override;

    // The post's address (ServiceQuery::commentAdd): the comment host's post
    // address (ending in "musicID=") with the track id, then playTime, HYid,
    // HYname and PLtxt. Empty, and nothing is posted, when the track id or
    // the second (empty before the first position) is not a decimal number.
    static QString requestAddress(const QString &musicId, const QString &playSecond, const QString &homeId,
                                  const QString &memberName, const QString &message);
    // Waits for the posts still out, at most timeoutMs in all (the exit
    // sequence: a post has no parent that would wait for it). True when none
    // is left running.
    static bool waitForAll(int timeoutMs);

signals:
    // A failed request reports an empty backValue: a refusal.
    void sendMessageThreadSignal(QString backValue, QString backInfo, QString msg);

protected:
    void run() override;

private:
    const QString m_message;
    const QString m_address;
};
