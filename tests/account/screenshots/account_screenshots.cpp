// sonvi_account_screenshots OUTPUT_FOLDER: shows the account dialogs over a
// desktop in a real X window, with the fake service standing in for the
// service, and saves what the screen shows:
//   signin-accounts.png        the sign-in dialog, remembered accounts open
//   signin-partner.png         the sign-in dialog showing the QQ page
//   register.png               the registration form
//   register-congratulation.png  after a registration was accepted
//   card-vip.png, card-plain.png  the account card of a VIP and of a member
//   card-focus-N.png           the member's card with its Nth button reached by Tab
//   vip-reminder.png, vip-tip.png  the VIP reminder and the VIP tip
//   alert-topup.png, alert-redownload.png  the alert in its two forms
//   welcome.png                the welcome panel
// Run it under Xvfb (scripts/screenshot-account).

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWebView>
#include <QtTest>

#include <cstdio>

#include "../../support/focusshots.h"
#include "../../support/screenshotsupport.h"
#include "../support/accounttestsupport.h"
#include "account/accountclock.h"
#include "account/alert_dialog.h"
#include "account/popviphighmusic.h"
#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "account/userinfo_dialog.h"
#include "account/vip_dialog.h"
#include "account/welcomewidget.h"
#include "widgets/pushbutton.h"

using namespace AccountTest;

namespace {

// Runs the event loop for the whole time, so painting, timers and answers go on; a plain sleep
// would freeze what is to be photographed.
void settle(int ms)
{
    QTest::qWait(ms);
}

bool save(const QRect &area, const QString &path)
{
    return Screenshot::save(path, area);
}

// Works in screen coordinates, so the desktop around the window gets into the picture. With the
// default margin a 400x300 window gives a 440x340 area that starts 20 pixels further left and up.
bool saveWidget(QWidget *widget, const QString &path, int margin = 20)
{
    return save(widget->frameGeometry().adjusted(-margin, -margin, margin, margin), path);
}

// The styles are inline and the square is drawn by a gradient, so the page loads nothing else and
// looks the same on each run.
QByteArray partnerPage()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>QQ登录</title><style>"
                          "body{margin:0;font-family:sans-serif;background:#f4f7fb;color:#223}"
                          ".box{margin:60px auto;width:360px;background:#fff;border:1px solid #dde4ee;border-radius:8px;"
                          "padding:24px;text-align:center}.qr{width:160px;height:160px;margin:20px auto;"
                          "background:repeating-linear-gradient(45deg,#223 0 8px,#fff 8px 16px)}"
                          "</style></head><body><div class=box><h2>QQ 安全登录</h2><div class=qr></div>"
                          "<p>请使用手机QQ扫码登录 Sonvi</p></div></body></html>")
        .toUtf8();
}

} // namespace

// Takes the pictures one group after another, each in its own block so that its windows are gone
// before the next group shows. The groups share GlobalVariables::currentUserInfo, and later ones
// build on what the card loop left there, so their order matters. Returns 2 without an output
// folder, 1 if the environment or any step counted in ok fails, and 0 otherwise.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = Screenshot::outputFolder(argc, argv);
    if (out.isEmpty())
        return 2;
    Screenshot::dressAsProgram(&app);

    WebTest::Environment env;
    if (!env.isValid())
        return 1;
    FakeService &service = env.service();
    service.setRoute(QStringLiteral("/HY_logon_qq.asp"), partnerPage(), 200, "text/html; charset=utf-8");
    service.setRoute(registerPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("注册成功")));
    resetState();
    // A fixed clock keeps texts that depend on the date the same on each run. The VIP date of the
    // reminder below, 2026-03-14, is then 12 days ahead.
    AccountClock::setClock([]() { return QDateTime(QDate(2026, 3, 2), QTime(9, 0)); });
    // Inserted after resetState(), which leaves no remembered accounts; these three fill the list
    // opened in the first picture.
    store()->insertAccount(QStringLiteral("DJ小明"), QStringLiteral("a"));
    store()->insertAccount(QStringLiteral("夜店阿杰"), QStringLiteral("b"));
    store()->insertAccount(QStringLiteral("clubmix88"), QStringLiteral("c"));

    Screenshot::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    // Collects the result of every step. Unlike &&, the operator &= still evaluates its right side
    // when ok is false, so one failed picture does not stop the others.
    bool ok = QTest::qWaitForWindowExposed(&desktop);

    // --- sign-in ------------------------------------------------------------------
    {
        SigninDialog dialog;
        dialog.move(200, 150);
        dialog.show();
        settle(300);
        dialog.nameBox()->showPopup();
        settle(400);
        // A fixed area, because the open list is a window of its own that the dialog's
        // frameGeometry() does not include. It starts 20 pixels left of and above the dialog at
        // (200, 150).
        ok &= save(QRect(180, 130, 440, 420), out + QStringLiteral("/signin-accounts.png"));
        // Closed again so that the list does not cover the partner page in the next picture.
        dialog.nameBox()->hidePopup();
        dialog.qqButton()->click();
        WebTest::waitForLoad(dialog.webView());
        // A loaded page is not necessarily painted yet, hence the extra time.
        settle(600);
        ok &= saveWidget(&dialog, out + QStringLiteral("/signin-partner.png"));
    }

    // --- registration -----------------------------------------------------------------
    {
        Register_Dialog dialog;
        dialog.move(200, 150);
        dialog.show();
        dialog.nameField()->setText(QStringLiteral("新会员2026"));
        dialog.passwordField()->setText(QStringLiteral("abcd1234"));
        dialog.confirmField()->setText(QStringLiteral("abcd1234"));
        settle(300);
        ok &= saveWidget(&dialog, out + QStringLiteral("/register.png"));
        dialog.registerButton()->click();
        // Waits at most 50 times 100 ms, about 5 seconds, and stops as soon as the panel shows.
        // settle() runs the event loop that brings the answer in.
        for (int i = 0; i < 50 && !dialog.panel()->isVisible(); ++i)
            settle(100);
        settle(300);
        ok &= saveWidget(&dialog, out + QStringLiteral("/register-congratulation.png"));
    }

    // --- the card ---------------------------------------------------------------------------
    for (const bool vip : {true, false}) {
        // The object is overwritten in place, so the pointer stays valid and nothing from the
        // registration or the previous round shows on the card. The plain member comes last and
        // stays for the groups below.
        Entity_Userinfo *u = GlobalVariables::currentUserInfo;
        *u = Entity_Userinfo();
        u->HYname = QStringLiteral("DJ小明");
        u->HYVIP = vip ? QStringLiteral("1") : QStringLiteral("0");
        u->VIPdate = vip ? QStringLiteral("2026-09-30") : QString();
        u->DJbi = QStringLiteral("128");
        u->JinBi = QStringLiteral("6");
        Userinfo_Dialog card;
        card.move(220, 160);
        // Called after the fields are set and before the card is shown, so the picture has the
        // data of this round.
        card.loadData();
        card.show();
        settle(300);
        ok &= saveWidget(&card, out + (vip ? QStringLiteral("/card-vip.png") : QStringLiteral("/card-plain.png")));
        if (!vip) {
            int n = 0;
            for (QPushButton *button : card.findChildren<QPushButton *>()) {
                if (!button->isVisible())
                    continue;
                // Counted only after the visibility check, so the numbers have no gaps: with the
                // second of three buttons hidden, the files are 1 and 2.
                const QString path = out + QStringLiteral("/card-focus-%1.png").arg(++n);
                // The picture is taken only if Tab really reached the button; a failure of either
                // step clears ok.
                ok &= FocusShot::tabTo(&card, button) && saveWidget(&card, path);
            }
        }
    }

    // --- VIP reminder and tip -----------------------------------------------------------------
    {
        // Changes the date alone; the other fields are still those of the plain member.
        GlobalVariables::currentUserInfo->VIPdate = QStringLiteral("2026-03-14");
        Vip_Dialog reminder;
        reminder.move(220, 160);
        reminder.show();
        settle(300);
        ok &= saveWidget(&reminder, out + QStringLiteral("/vip-reminder.png"));
        // The reminder lives until the end of the block, so it is closed here to keep it out of
        // the picture of the tip.
        reminder.close();

        popVipHighMusic tip;
        tip.showMetaData(QStringLiteral("VIP会员自动播放高音质"), 300, 300);
        settle(300);
        // Starts 20 pixels left of and above the position (300, 300) given to the tip, the same
        // margin that saveWidget() uses.
        ok &= save(QRect(280, 280, 190, 80), out + QStringLiteral("/vip-tip.png"));
    }

    // --- alert --------------------------------------------------------------------------------------
    {
        Alert_Dialog topUp;
        // The last argument selects the form of the alert: false here, 1 for the one about
        // downloading again.
        topUp.setInfo(QStringLiteral("温馨提示"),
                      QStringLiteral("您还不是VIP会员无法在线听高音质DJ，推荐使用好的耳机或音响听高音质，音质更清晰效果更好。"),
                      QPixmap(QStringLiteral(":/sysButton/alert_error")), false);
        topUp.move(220, 160);
        topUp.show();
        settle(300);
        ok &= saveWidget(&topUp, out + QStringLiteral("/alert-topup.png"));
        // Closed by hand because the second alert opens at the same position while this object
        // still exists.
        topUp.close();

        Alert_Dialog redownload;
        redownload.setInfo(QStringLiteral("温馨提示"),
                           QStringLiteral("有3首音乐已经在下载完成里，是否需要重新下载。"),
                           QPixmap(QStringLiteral(":/sysButton/alert_error")), 1);
        redownload.move(220, 160);
        redownload.show();
        settle(300);
        ok &= saveWidget(&redownload, out + QStringLiteral("/alert-redownload.png"));
    }

    // --- welcome panel -------------------------------------------------------------------------------
    {
        // Only these fields change, on top of the plain member; they and the days are set before
        // the panel is filled.
        Entity_Userinfo *u = GlobalVariables::currentUserInfo;
        u->HYVIP = QStringLiteral("0");
        u->DBweixin = QStringLiteral("1");
        u->backInfo = QStringLiteral("欢迎回来，DJ小明");
        GlobalVariables::systemSetting->days = 37;
        WelcomeWidget panel;
        panel.showMetaData(u->backInfo);
        settle(400);
        // The panel is not moved here, so the area follows the place where its own frame is.
        ok &= saveWidget(&panel, out + QStringLiteral("/welcome.png"));
    }

    return ok ? 0 : 1;
}
