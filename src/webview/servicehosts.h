#pragma once

#include <QString>
#include <QUrl>

class WebView;

// The hosts the web views treat as the service's own.
//
// Most host roles are those of the address table (GlobalVariables); the web
// views add four: the help pages, the mobile-site pages and the member
// pictures ("Service/help", "Service/mobile", "Service/user_image" in the
// INI file, all following SONVI_SERVICE_BASE like every other role) and the
// user host, which is the feedback host of the address table. The internet
// provider's portal, whose pages must never be opened, is described by three
// settings: "Service/isp_portal_host", "Service/isp_portal_address" and
// "Service/isp_portal_domain".
//
// Every decision is made on the parsed scheme, host and port of an address,
// never on a substring of its text: "http://evil.test/?member.host" and
// "http://member.host.evil.test/" are not the member host. A base with a
// port names only that port; a base without one names the host on any port.
//
// Settings are read at each call, so the answers follow the INI file and the
// environment as GlobalVariables::initServiceAddresses() last read them.
// GUI thread (the web views); the functions hold no state of their own.
class ServiceHosts
{
public:
    ServiceHosts() = delete;

    enum Role {
        Content,
        Member,
        Help,
        User,
        Mobile,
        Image,
        Union,
        Favourites,
        TrackInfo,
        Score,
        Comment,
        UserImage,
        Listen,
        Feedback,
        UpdateMirror
    };

    // "scheme://host[:port]" without a trailing slash.
    static QString base(Role role);
    // The base of a role followed by pathAndQuery, parsed leniently.
    static QUrl address(Role role, const QString &pathAndQuery);

    // The page is on one of the service's hosts (any role).
    static bool isServiceUrl(const QUrl &url);
    // The page is on one of the nine hosts whose links stay in the main page
    // view and whose pages may ask for the stored password: image, content,
    // member, union, favourites, track-info, score, comment, user-image.
    static bool isInsideUrl(const QUrl &url);
    // The page is on the internet provider's portal: its host is the portal
    // host or the portal's address, or lies in the portal's domain.
    static bool isIspPortal(const QUrl &url);
    // Scheme and host of url equal those of base; so does the port when base
    // names one. An empty or hostless base matches nothing.
    static bool matchesBase(const QUrl &url, const QString &base);

    // Whether the document a view shows now comes from one of the service's
    // hosts, or from one of the nine inside hosts; a document without an
    // origin (about:blank, data:, no page) is neither.
    static bool viewIsService(const WebView *view);
    static bool viewIsInside(const WebView *view);
};
