/*
 * Formats sizes and durations as display text, escapes query values, picks an IPv4 address of this
 * machine and keeps string settings in INI files. The functions share no variables; what lasts
 * between calls lies in the INI files, where writing and reading meet in the same "config" group.
 * The skin lookup goes through the general reader, and the host address lookup only supplies the
 * list that a separate function chooses from.
 */
#include "utility/util.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkInterface>
#include <QObject>
#include <QSettings>

namespace {

const double kKiB = 1024.0;
const double kMiB = 1048576.0;
const double kGiB = 1073741824.0;
const double kTiB = 1099511627776.0;

// The decimal sign follows the default locale, so the same size can read 1.5 or 1,5.
QString oneDecimal(double value)
{
    return QLocale().toString(value, 'f', 1);
}

QString twoDigits(qint64 value)
{
    return value <= 9 ? QLatin1Char('0') + QString::number(value) : QString::number(value);
}

} // namespace

// The width is in pixels of the application font. Text that fits comes back whole; longer text
// loses its end to an ellipsis. On false, out is empty.
bool Util::updateText(const QString &text, int width, QString &out)
{
    out.clear();
    if (width <= 0 || text.isEmpty())
        return false;
    out = QFontMetrics(QGuiApplication::font()).elidedText(text, Qt::ElideRight, width);
    return true;
}

QString Util::getSkinName_dialog()
{
    return QStringLiteral(":/skin/-1_big");
}

// Units are tried from the largest down, so each test needs only a lower bound: 1536 fails the MB
// test and gives 1.5 KB. Exactly 1024 GB still counts as GB, since the TB test is strict.
QString Util::formatByteSize(double bytes)
{
    // The texts stay under the QObject context: the translation file holds
    // them there.
    if (bytes >= kGiB && bytes / kGiB > 1024.0)
        return QObject::tr("%1 TB").arg(oneDecimal(bytes / kTiB));
    if (bytes >= kGiB)
        return QObject::tr("%1 GB").arg(oneDecimal(bytes / kGiB));
    if (bytes >= kMiB)
        return QObject::tr("%1 MB").arg(oneDecimal(bytes / kMiB));
    if (bytes >= kKiB)
        return QObject::tr("%1 KB").arg(oneDecimal(bytes / kKiB));
    if (bytes > 0)
        return QObject::tr("%1 B").arg(oneDecimal(bytes));
    return QObject::tr("0 B");
}

// Fractions are cut off and hours are not split out: 125.9 gives "02:05" and 3725 gives "62:05".
// Exactly zero gives an empty text, but 0.5 gives "00:00".
QString Util::formatSecondTime(double seconds)
{
    if (seconds == 0)
        return QString();
    const qint64 minutes = qint64(seconds / 60);
    const qint64 rest = qint64(seconds) % 60;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
}

QString Util::formatSecondTime_Ex(double seconds)
{
    if (seconds == 0)
        return QString();
    const qint64 minutes = qint64(seconds / 60);
    const qint64 rest = qint64(seconds) % 60;
    // arg() fills the lowest-numbered marker first, so %0 takes the minutes; 125 seconds give 2
    // and 5, without padding.
    return QStringLiteral("%0分%1秒").arg(minutes).arg(rest);
}

QString Util::getLastSplitValue(const QString &text, const QString &separator)
{
    // Empty parts are kept, so text ending in the separator yields an empty last part, not the one
    // before it.
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return QString();
    return parts.last();
}

QString Util::encodeUrlString(const QString &text)
{
    // Only the characters that would cut a query value short are escaped;
    // "%", blanks and non-ASCII are left for QUrl to encode when the whole
    // address is built, so the order and the set must not change.
    QString result = text;
    result.replace(QLatin1Char('+'), QLatin1String("%2B"));
    result.replace(QLatin1Char('='), QLatin1String("%3D"));
    result.replace(QLatin1Char('&'), QLatin1String("%26"));
    result.replace(QLatin1Char('$'), QLatin1String("%24"));
    result.replace(QLatin1Char('/'), QLatin1String("%2F"));
    result.replace(QLatin1Char('?'), QLatin1String("%3F"));
    result.replace(QLatin1Char('@'), QLatin1String("%40"));
    result.replace(QLatin1Char('#'), QLatin1String("%23"));
    return result;
}

QString Util::getLocalHostIP()
{
    return firstUsableIPv4(QNetworkInterface::allAddresses());
}

QString Util::firstUsableIPv4(const QList<QHostAddress> &addresses)
{
    // The phone reaches the computer through this address, so loopback and
    // link-local (no DHCP answer) addresses are useless.
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isNull()
            || address == QHostAddress(QHostAddress::LocalHost))
            continue;
        const QString text = address.toString();
        if (text.contains(QLatin1String("127.0.")) || text.contains(QLatin1String("169.254.")))
            continue;
        return text;
    }
    return QString();
}

bool Util::writeInit(const QString &fileName, const QString &key, const QString &value)
{
    if (fileName.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(fileName, QSettings::IniFormat);
    // The group becomes the "config/" prefix that readInit puts before the key; change both
    // together.
    settings.beginGroup(QStringLiteral("config"));
    settings.setValue(key, value);
    settings.endGroup();
    return true;
}

bool Util::readInit(const QString &fileName, const QString &key, QString &out)
{
    out.clear();
    if (fileName.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(fileName, QSettings::IniFormat);
    // A missing key or file leaves out empty, yet the call still returns true.
    out = settings.value(QStringLiteral("config/") + key).toString();
    return true;
}

QString Util::getSkinName()
{
    QString skin;
    // The result can be ignored because readInit clears skin first, so a failed read also ends at
    // the default. The path is relative to the working directory.
    readInit(QStringLiteral("./user.ini"), QStringLiteral("skin"), skin);
    return skin.isEmpty() ? QStringLiteral(":/skin/10_big") : skin;
}
