/*
 * Reads the phone link's settings and works out the address to give the phone. load() takes the
 * INI values first and then lets the environment variable replace the listen address and port;
 * advertisedAddress() works from the listenAddress that results. A number that cannot be used
 * falls back to another value instead of failing.
 */
#include "transfer/phonelink/transfersettings.h"

#include <QHostAddress>
#include <QSettings>

#include "utility/configfile.h"
#include "utility/util.h"

namespace {
// Port 0 passes as valid; 70000, -1 or "abc" gives fallback.
int portValue(const QVariant &value, int fallback)
{
    bool ok = false;
    const int port = value.toInt(&ok);
    return ok && port >= 0 && port <= 65535 ? port : fallback;
}
} // namespace

TransferSettings TransferSettings::load()
{
    TransferSettings s;
    QSettings ini(ConfigFile::path(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Transfer"));
    s.listenAddress = ini.value(QStringLiteral("listen_address")).toString().trimmed();
    s.listenPort = portValue(ini.value(QStringLiteral("listen_port"), 8488), 8488);
    s.phonePort = portValue(ini.value(QStringLiteral("phone_port"), 8488), 8488);
    bool ok = false;
    const qint64 mb = ini.value(QStringLiteral("max_file_mb"), 4096).toLongLong(&ok);
    s.maxFileMb = ok && mb > 0 ? mb : 4096;
    const int timeout = ini.value(QStringLiteral("idle_timeout_ms"), 60000).toInt(&ok);
    s.idleTimeoutMs = ok && timeout > 0 ? timeout : 60000;
    ini.endGroup();

    // "address:port" (the address may be bracketed IPv6): the test runs
    // keep every program they start on loopback and off the phone's port.
    const QString listen = qEnvironmentVariable("SONVI_TRANSFER_LISTEN").trimmed();
    // The last colon is the separator, as IPv6 has colons of its own: "[::1]:0" gives "::1" and
    // port 0. Without a colon, or with nothing before it, the INI values stand.
    const int colon = listen.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        QString address = listen.left(colon);
        if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
            address = address.mid(1, address.size() - 2);
        s.listenAddress = address;
        s.listenPort = portValue(listen.mid(colon + 1), s.listenPort);
    }
    return s;
}

QString TransferSettings::advertisedAddress() const
{
    QHostAddress address;
    // setAddress() parses literal addresses only, so a host name ends at the fallback, as do the
    // wildcards, which no phone could connect to.
    if (!listenAddress.isEmpty() && address.setAddress(listenAddress) && address != QHostAddress::Any
        && address != QHostAddress::AnyIPv4 && address != QHostAddress::AnyIPv6)
        return address.toString();
    return Util::getLocalHostIP();
}
