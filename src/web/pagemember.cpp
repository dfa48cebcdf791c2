/*
 * Answers a page's questions about the member from the global settings, the session and the member
 * record, checking the page's host before anything is read.
 */
#include "web/pagemember.h"

#include "service/pagemessage.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "webview/servicehosts.h"

namespace {

// A live session is not enough here: the settings must also hold a member name.
bool signedIn()
{
    return GlobalVariables::systemSetting && !GlobalVariables::systemSetting->currentuser_name.isEmpty()
        && MemberSession::instance()->isSignedIn();
}

} // namespace

QString PageMember::name(const WebView *view)
{
    if (!ServiceHosts::viewIsService(view) || !GlobalVariables::systemSetting
        || !MemberSession::instance()->isSignedIn())
        return QString();
    return PageMessage::urlText(GlobalVariables::systemSetting->currentuser_name);
}

// Needs no sign-in, unlike the name, because the id belongs to the computer.
QString PageMember::machineId(const WebView *view)
{
    if (!ServiceHosts::viewIsService(view) || !GlobalVariables::systemSetting)
        return QString();
    return GlobalVariables::systemSetting->pid;
}

// The host and the records are checked before the sign-in, so signedOut only ever reaches a
// service page.
QString PageMember::field(const WebView *view, QString Entity_Userinfo::*member, const QString &signedOut)
{
    if (!ServiceHosts::viewIsService(view) || !GlobalVariables::systemSetting || !GlobalVariables::currentUserInfo)
        return QString();
    if (!signedIn())
        return signedOut;
    return PageMessage::urlText(GlobalVariables::currentUserInfo->*member);
}
