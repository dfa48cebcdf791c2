#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;

// STAND-IN for the sleep-timer popup that the settings dialogs build later
// (it will replace this file). It behaves as the bottom bar relies on: a
// frameless 214 x 253 popup with the exclusive choices "取消定时", "10分钟",
// "15分钟", "30分钟", "60分钟" and "自定义" (tags 0, 10, 15, 30, 60, 999) and
// a digits-only minutes field, preselected from
// GlobalVariables::g_timeStopSelection and g_timeStopValue. When it loses
// activation it stores its choice in those two globals, emits
// hideTimeCount(tag, minutes) and closes. GUI thread only.
class timeCountDown_dialog : public QDialog
{
    Q_OBJECT
public:
    explicit timeCountDown_dialog(QWidget *parent = nullptr);
    ~timeCountDown_dialog() override;

    QString currentTag() const;
    QLineEdit *minutesEdit() const { return m_minutes; }
    QButtonGroup *choices() const { return m_choices; }
    // Chooses the entry with that tag, as a click on it does.
    void choose(const QString &tag);

signals:
    void hideTimeCount(QString tag, QString minutes);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finish();

    QButtonGroup *m_choices = nullptr;
    QLineEdit *m_minutes = nullptr;
    bool m_finished = false;
};
