#pragma once

// Helpers shared by the tests of the account dialogs: the test world of the
// web tests (a private home, the fake service as every host, start-up's
// global state), a fresh signed-out member and settings for each test, the
// member answers of the service, and a log recorder.

#include <QApplication>
#include <QDateTime>
#include <QStringList>
#include <QtTest>

#include <memory>

#include "../../web/webtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_account.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "widgets/popupwidget.h"

namespace AccountTest {

using WebTest::toastText;

inline QString loginPath() { return QStringLiteral("/HY_logon.asp"); }
inline QString registerPath() { return QStringLiteral("/HY_reg.asp"); }

inline DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

// The answer of a sign-in or a registration.
inline QByteArray memberAnswer(const QString &backValue, const QString &backInfo, const QString &name = QString(),
                               const QString &vip = QStringLiteral("0"))
{
    return FakeAnswers::catalog({{QStringLiteral("backValue"), backValue},
                                 {QStringLiteral("backInfo"), backInfo},
                                 {QStringLiteral("HYname"), name},
                                 {QStringLiteral("HYpwd"), name.isEmpty() ? QString() : QStringLiteral("pw-") + name},
                                 {QStringLiteral("HYVIP"), vip},
                                 {QStringLiteral("VIPdate"), QStringLiteral("2027-01-01")},
                                 {QStringLiteral("DJbi"), QStringLiteral("120")},
                                 {QStringLiteral("JinBi"), QStringLiteral("45")},
                                 {QStringLiteral("homeID"), QStringLiteral("777")},
                                 {QStringLiteral("DBweixin"), QStringLiteral("1")}});
}

inline QStringList rememberedNames()
{
    QStringList names;
    const std::unique_ptr<QList<Entity_Account *>> list(store()->getAccountList());
    for (const Entity_Account *account : qAsConst(*list))
        names << account->user_name;
    qDeleteAll(*list);
    return names;
}

// Another path than the dialog under test (a page through the bridge, the
// automatic sign-in) signs "carol" in; or, when not elsewhere, only new
// details of nobody arrive. The name now signed in.
inline QString signInAnotherWay(bool elsewhere)
{
    Entity_Userinfo carol;
    carol.HYname = elsewhere ? QStringLiteral("carol") : QString();
    carol.DJbi = QStringLiteral("5");
    if (elsewhere)
        MemberSession::instance()->signIn(carol);
    else
        MemberSession::instance()->update(carol);
    return carol.HYname;
}

inline void forgetAccounts()
{
    for (const QString &name : rememberedNames())
        store()->deleteAccount(name);
}

// Signed out, nothing stored, no remembered account, no toast.
inline void resetState()
{
    WebTest::forgetStoredSignIn();
    GlobalVariables::systemSetting->skin_name = QStringLiteral(":/skin/skin_3");
    forgetAccounts();
    GlobalVariables::g_PopupWidget->hide();
}

// Every message logged while it lives.
class LogRecorder
{
public:
    LogRecorder()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler(&LogRecorder::record);
        s_previous = m_previous;
    }
    ~LogRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_lines)
            *s_lines << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    QtMessageHandler m_previous = nullptr;
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace AccountTest
