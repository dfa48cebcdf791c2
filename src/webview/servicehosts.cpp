/*
 * Tells whether an address belongs to the service, to the smaller group kept inside the main view,
 * or to the internet provider's portal. base() turns a role into its base address, and
 * matchesBase() compares an address with it; the service and inside tests run that over their role
 * tables. The view tests put the origin of a view's page through the same checks. No state is kept
 * here: bases and portal settings are fetched anew on each call.
 */
#include "webview/servicehosts.h"

#include <QHostAddress>
#include <QSettings>

#include "utility/configfile.h"
#include "utility/globalvariables.h"
#include "webview/webview.h"

namespace {

// A missing key gives the fallback, but a key present with a blank value gives an empty string,
// which turns that test off in isIspPortal(). Lower case matches the lowered host it is compared
// with.
QString portalSetting(const char *key, const char *fallback)
{
    const QSettings settings(ConfigFile::path(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Service/") + QLatin1String(key), QLatin1String(fallback))
        .toString()
        .trimmed()
        .toLower();
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    // QUrl also uses -1 for "no port", so an unknown scheme cannot equal a port that a base names.
    return -1;
}

// Each of these roles is in kAllRoles too, so an inside address is also a service address.
const ServiceHosts::Role kInsideRoles[] = {
    ServiceHosts::Image,      ServiceHosts::Content, ServiceHosts::Member,
    ServiceHosts::Union,      ServiceHosts::Favourites, ServiceHosts::TrackInfo,
    ServiceHosts::Score,      ServiceHosts::Comment, ServiceHosts::UserImage,
};

const ServiceHosts::Role kAllRoles[] = {
    ServiceHosts::Content, ServiceHosts::Member,   ServiceHosts::Help,       ServiceHosts::User,
    ServiceHosts::Mobile,  ServiceHosts::Image,    ServiceHosts::Union,      ServiceHosts::Favourites,
    ServiceHosts::TrackInfo, ServiceHosts::Score,  ServiceHosts::Comment,    ServiceHosts::UserImage,
    ServiceHosts::Listen,  ServiceHosts::Feedback, ServiceHosts::UpdateMirror,
};

} // namespace

QString ServiceHosts::base(Role role)
{
    switch (role) {
    case Content:
        return GlobalVariables::serviceBase(QStringLiteral("content"));
    case Member:
        return GlobalVariables::serviceBase(QStringLiteral("member"));
    case Help:
        return GlobalVariables::serviceBase(QStringLiteral("help"));
    case User:
    case Feedback:
        return GlobalVariables::serviceBase(QStringLiteral("feedback"));
    case Mobile:
        return GlobalVariables::serviceBase(QStringLiteral("mobile"));
    case Image:
        return GlobalVariables::serviceBase(QStringLiteral("image"));
    case Union:
        return GlobalVariables::serviceBase(QStringLiteral("union"));
    case Favourites:
        return GlobalVariables::serviceBase(QStringLiteral("favourites"));
    case TrackInfo:
        return GlobalVariables::serviceBase(QStringLiteral("track_info"));
    case Score:
        return GlobalVariables::serviceBase(QStringLiteral("score"));
    case Comment:
        return GlobalVariables::serviceBase(QStringLiteral("comment"));
    case UserImage:
        return GlobalVariables::serviceBase(QStringLiteral("user_image"));
    case Listen:
        return GlobalVariables::serviceBase(QStringLiteral("listen"));
    case UpdateMirror:
        return GlobalVariables::serviceBase(QStringLiteral("update_mirror"));
    }
    return QString();
}

QUrl ServiceHosts::address(Role role, const QString &pathAndQuery)
{
    // Joined as plain text: no slash is put between the two parts.
    return QUrl(base(role) + pathAndQuery, QUrl::TolerantMode);
}

bool ServiceHosts::matchesBase(const QUrl &url, const QString &base)
{
    const QUrl b(base, QUrl::TolerantMode);
    // A base without a host matches nothing; otherwise two addresses lacking a host could pass as
    // equal.
    if (!b.isValid() || b.host().isEmpty() || !url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != b.scheme().toLower())
        return false;
    if (url.host().toLower() != b.host().toLower())
        return false;
    // A base without a port accepts any port on its host. A base with one demands it, and a link
    // without a port counts as using its scheme's default: over http, base port 80 accepts such a
    // link, 8080 refuses it.
    if (b.port() != -1 && url.port(defaultPort(scheme)) != b.port())
        return false;
    return true;
}

bool ServiceHosts::isServiceUrl(const QUrl &url)
{
    for (Role role : kAllRoles) {
        if (matchesBase(url, base(role)))
            return true;
    }
    return false;
}

bool ServiceHosts::isInsideUrl(const QUrl &url)
{
    for (Role role : kInsideRoles) {
        if (matchesBase(url, base(role)))
            return true;
    }
    return false;
}

bool ServiceHosts::isIspPortal(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    const QString portalHost = portalSetting("isp_portal_host", "portal.isp.example");
    const QString portalAddress = portalSetting("isp_portal_address", "10.255.0.1");
    const QString portalDomain = portalSetting("isp_portal_domain", "isp.example");
    if (!portalHost.isEmpty() && host == portalHost)
        return true;
    if (!portalAddress.isEmpty()) {
        // A host name gives a null address here and is not looked up, so only numeric hosts are
        // compared.
        const QHostAddress address(host);
        if (!address.isNull() && address.isEqual(QHostAddress(portalAddress)))
            return true;
    }
    if (!portalDomain.isEmpty() && (host == portalDomain || host.endsWith(QLatin1Char('.') + portalDomain)))
        return true;
    return false;
}

bool ServiceHosts::viewIsService(const WebView *view)
{
    // A null view and a page without an origin both give an empty address, and so the answer is
    // no.
    const QUrl origin = view ? view->origin() : QUrl();
    return !origin.isEmpty() && isServiceUrl(origin);
}

bool ServiceHosts::viewIsInside(const WebView *view)
{
    const QUrl origin = view ? view->origin() : QUrl();
    return !origin.isEmpty() && isInsideUrl(origin);
}
