// The account card, the VIP reminder and tip, the three-button alert and
// the welcome panel: what they show for a member, where their buttons lead,
// when they close or hide, and how they look.

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "../support/accounttestsupport.h"
#include "account/accountclock.h"
#include "account/alert_dialog.h"
#include "account/popviphighmusic.h"
#include "account/userinfo_dialog.h"
#include "account/vip_dialog.h"
#include "account/welcomewidget.h"
#include "widgets/imageview.h"
#include "widgets/pushbutton.h"

using namespace AccountTest;

namespace {

// The day on which all tests take place: init hands it to AccountClock, and dayText counts from
// it, so results do not change with the real date.
const QDate kToday(2026, 3, 2);

// Negative counts lie in the past: dayText(-1) is 2026-03-01 and dayText(30) is 2026-04-01.
QString dayText(qint64 daysAhead)
{
    return kToday.addDays(daysAhead).toString(QStringLiteral("yyyy-MM-dd"));
}

// Fires a running timer now, as its time-out would.
void fire(QTimer *timer)
{
    // QTimer compares the id in the event with its own and, on a match, emits timeout; a
    // single-shot timer stops itself first. This spares the tests the real 3 or 5 seconds.
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

// Overwrites the global member in place, so it has to run before the widget under test reads it.
// homeImg and flags are not touched; tests that need them set them afterwards.
void fillMember(const QString &vip = QStringLiteral("1"), const QString &weixin = QStringLiteral("1"))
{
    Entity_Userinfo *u = GlobalVariables::currentUserInfo;
    u->HYname = QStringLiteral("bob");
    u->HYpwd = QStringLiteral("pw");
    u->HYemail = QStringLiteral("bob@example.test");
    u->HYVIP = vip;
    u->VIPdate = dayText(30);
    u->DJbi = QStringLiteral("12");
    u->JinBi = QStringLiteral("0");
    u->homeID = QStringLiteral("777");
    u->HYzhuchedate = QStringLiteral("2020-01-01");
    u->HYqq = QStringLiteral("123");
    u->backValue = QStringLiteral("1");
    u->backInfo = QStringLiteral("欢迎回来");
    u->DBweixin = weixin;
}

bool isWhite(const QColor &c)
{
    // Leaves a little room for rendering: each channel from 246 up counts as white.
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

} // namespace

class tst_Notices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // account card
    void cardVipDate_data();
    void cardVipDate();
    void cardVipMark_data();
    void cardVipMark();
    void cardBalances_data();
    void cardBalances();
    void cardAvatarIsCachedThenShownLarge();
    void cardAvatarRules_data();
    void cardAvatarRules();
    void cardSignOut();
    void cardPageButtonsCloseFirst();
    void cardClosesSilentlyWhenDeactivated();

    // VIP reminder and tip
    void reminderDays_data();
    void reminderDays();
    void reminderButtons();
    void tipHidesAfterItsTime();

    // alert
    void alertButtons_data();
    void alertButtons();
    void alertKeys_data();
    void alertKeys();
    void alertLook();
    void alertShowsLongTexts_data();
    void alertShowsLongTexts();

    // welcome panel
    void welcomeBadges_data();
    void welcomeBadges();
    void welcomeFirstBadgeIsInert();
    void welcomeTimerAndPlace();
    void welcomeCounts();

private:
    // Usable only once initTestCase has built the environment.
    FakeService &service() { return m_env->service(); }
    std::unique_ptr<WebTest::Environment> m_env;
};

void tst_Notices::initTestCase()
{
    ModalGuard::install();
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // The sheet is set on the application and so applies to every test here; alertLook reads
    // rendered pixels, which it can change.
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void tst_Notices::init()
{
    resetState();
    // Sets the clock to half past nine on kToday, for code that asks AccountClock for the time.
    AccountClock::setClock([]() { return QDateTime(kToday, QTime(9, 30)); });
    service().clearRequests();
    service().clearFailures();
    // An avatar cached by an earlier test would turn a first load into a cached one, which has
    // another size and sends no request. The folder is made again because the card stores its
    // picture there.
    QDir(GlobalVariables::folder_root_images_cache).removeRecursively();
    QDir().mkpath(GlobalVariables::folder_root_images_cache);
}

void tst_Notices::cleanup()
{
    // Takes out the fixed clock that init set, so it does not outlast the test.
    AccountClock::setClock({});
}

// --- account card -------------------------------------------------------------------

void tst_Notices::cardVipDate_data()
{
    // 20000 days is the last count that still shows the date; from 20001 on the card calls the
    // membership permanent. Text that is no date, such as month 13, and empty text are shown just
    // as they came.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("20001 days ahead") << dayText(20001) << "永久VIP";
    QTest::newRow("20000 days ahead") << dayText(20000) << dayText(20000);
    QTest::newRow("yesterday") << dayText(-1) << dayText(-1);
    QTest::newRow("malformed") << "2026-13-45" << "2026-13-45";
    QTest::newRow("empty") << "" << "";
}

void tst_Notices::cardVipDate()
{
    QFETCH(QString, date);
    QFETCH(QString, shown);
    fillMember();
    // Replaces the date 30 days ahead that fillMember has set; loadData reads it below.
    GlobalVariables::currentUserInfo->VIPdate = date;
    Userinfo_Dialog card;
    card.loadData();
    QCOMPARE(card.vipDateLabel()->text(), shown);
}

void tst_Notices::cardVipMark_data()
{
    // Only the exact text "1" marks a VIP. "01" would pass as well if the value were compared as a
    // number.
    QTest::addColumn<QString>("vip");
    QTest::addColumn<bool>("marked");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("01") << "01" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Notices::cardVipMark()
{
    QFETCH(QString, vip);
    QFETCH(bool, marked);
    fillMember(vip);
    Userinfo_Dialog card;
    card.loadData();
    // The card is never shown here, so isVisible would be false for every row. isHidden tells
    // whether the mark itself was hidden.
    QCOMPARE(!card.vipMark()->isHidden(), marked);
    QCOMPARE(card.vipStateLabel()->text(), marked ? QStringLiteral("已是VIP会员") : QStringLiteral("不是VIP会员"));
    QCOMPARE(card.nameLabel()->text(), QStringLiteral("bob"));
}

void tst_Notices::cardBalances_data()
{
    // The unit is added to whatever text the member record holds, so an empty balance shows the
    // unit alone and not a zero.
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("shown");
    QTest::newRow("12") << "12" << "12个";
    QTest::newRow("0") << "0" << "0个";
    QTest::newRow("left empty") << "" << "个";
}

void tst_Notices::cardBalances()
{
    QFETCH(QString, balance);
    QFETCH(QString, shown);
    fillMember();
    // Both balances get the same text, so one expected value serves both labels.
    GlobalVariables::currentUserInfo->DJbi = balance;
    GlobalVariables::currentUserInfo->JinBi = balance;
    Userinfo_Dialog card;
    card.loadData();
    QCOMPARE(card.djBiLabel()->text(), shown);
    QCOMPARE(card.jinBiLabel()->text(), shown);
    // The help buttons are never shown.
    for (QPushButton *help : card.findChildren<QPushButton *>(QStringLiteral("helpButton")))
        QVERIFY(help->isHidden());
}

void tst_Notices::cardAvatarIsCachedThenShownLarge()
{
    // The picture is 40 x 40, so neither of the sizes checked below, 50 and 121, can come from the
    // picture itself.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(QColor(0x3d, 0x9b, 0xff));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    service().setFile(QStringLiteral("/pic/bob.png"), png, "image/png");
    fillMember();
    GlobalVariables::currentUserInfo->homeImg = service().baseUrl() + QStringLiteral("/pic/bob.png");
    // The cache file takes the last part of the address as its name: /pic/bob.png becomes bob.png
    // in the image cache folder.
    const QString cached = GlobalVariables::folder_root_images_cache + QStringLiteral("/bob.png");

    Userinfo_Dialog first;
    first.loadData();
    // Nothing is cached yet, so the avatar is small right after loadData, before the download has
    // ended.
    QCOMPARE(first.avatar()->size(), QSize(50, 50));
    QVERIFY(service().waitForRequests(1, 30000, QStringLiteral("/pic/bob.png")));
    // A request that reached the service is not enough: the second card needs the file on disk, so
    // the test waits for that too.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cached).isFile(), 30000);

    Userinfo_Dialog second;
    second.loadData();
    QCOMPARE(second.avatar()->size(), QSize(121, 121));
    QCOMPARE(second.avatar()->picName(), cached);
    // Still one request after two cards, so the second one took its picture from the cache.
    QCOMPARE(service().requestsFor(QStringLiteral("/pic/bob.png")).size(), 1);
}

void tst_Notices::cardAvatarRules_data()
{
    // None of these may lead to a cache file: the first two are not web addresses, the third has
    // no last part to use as a name, and the last would give "..", the folder above the cache.
    QTest::addColumn<QString>("address");
    QTest::newRow("a local path") << "/etc/hosts";
    QTest::newRow("a file address") << "file:///etc/hosts";
    QTest::newRow("an address without a file name") << "http://127.0.0.1:1/";
    QTest::newRow("a parent folder as the name") << "http://127.0.0.1:1/a/..";
}

void tst_Notices::cardAvatarRules()
{
    QFETCH(QString, address);
    fillMember();
    GlobalVariables::currentUserInfo->homeImg = address;
    Userinfo_Dialog card;
    card.loadData();
    // The picture of construction stays; nothing is opened or fetched.
    QCOMPARE(card.avatar()->picName(), QStringLiteral(":/sysButton/user"));
    // 120 is the size from construction. A download in progress gives 50 and a cached picture 121,
    // so the size alone tells the three states apart.
    QCOMPARE(card.avatar()->size(), QSize(120, 120));
}

void tst_Notices::cardSignOut()
{
    fillMember();
    // Set so that the end of the test can show that it survives. flags and DBweixin are the two
    // values that signing out leaves as they were.
    GlobalVariables::currentUserInfo->flags = true;
    Userinfo_Dialog card;
    card.loadData();
    card.show();
    QStringList events;
    // The handler records the state at the moment of the signal: the name travels as the argument,
    // the card is still open, and the member's name is already empty. A receiver therefore has to
    // use the argument, not the global member.
    connect(&card, &Userinfo_Dialog::logOut, this, [&](const QString &name) {
        events << QStringLiteral("logOut(%1) visible=%2 member=%3")
                      .arg(name)
                      .arg(card.isVisible())
                      .arg(GlobalVariables::currentUserInfo->HYname);
    });
    QTest::mouseClick(card.logoutButton(), Qt::LeftButton);

    QCOMPARE(events, QStringList({"logOut(bob) visible=1 member="}));
    QVERIFY(!card.isVisible());
    const Entity_Userinfo *u = GlobalVariables::currentUserInfo;
    for (const QString &field : {u->HYname, u->HYpwd, u->HYemail, u->HYVIP, u->VIPdate, u->DJbi, u->JinBi, u->homeImg,
                                 u->homeID, u->HYzhuchedate, u->HYqq, u->backValue, u->backInfo})
        QVERIFY2(field.isEmpty(), qPrintable(field));
    QCOMPARE(u->DBweixin, QStringLiteral("1"));
    QVERIFY(u->flags);
}

// Here the order is the opposite of signing out: the card closes first and the signal follows, so
// each event reads visible=0.
void tst_Notices::cardPageButtonsCloseFirst()
{
    fillMember();
    Userinfo_Dialog card;
    QStringList events;
    // Makes one handler for each signal. The label is copied into it, while the list and the card
    // are captured by reference and have to outlive the connection.
    const auto record = [&](const char *what) {
        return [&events, &card, what]() { events << QStringLiteral("%1 visible=%2").arg(QLatin1String(what)).arg(card.isVisible()); };
    };
    connect(&card, &Userinfo_Dialog::signal_ChongJi, this, record("chongji"));
    connect(&card, &Userinfo_Dialog::signal_BuyJinBi, this, record("jinbi"));
    connect(&card, &Userinfo_Dialog::signal_UserCenter, this, record("center"));
    // The avatar leads to the user centre just as its button does, so "center" is expected twice.
    // The casts give the list one element type.
    for (QWidget *button : {static_cast<QWidget *>(card.chongJiButton()), static_cast<QWidget *>(card.buyJinBiButton()),
                            static_cast<QWidget *>(card.userCenterButton()), static_cast<QWidget *>(card.avatar())}) {
        // The click before has closed the card, so it is filled and shown again for each button.
        card.loadData();
        card.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!card.isVisible());
    }
    QCOMPARE(events, QStringList({"chongji visible=0", "jinbi visible=0", "center visible=0", "center visible=0"}));
}

void tst_Notices::cardClosesSilentlyWhenDeactivated()
{
    fillMember();
    Userinfo_Dialog card;
    Vip_Dialog reminder;
    QSignalSpy out(&card, &Userinfo_Dialog::logOut);
    QSignalSpy page(&card, &Userinfo_Dialog::signal_UserCenter);
    QSignalSpy extend(&reminder, &Vip_Dialog::signal_ExtendVip);
    // A second window to take the activation over, as when the member clicks elsewhere.
    QWidget elsewhere;
    elsewhere.show();
    for (QWidget *popup : {static_cast<QWidget *>(&card), static_cast<QWidget *>(&reminder)}) {
        popup->show();
        QApplication::setActiveWindow(popup);
        // Checked first, because a popup that never was active cannot be deactivated, and the wait
        // below would then fail for the wrong reason.
        QVERIFY(popup->isActiveWindow());
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 30000);
    }
    // Counts cannot be negative, so a sum of zero means that none of the three signals was sent.
    QCOMPARE(out.count() + page.count() + extend.count(), 0);
}

// --- VIP reminder and tip ------------------------------------------------------------------

void tst_Notices::reminderDays_data()
{
    // The count is not cut off at zero: yesterday gives -1. A date in another format and an empty
    // one both count as 0 days, so they look like a membership that ends today. The permanent text
    // starts at 20001 days, as on the card.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("yesterday") << dayText(-1) << "你的VIP会员还剩下 -1 天";
    QTest::newRow("today") << dayText(0) << "你的VIP会员还剩下 0 天";
    QTest::newRow("malformed") << "03/04/2026" << "你的VIP会员还剩下 0 天";
    QTest::newRow("empty") << "" << "你的VIP会员还剩下 0 天";
    QTest::newRow("20000 days") << dayText(20000) << "你的VIP会员还剩下 20000 天";
    QTest::newRow("20001 days") << dayText(20001) << "你的VIP会员 永久VIP";
}

void tst_Notices::reminderDays()
{
    QFETCH(QString, date);
    QFETCH(QString, shown);
    fillMember();
    GlobalVariables::currentUserInfo->VIPdate = date;
    // There is no load call: the label is right as soon as the reminder is built, so the member
    // has to be filled before this line.
    Vip_Dialog reminder;
    QCOMPARE(reminder.daysLabel()->text(), shown);
}

// Closing sends nothing. Extending closes the reminder before the signal goes out, like the page
// buttons of the card.
void tst_Notices::reminderButtons()
{
    fillMember();
    Vip_Dialog reminder;
    QStringList events;
    connect(&reminder, &Vip_Dialog::signal_ExtendVip, this,
            [&]() { events << QStringLiteral("extend visible=%1").arg(reminder.isVisible()); });
    reminder.show();
    QTest::mouseClick(reminder.closeButton(), Qt::LeftButton);
    QVERIFY(!reminder.isVisible());
    QVERIFY(events.isEmpty());
    reminder.show();
    QTest::mouseClick(reminder.extendButton(), Qt::LeftButton);
    QVERIFY(!reminder.isVisible());
    QCOMPARE(events, QStringList({"extend visible=0"}));
}

void tst_Notices::tipHidesAfterItsTime()
{
    popVipHighMusic tip;
    // A window without this attribute does not keep the program running once the last ordinary
    // window has closed.
    QVERIFY(!tip.testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(tip.windowFlags() & Qt::Tool);
    QTimer *timer = tip.hideTimer();
    QCOMPARE(timer->interval(), 5000);
    QVERIFY(timer->isSingleShot());

    tip.showMetaData(QStringLiteral("VIP会员自动播放高音质"), 120, 80);
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.pos(), QPoint(120, 80));
    QVERIFY(timer->isActive());
    // Sent by hand in place of waiting five seconds.
    fire(timer);
    QVERIFY(!tip.isVisible());

    // A new call restarts the full time.
    tip.showMetaData(QString(), 10, 10);
    QTRY_VERIFY_WITH_TIMEOUT(timer->remainingTime() <= 3500, 30000);
    // At least 1.5 s of the 5 are gone here, so before is at most 3500. A restarted timer is back
    // near 5000, well over before + 500, while one left running can only have fallen.
    const int before = timer->remainingTime();
    tip.showMetaData(QString(), 10, 10);
    QVERIFY2(timer->remainingTime() > before + 500, qPrintable(QString::number(before)));
    QVERIFY(tip.isVisible());

    // A click hides it at once.
    QTest::mouseClick(&tip, Qt::LeftButton);
    QVERIFY(!tip.isVisible());
}

// --- alert ------------------------------------------------------------------------------

void tst_Notices::alertButtons_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("button");   // 1, 2, 3, 0 the close button
    QTest::addColumn<QString>("emitted");

    // Four forms with four buttons each make 16 rows. The two lists of names must stay in step,
    // since the signals are looked up by the form's name.
    const QStringList forms = {"top-up", "hide-second", "mode 1", "mode 2"};
    const QMap<QString, QStringList> signalsOf = {{"top-up", {"chongDJBi", "highSongTest"}},
                                                  {"hide-second", {"chongDJBi", "highSongTest"}},
                                                  {"mode 1", {"OK", "SKIP"}},
                                                  {"mode 2", {"chongDJBi", "highSongTest"}}};
    for (const QString &form : forms) {
        for (int button : {1, 2, 3, 0}) {
            // Buttons 1 and 2 take their signal from index button - 1, so button 2 of "mode 1"
            // gives SKIP. Cancel (3) and close (0) must send nothing.
            const QString emitted = button == 1 || button == 2 ? signalsOf[form].at(button - 1) : QString();
            QTest::addRow("%s, button %d", qPrintable(form), button) << form << button << emitted;
        }
    }
}

void tst_Notices::alertButtons()
{
    QFETCH(QString, form);
    QFETCH(int, button);
    QFETCH(QString, emitted);

    Alert_Dialog alert;
    const QPixmap icon(QStringLiteral(":/sysButton/alert_error"));
    // The type of the last argument picks the meaning: a bool for the first two forms, an int for
    // the modes. The conditional in the last branch yields an int, as it must.
    if (form == QLatin1String("top-up"))
        alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("文字"), icon, false);
    else if (form == QLatin1String("hide-second"))
        alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("文字"), icon, true);
    else
        alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("文字"), icon, form == QLatin1String("mode 1") ? 1 : 2);

    // What each form shows.
    if (form == QLatin1String("top-up")) {
        QCOMPARE(alert.firstButton()->text(), QStringLiteral("充DJ币升VIP会员"));
        QCOMPARE(alert.secondButton()->text(), QStringLiteral("体验高音质"));
        QCOMPARE(alert.cancelButton()->text(), QStringLiteral("取消"));
    } else if (form == QLatin1String("hide-second")) {
        // The first button has no text and the second is hidden, so the cancel button carries the
        // confirming word.
        QVERIFY(alert.firstButton()->text().isEmpty());
        QVERIFY(alert.secondButton()->isHidden());
        QCOMPARE(alert.cancelButton()->text(), QStringLiteral("确认"));
    } else if (form == QLatin1String("mode 1")) {
        QCOMPARE(alert.firstButton()->text(), QStringLiteral("确定重新下载"));
        QCOMPARE(alert.secondButton()->text(), QStringLiteral("跳过"));
        QCOMPARE(alert.cancelButton()->text(), QStringLiteral("取消"));
    } else {
        // Mode 2 puts no text on either button, yet a click on them still sends the signals of the
        // top-up form.
        QVERIFY(alert.firstButton()->text().isEmpty());
        QVERIFY(alert.secondButton()->text().isEmpty());
    }

    QStringList seen;
    connect(&alert, &Alert_Dialog::chongDJBi, this, [&]() { seen << QStringLiteral("chongDJBi"); });
    connect(&alert, &Alert_Dialog::highSongTest, this, [&]() { seen << QStringLiteral("highSongTest"); });
    connect(&alert, &Alert_Dialog::OK, this, [&]() { seen << QStringLiteral("OK"); });
    connect(&alert, &Alert_Dialog::SKIP, this, [&]() { seen << QStringLiteral("SKIP"); });
    QWidget *target = button == 1 ? static_cast<QWidget *>(alert.firstButton())
                      : button == 2 ? static_cast<QWidget *>(alert.secondButton())
                      : button == 3 ? static_cast<QWidget *>(alert.cancelButton())
                                    : static_cast<QWidget *>(alert.closeButton());
    // exec does not return until the dialog ends, so the click is queued beforehand and runs
    // inside its event loop. click also works on a hidden button, which the second button of
    // "hide-second" needs.
    QTimer::singleShot(0, this, [&]() {
        if (auto *push = qobject_cast<QPushButton *>(target))
            push->click();
    });
    // If the click does not end the dialog, this closes it, so that exec returns and the run does
    // not hang. With the alert as context, the timer's call is dropped once the alert is gone.
    QTimer::singleShot(5000, &alert, &QWidget::close);
    const ModalGuard::Expected expected;
    // The result is Rejected for every button, even those that stand for a choice: callers learn
    // the choice from the signals, not from exec.
    QCOMPARE(alert.exec(), int(QDialog::Rejected));
    QVERIFY(!alert.isVisible());
    QCOMPARE(seen, emitted.isEmpty() ? QStringList() : QStringList({emitted}));
}

void tst_Notices::alertKeys_data()
{
    QTest::addColumn<bool>("question");   // the re-download form, else the top-up form
    QTest::addColumn<QString>("keys");    // T Tab, R Return, E keypad Enter; lower case: a held key's repeat
    QTest::addColumn<QString>("emitted"); // empty: no signal
    QTest::addColumn<bool>("closed");

    // Focus starts on cancel in the question: a fresh Enter closes it without a signal, one Tab
    // leads to OK and two to SKIP. Repeats of a held key do nothing, even after a Tab; in "rrR"
    // only the last, fresh press counts, and it presses cancel.
    QTest::newRow("question, Return") << true << "R" << "" << true;
    QTest::newRow("question, keypad Enter") << true << "E" << "" << true;
    QTest::newRow("question, held Return") << true << "rrr" << "" << false;
    QTest::newRow("question, held keypad Enter") << true << "eee" << "" << false;
    QTest::newRow("question, Tab then Return") << true << "TR" << "OK" << true;
    QTest::newRow("question, Tab then keypad Enter") << true << "TE" << "OK" << true;
    QTest::newRow("question, Tab twice then Return") << true << "TTR" << "SKIP" << true;
    QTest::newRow("question, Tab then held Return") << true << "Trr" << "" << false;
    QTest::newRow("question, held then fresh Return") << true << "rrR" << "" << true;
    // The top-up form starts on its first button, so a single Return takes the offer.
    QTest::newRow("top-up, Return") << false << "R" << "chongDJBi" << true;
}

// Enter in a purchase dialog raises the re-download question, and a held
// Enter repeats into it: only the member's own choice may buy again.
void tst_Notices::alertKeys()
{
    QFETCH(bool, question);
    QFETCH(QString, keys);
    QFETCH(QString, emitted);
    QFETCH(bool, closed);

    Alert_Dialog alert;
    const QPixmap icon(QStringLiteral(":/sysButton/alert_error"));
    if (question)
        alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("文字"), icon, 1);
    else
        alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("文字"), icon, false);
    QStringList seen;
    connect(&alert, &Alert_Dialog::chongDJBi, this, [&]() { seen << QStringLiteral("chongDJBi"); });
    connect(&alert, &Alert_Dialog::highSongTest, this, [&]() { seen << QStringLiteral("highSongTest"); });
    connect(&alert, &Alert_Dialog::OK, this, [&]() { seen << QStringLiteral("OK"); });
    connect(&alert, &Alert_Dialog::SKIP, this, [&]() { seen << QStringLiteral("SKIP"); });
    alert.show();
    QApplication::setActiveWindow(&alert);
    // Keyboard focus exists only in an active window, so the focus checks have to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&alert));
    if (question) {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(alert.cancelButton()));
        // The default button matters besides the focus, because a dialog gives an Enter that no
        // child takes to its default button.
        QVERIFY(alert.cancelButton()->isDefault());
        QVERIFY(!alert.firstButton()->isDefault());
    } else {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(alert.firstButton()));
    }

    for (const QChar step : keys) {
        // Asked again for each step, since Tab has moved the focus in between.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        const Qt::Key key = step.toUpper() == QLatin1Char('T')   ? Qt::Key_Tab
                            : step.toUpper() == QLatin1Char('R') ? Qt::Key_Return
                                                                 : Qt::Key_Enter;
        if (step.isLower()) {
            // The last argument marks the press as a repeat, which keyClick cannot do. No release
            // is sent, as the key is still held.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(focus, &repeat);
        } else {
            QTest::keyClick(focus, key);
        }
    }
    QCOMPARE(seen, emitted.isEmpty() ? QStringList() : QStringList({emitted}));
    QCOMPARE(alert.isVisible(), !closed);
}

void tst_Notices::alertLook()
{
    Alert_Dialog alert;
    alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("您还不是VIP会员无法在线听高音质DJ。"),
                  QPixmap(QStringLiteral(":/sysButton/alert_error")), false);
    // The size for a short text. alertShowsLongTexts expects the alert to return to it.
    QCOMPARE(alert.size(), QSize(347, 215));
    // These names are what a style sheet can select the buttons by; the colours are checked from
    // the rendered pixels further down.
    QCOMPARE(alert.secondButton()->objectName(), QStringLiteral("loginOrangeButton2"));
    QCOMPARE(alert.firstButton()->objectName(), QStringLiteral("loginGreenButton2"));
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));

    const QImage image = alert.grab().toImage();
    // A 35 px picture band over a white body.
    int bandRows = 0;
    // Looks down one column, from row 1 to row 34. All 34 pixels have to differ from white, so a
    // band that ends too early gives a smaller count.
    for (int y = 1; y < 35; ++y)
        bandRows += isWhite(image.pixelColor(6, y)) ? 0 : 1;
    QCOMPARE(bandRows, 34);
    for (int y : {36, 80, 150, 210})
        QVERIFY2(isWhite(image.pixelColor(6, y)), qPrintable(QString::number(y)));

    // The second button is orange, the first green.
    const QImage second = alert.secondButton()->grab().toImage();
    // One pixel near the left edge at half height. It is held to a range and not to one value, so
    // slight changes of shade pass.
    const QColor orange = second.pixelColor(4, second.height() / 2);
    QVERIFY2(orange.red() > 200 && orange.green() > 90 && orange.green() < 160 && orange.blue() < 80,
             qPrintable(orange.name()));
    const QImage first = alert.firstButton()->grab().toImage();
    const QColor green = first.pixelColor(4, first.height() / 2);
    // Compares the channels with each other: green has to lead red by more than 60, whatever the
    // exact shade.
    QVERIFY2(green.green() > green.red() + 60, qPrintable(green.name()));
}

// A refusal the service words itself may run to many lines: the alert
// grows to hold every one of them above its buttons.
void tst_Notices::alertShowsLongTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hideSecond");

    // The rows differ in where a line can break: running sentences, words with blanks, 34 * 6 =
    // 204 characters without a blank, and an address with one blank near its start. The address
    // also holds "&amp;", which has to stay as written in messageText and in the label.
    QTest::newRow("a long refusal of the service")
        << QStringLiteral("DJ币不足，本次购买需要的DJ币超过了您账户中的余额。请先充值，或者选择价格较低的音乐，"
                          "也可以升级VIP会员后以会员价格下载。如有疑问请联系客服。").repeated(2)
        << false;
    QTest::newRow("a track name in the refusal")
        << QStringLiteral("无法购买“%1”，请充值后再试。")
               .arg(QStringLiteral("Extended Club Mix of the Summer Dance Collection ").repeated(4))
        << true;
    QTest::newRow("a track name without blanks in the refusal")
        << QStringLiteral("无法购买“%1”，请充值后再试。").arg(QStringLiteral("Remix_").repeated(34)) << true;
    QTest::newRow("an address in the refusal")
        << QStringLiteral("请访问 %1").arg(QStringLiteral("http://dj.example.com/?") + QStringLiteral("id=1234567890&amp;").repeated(10))
        << false;
}

void tst_Notices::alertShowsLongTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, hideSecond);

    Alert_Dialog alert;
    alert.setInfo(QStringLiteral("温馨提示"), text, QPixmap(QStringLiteral(":/sysButton/alert_error")), hideSecond);
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    QCOMPARE(alert.messageText(), text);

    // The label is found by its exact text, so this also fails if the alert changes the text for
    // display. If several labels matched, the last one would be used.
    QLabel *label = nullptr;
    for (QLabel *candidate : alert.findChildren<QLabel *>()) {
        if (candidate->text() == text)
            label = candidate;
    }
    QVERIFY(label);
    // Every wrapped line has its room, inside the dialog and above the
    // buttons.
    QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    // A geometry is given in the coordinates of the parent, so this comparison and those with the
    // button hold for widgets that sit directly in the alert.
    QVERIFY(alert.rect().contains(label->geometry()));
    const QRect buttons = alert.cancelButton()->geometry();
    // bottom is the last pixel row inside the label, so a label ending at 169 above a button that
    // starts at 170 still passes.
    QVERIFY2(label->geometry().bottom() < buttons.top(),
             qPrintable(QStringLiteral("%1 >= %2").arg(label->geometry().bottom()).arg(buttons.top())));
    QVERIFY(alert.rect().contains(buttons));
    QVERIFY(alert.width() >= 347);
    // The alert may grow, but only as far as the area that panels and task bars leave free.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(alert.height() <= screen.height());
    QVERIFY2(alert.width() <= screen.width(), qPrintable(QStringLiteral("%1 > %2").arg(alert.width()).arg(screen.width())));
    // For a wrapping label this hint is about as wide as its widest piece that cannot be broken. A
    // narrower label would cut the name without blanks.
    QVERIFY2(label->width() >= label->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(label->width()).arg(label->minimumSizeHint().width())));

    // A short notice after it gets the usual size again.
    alert.setInfo(QStringLiteral("温馨提示"), QStringLiteral("文字"), QPixmap(QStringLiteral(":/sysButton/alert_error")),
                  hideSecond);
    // The growth must not stick when the same alert is used again. The new layout may take a turn
    // of the event loop, hence the wait.
    QTRY_COMPARE(alert.size(), QSize(347, 215));
}

// --- welcome panel ----------------------------------------------------------------------------

void tst_Notices::welcomeBadges_data()
{
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("weixin");
    QTest::addColumn<QString>("badge2");
    QTest::addColumn<QString>("badge3");
    QTest::addColumn<QString>("address2");
    QTest::addColumn<QString>("address3");
    // The second badge follows only WeChat, the third only VIP, and the rows cover all four
    // combinations. Empty member fields, in the last row, count as not done. An address is given
    // only while there is still something to do.
    QTest::newRow("VIP, WeChat done") << "1" << "1" << "logon3" << "logon5" << "" << "";
    QTest::newRow("VIP, no WeChat") << "1" << "0" << "logon2" << "logon5" << "/weixing_guangzhu.asp" << "";
    QTest::newRow("no VIP, WeChat done") << "0" << "1" << "logon3" << "logon4" << "" << "/pay-1.asp";
    QTest::newRow("neither") << "" << "" << "logon2" << "logon4" << "/weixing_guangzhu.asp" << "/pay-1.asp";
}

void tst_Notices::welcomeBadges()
{
    QFETCH(QString, vip);
    QFETCH(QString, weixin);
    QFETCH(QString, badge2);
    QFETCH(QString, badge3);
    QFETCH(QString, address2);
    QFETCH(QString, address3);
    fillMember(vip, weixin);

    // The panel takes badges and message from the member when it is built, so fillMember has to
    // run first.
    WelcomeWidget panel;
    QVERIFY(panel.levelButton1()->styleSheet().contains(QLatin1String("logon1")));
    QVERIFY(panel.levelButton2()->styleSheet().contains(badge2));
    QVERIFY(panel.levelButton3()->styleSheet().contains(badge3));
    QCOMPARE(panel.messageLabel()->text(), QStringLiteral("欢迎回来"));

    const QString base = service().baseUrl();
    QStringList sent;
    // Both signals write to one list, so the comparison at the end also checks the order.
    connect(&panel, &WelcomeWidget::sign_bntLevel2_2_Click, this, [&](const QString &a) { sent << a; });
    connect(&panel, &WelcomeWidget::sign_bntLevel2_3_Click, this, [&](const QString &a) { sent << a; });
    panel.showMetaData(QString());
    QTest::mouseClick(panel.levelButton2(), Qt::LeftButton);
    QVERIFY(!panel.isVisible());
    // The click has hidden the panel, so it is shown again for the other badge.
    panel.showMetaData(QString());
    QTest::mouseClick(panel.levelButton3(), Qt::LeftButton);
    QVERIFY(!panel.isVisible());
    // A badge with nothing left to do still sends its signal, with an empty address. Otherwise the
    // address is complete, the service's base followed by the path.
    QCOMPARE(sent, QStringList({address2.isEmpty() ? QString() : base + address2,
                                address3.isEmpty() ? QString() : base + address3}));
}

void tst_Notices::welcomeFirstBadgeIsInert()
{
    fillMember();
    WelcomeWidget panel;
    QSignalSpy two(&panel, &WelcomeWidget::sign_bntLevel2_2_Click);
    QSignalSpy three(&panel, &WelcomeWidget::sign_bntLevel2_3_Click);
    panel.showMetaData(QString());
    QTest::mouseClick(panel.levelButton1(), Qt::LeftButton);
    // The first badge also must not let the click through to the panel, where a press hides it.
    QVERIFY(panel.isVisible());
    QCOMPARE(two.count() + three.count(), 0);
    // The close button and a press on the body hide it.
    QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
    QVERIFY(!panel.isVisible());
    panel.showMetaData(QString());
    // This point lies within the 330 x 291 panel, and the click is sent to the panel itself rather
    // than to one of its buttons.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(20, 250));
    QVERIFY(!panel.isVisible());
}

void tst_Notices::welcomeTimerAndPlace()
{
    fillMember();
    WelcomeWidget panel;
    QVERIFY(!panel.testAttribute(Qt::WA_QuitOnClose));
    // Building the panel must not show it; only showMetaData does.
    QVERIFY(!panel.isVisible());
    QTimer *timer = panel.hideTimer();
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(timer->isSingleShot());

    panel.showMetaData(QStringLiteral("欢迎回来"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred in the free area and 5 px lower. For an area of 1920 x 1080 at 0,0 this gives x =
    // 960 - 165 = 795 and y = 5 + 540 - 145 = 400, as 291 / 2 is cut to 145.
    QCOMPARE(panel.pos(), QPoint(area.left() + area.width() / 2 - 330 / 2, area.top() + 5 + area.height() / 2 - 291 / 2));
    QTRY_VERIFY_WITH_TIMEOUT(timer->remainingTime() <= 2000, 30000);
    // At least one of the three seconds has gone, so before is at most 2000 and a restarted timer
    // stands clearly above before + 500.
    const int before = timer->remainingTime();
    panel.showMetaData(QString());
    QVERIFY2(timer->remainingTime() > before + 500, qPrintable(QString::number(before)));
    fire(timer);
    QVERIFY(!panel.isVisible());
}

void tst_Notices::welcomeCounts()
{
    fillMember();
    GlobalVariables::systemSetting->days = 0;
    {
        // The inner scope ends the first panel before the number of days changes; a second one is
        // built because the labels are filled at construction.
        WelcomeWidget panel;
        QCOMPARE(panel.daysLabel()->text(), QStringLiteral("0天"));
        QCOMPARE(panel.weekLabel()->text(), QStringLiteral("0首"));
    }
    GlobalVariables::systemSetting->days = 12;
    // A store that is not open counts nothing.
    DatabaseManager *open = GlobalVariables::g_databaseManager;
    DatabaseManager closed;
    // The global points to the local store only while the panel is being built, and is put back
    // before the first check. A failing QCOMPARE returns at once and would otherwise leave the
    // global pointing at a destroyed object.
    GlobalVariables::g_databaseManager = &closed;
    WelcomeWidget panel;
    GlobalVariables::g_databaseManager = open;
    QCOMPARE(panel.daysLabel()->text(), QStringLiteral("12天"));
    QCOMPARE(panel.weekLabel()->text(), QStringLiteral("0首"));
}

QTEST_MAIN(tst_Notices)
#include "tst_notices.moc"
