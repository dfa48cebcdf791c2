#pragma once

#include <QString>

class WebView;
struct Entity_Userinfo;

// What a web page may read of the member through the page bridge. A page
// outside the service's own hosts reads nothing. The stored name outlives a
// start that signed nobody in (an automatic sign-in that failed or was not
// asked for), so the member's name and record are told only while that
// member is signed in: otherwise a page greets somebody the program shows
// signed out.
//
// GUI thread only: it reads the global settings and the member session.
namespace PageMember {

// The signed-in member's name, as a page reads it; empty when nobody is
// signed in or the page is not the service's.
QString name(const WebView *view);

// The id of this computer; empty for a page that is not the service's.
QString machineId(const WebView *view);

// One field of the signed-in member's record, as a page reads it;
// signedOut when nobody is signed in, empty for a page that is not the
// service's or when no record was read.
QString field(const WebView *view, QString Entity_Userinfo::*member, const QString &signedOut = QString());

} // namespace PageMember
