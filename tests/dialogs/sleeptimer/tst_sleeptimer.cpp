#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "connectionguard.h"
#include "dialogs/timecountdown_dialog.h"
#include "utility/globalvariables.h"

// The sleep-timer popup: what it shows from the committed choice, what
// "自定义" puts into the minutes, what a deactivation commits (the two
// program-wide values, the signal, the popup closed), and its keys.
namespace {
// A popup of the bar, shown; null when it never came on the screen.
timeCountDown_dialog *shownPopup(QWidget *bar)
{
    auto *popup = new timeCountDown_dialog(bar);
    popup->show();
    return QTest::qWaitForWindowExposed(popup) ? popup : nullptr;
}
} // namespace

class tst_SleepTimer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void opensOnTheCommittedChoice_data();
    void opensOnTheCommittedChoice();
    void customMinutes_data();
    void customMinutes();
    void deactivationCommits_data();
    void deactivationCommits();
    void digitsOnly();
    void longCustomMinutesOpenAgain();
    void keysCommitOrCancel_data();
    void keysCommitOrCancel();
    void focusGoesToTheCheckedChoice();

private:
    static void deactivate(QWidget *popup)
    {
        QEvent event(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(popup, &event);
    }
    static QString checkedText(const timeCountDown_dialog &popup)
    {
        QAbstractButton *button = popup.choices()->checkedButton();
        return button ? button->text() : QString();
    }
};

void tst_SleepTimer::opensOnTheCommittedChoice_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("shownMinutes");
    QTest::newRow("first opening") << 0 << 0 << QStringLiteral("取消定时") << QStringLiteral("0");
    QTest::newRow("30 minutes") << 30 << 0 << QStringLiteral("30分钟") << QStringLiteral("0");
    QTest::newRow("custom 5") << 999 << 5 << QStringLiteral("自定义") << QStringLiteral("5");
    QTest::newRow("unknown value") << 42 << 3 << QString() << QStringLiteral("3");
}

void tst_SleepTimer::opensOnTheCommittedChoice()
{
    QFETCH(int, selection);
    QFETCH(int, minutes);
    QFETCH(QString, checked);
    QFETCH(QString, shownMinutes);
    GlobalVariables::g_timeStopSelection = selection;
    GlobalVariables::g_timeStopValue = minutes;
    timeCountDown_dialog popup;
    QCOMPARE(checkedText(popup), checked);
    QCOMPARE(popup.currentTag(), QString::number(selection));
    QCOMPARE(popup.minutesEdit()->text(), shownMinutes);
    QCOMPARE(popup.size(), QSize(214, 253));
    QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(popup.testAttribute(Qt::WA_TranslucentBackground));
}

void tst_SleepTimer::customMinutes_data()
{
    QTest::addColumn<int>("committedMinutes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("after");
    QTest::newRow("none committed: one minute") << 0 << QStringLiteral("7") << QStringLiteral("999") << QStringLiteral("1");
    QTest::newRow("five committed: kept") << 5 << QStringLiteral("7") << QStringLiteral("999") << QStringLiteral("7");
    QTest::newRow("other choice: kept") << 0 << QStringLiteral("7") << QStringLiteral("15") << QStringLiteral("7");
}

void tst_SleepTimer::customMinutes()
{
    QFETCH(int, committedMinutes);
    QFETCH(QString, typed);
    QFETCH(QString, tag);
    QFETCH(QString, after);
    GlobalVariables::g_timeStopSelection = 0;
    GlobalVariables::g_timeStopValue = committedMinutes;
    timeCountDown_dialog popup;
    popup.minutesEdit()->setText(typed);
    popup.choose(tag);
    QCOMPARE(popup.currentTag(), tag);
    QCOMPARE(popup.minutesEdit()->text(), after);
}

void tst_SleepTimer::deactivationCommits_data()
{
    QTest::addColumn<QString>("choice");  // empty: nothing clicked
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("minutes");
    QTest::newRow("untouched repeats the choice") << QString() << QStringLiteral("0") << QStringLiteral("30") << 30 << 0;
    QTest::newRow("ten minutes") << QStringLiteral("10") << QStringLiteral("0") << QStringLiteral("10") << 10 << 0;
    QTest::newRow("custom 25") << QStringLiteral("999") << QStringLiteral("25") << QStringLiteral("999") << 999 << 25;
    QTest::newRow("custom, emptied") << QStringLiteral("999") << QString() << QStringLiteral("999") << 999 << 0;
    QTest::newRow("cancel") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << 0 << 0;
}

void tst_SleepTimer::deactivationCommits()
{
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QString, tag);
    QFETCH(int, selection);
    QFETCH(int, minutes);
    GlobalVariables::g_timeStopSelection = 30;
    GlobalVariables::g_timeStopValue = 0;

    QWidget bar;
    auto *popup = shownPopup(&bar);
    QVERIFY(popup);
    if (!choice.isEmpty())
        popup->choose(choice);
    popup->minutesEdit()->setText(typed);
    QSignalSpy committed(popup, &timeCountDown_dialog::hideTimeCount);

    deactivate(popup);
    QCOMPARE(committed.size(), 1);
    QCOMPARE(committed.first(), (QVariantList{tag, typed}));
    QCOMPARE(GlobalVariables::g_timeStopSelection, selection);
    QCOMPARE(GlobalVariables::g_timeStopValue, minutes);
    QVERIFY(!popup->isVisible());
    // Closed, not deleted: the bar keeps it until its next click.
    QCOMPARE(bar.findChildren<timeCountDown_dialog *>().size(), 1);
}

void tst_SleepTimer::digitsOnly()
{
    GlobalVariables::g_timeStopSelection = 0;
    GlobalVariables::g_timeStopValue = 0;
    timeCountDown_dialog popup;
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    popup.minutesEdit()->clear();
    popup.minutesEdit()->setFocus();
    QTest::keyClicks(popup.minutesEdit(), QStringLiteral("1a-2 3"));
    QCOMPARE(popup.minutesEdit()->text(), QStringLiteral("123"));
}

// However many digits the member types, the minutes committed are the ones
// the popup opens on next time: closing it untouched then repeats the
// running choice instead of sending other minutes, which would restart the
// count-down (at zero, stopping playback at once).
void tst_SleepTimer::longCustomMinutesOpenAgain()
{
    GlobalVariables::g_timeStopSelection = 0;
    GlobalVariables::g_timeStopValue = 0;
    QWidget bar;
    auto *popup = shownPopup(&bar);
    QVERIFY(popup);
    popup->choose(QStringLiteral("999"));
    popup->minutesEdit()->clear();
    QTest::keyClicks(popup->minutesEdit(), QStringLiteral("99999999999"));
    QSignalSpy first(popup, &timeCountDown_dialog::hideTimeCount);
    deactivate(popup);
    QCOMPARE(first.size(), 1);
    const QString minutes = first.first().at(1).toString();
    QVERIFY(minutes.startsWith(QStringLiteral("9999")));
    QCOMPARE(QString::number(GlobalVariables::g_timeStopValue), minutes);

    auto *again = shownPopup(&bar);
    QVERIFY(again);
    QCOMPARE(again->minutesEdit()->text(), minutes);
    QSignalSpy second(again, &timeCountDown_dialog::hideTimeCount);
    deactivate(again);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.first(), first.first());
}

// Enter takes the choice as a deactivation does; Escape closes on the
// choice the popup opened with. The key goes to the focused field, as a
// member's does, and reaches the popup from there.
void tst_SleepTimer::keysCommitOrCancel_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inMinutes");  // else on the checked choice
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("tag");  // empty: nothing sent
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("minutes");
    QTest::newRow("Enter on ten minutes") << QStringLiteral("10") << QStringLiteral("0") << false
                                          << int(Qt::Key_Return) << QStringLiteral("10") << 10 << 0;
    QTest::newRow("Enter in the minutes") << QStringLiteral("999") << QStringLiteral("25") << true
                                          << int(Qt::Key_Return) << QStringLiteral("999") << 999 << 25;
    QTest::newRow("keypad Enter") << QStringLiteral("60") << QStringLiteral("0") << false << int(Qt::Key_Enter)
                                  << QStringLiteral("60") << 60 << 0;
    QTest::newRow("Escape on ten minutes") << QStringLiteral("10") << QStringLiteral("0") << false
                                           << int(Qt::Key_Escape) << QString() << 30 << 0;
    QTest::newRow("Escape in the minutes") << QStringLiteral("999") << QStringLiteral("25") << true
                                           << int(Qt::Key_Escape) << QString() << 30 << 0;
}

void tst_SleepTimer::keysCommitOrCancel()
{
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(bool, inMinutes);
    QFETCH(int, key);
    QFETCH(QString, tag);
    QFETCH(int, selection);
    QFETCH(int, minutes);
    GlobalVariables::g_timeStopSelection = 30;
    GlobalVariables::g_timeStopValue = 0;

    QWidget bar;
    auto *popup = shownPopup(&bar);
    QVERIFY(popup);
    popup->choose(choice);
    popup->minutesEdit()->setText(typed);
    QWidget *target = inMinutes ? static_cast<QWidget *>(popup->minutesEdit()) : popup->choices()->checkedButton();
    QSignalSpy committed(popup, &timeCountDown_dialog::hideTimeCount);

    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(!popup->isVisible());
    if (!tag.isEmpty())
        QCOMPARE(committed.size(), 1);
    // Closing deactivates the popup, here or later by the window manager;
    // the deactivation then commits nothing new.
    deactivate(popup);
    QCOMPARE(GlobalVariables::g_timeStopSelection, selection);
    QCOMPARE(GlobalVariables::g_timeStopValue, minutes);
    // Taken, the choice is sent once; cancelled, at most the choice the
    // popup opened with is, which the bar leaves alone.
    const QVariantList sent = tag.isEmpty() ? QVariantList{QStringLiteral("30"), QStringLiteral("0")}
                                            : QVariantList{tag, typed};
    QVERIFY(committed.size() <= 1);
    if (!tag.isEmpty())
        QCOMPARE(committed.size(), 1);
    for (const QVariantList &arguments : qAsConst(committed))
        QCOMPARE(arguments, sent);
}

// The bar gives the popup the focus; the arrow keys then move through the
// choices without a Tab first.
void tst_SleepTimer::focusGoesToTheCheckedChoice()
{
    GlobalVariables::g_timeStopSelection = 15;
    GlobalVariables::g_timeStopValue = 0;
    QWidget bar;
    auto *popup = new timeCountDown_dialog(&bar);
    popup->show();
    popup->activateWindow();
    popup->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitForWindowActive(popup));
    QAbstractButton *fifteen = popup->choices()->checkedButton();
    QVERIFY(fifteen);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fifteen));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(popup->currentTag(), QStringLiteral("30"));
    QCOMPARE(popup->choices()->checkedButton()->text(), QStringLiteral("30分钟"));
}

QTEST_MAIN(tst_SleepTimer)
#include "tst_sleeptimer.moc"
