#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QRadioButton;

// The sleep-timer popup of the bottom bar: "取消定时", "10分钟", "15分钟",
// "30分钟", "60分钟" and "自定义" with a digits-only minutes field (tags 0,
// 10, 15, 30, 60, 999), preselected from GlobalVariables::
// g_timeStopSelection and g_timeStopValue. It has no OK button: when its
// window is deactivated it stores the choice in those two values, emits
// hideTimeCount(tag, minutes as typed) and closes.
//
// By keyboard: the focus it is given goes to the checked choice, so the
// arrow keys move through the choices at once; Enter takes the choice as
// deactivation does, and Escape closes it on the choice it opened with,
// dropping what was changed since.
//
// GUI thread only.
class timeCountDown_dialog : public QWidget
{
    Q_OBJECT
public:
    explicit timeCountDown_dialog(QWidget *parent = nullptr);
    ~timeCountDown_dialog() override;

    // The tag of the choice made last ("0" ... "999").
    QString currentTag() const { return m_selection; }
    QLineEdit *minutesEdit() const { return m_minutes; }
    QButtonGroup *choices() const { return m_choices; }
    // Clicks the entry with that tag.
    void choose(const QString &tag);

signals:
    void hideTimeCount(QString tag, QString minutes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onButtonClicked(QAbstractButton *button);

private:
    // Stores the choice in the program-wide values, tells the bar and
    // closes; once per showing.
    void commit();

    QList<QRadioButton *> m_buttons;
    QLineEdit *m_minutes = nullptr;
    QButtonGroup *m_choices = nullptr;
    QString m_selection;
    bool m_committed = false;
};
