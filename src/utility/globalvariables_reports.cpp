#include "utility/globalvariables.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/simplecrypt.h"
#include "utility/pooljobs.h"

// The reports the program sends to the service on its own: the error report
// of the database start-up, the one-time installer-channel report and the
// (uncalled) network-card report. Each blocks its caller (the GUI thread) in
// a local event loop until the reply is in. Nothing here shows or logs
// anything: the addresses carry member names and machine ids.

namespace {

const QString kOk = QStringLiteral("OK");
const QString kFailed = QStringLiteral("FALE");

// The error report runs during start-up: a service that accepts the
// connection and never answers must not keep the window from appearing.
constexpr int kReportTimeoutMs = 10000;

const QString kInstallerBaseName = QStringLiteral("SonviSetup");
const QString kInstallerSuffix = QStringLiteral(".exe");

// A query value in UTF-8 with everything but the unreserved characters
// escaped, so "&", "=", "#", "+", "%" and blanks inside a value stay part of
// it instead of splitting the query or turning into something else.
QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// POSTs an empty form to url and waits for the reply, at most
// kReportTimeoutMs. The manager is local so that a report never queues
// behind, or disturbs, the program's shared one.
QString postReport(const QUrl &url)
{
    if (!url.isValid())
        return kFailed;
    registerPoolDrainAtExit();
    QEventLoop loop;
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, QByteArray());

    QTimer timeout;
    timeout.setSingleShot(true);
    // Aborting finishes the reply with OperationCanceledError, which ends
    // the loop through the manager's finished signal.
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    timeout.start(kReportTimeoutMs);
    // The loop keeps serving the thread's other events (input, timers,
    // other replies) while the report is out, as the callers expect.
    if (!reply->isFinished())
        loop.exec();
    timeout.stop();

    const bool failed = reply->error() != QNetworkReply::NoError;
    delete reply;
    return failed ? kFailed : kOk;
}

// The last line of the channel file, where the installer leaves its own
// file name; false when the file is missing or unreadable. An empty file,
// or one ending in an empty line, gives an empty line.
bool readLastLineOfChannelFile(QString *line)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QFile file(folder + QStringLiteral("/affiliates.dat"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    line->clear();
    while (!in.atEnd())
        *line = in.readLine();
    return true;
}

} // namespace

QString GlobalVariables::channelCodeFromLine(const QString &line)
{
    // Only the installer's own name and ending are taken off; a channel code
    // that happens to contain "SonviSetup" or "exe" keeps them.
    QString code = line;
    if (code.startsWith(kInstallerBaseName))
        code.remove(0, kInstallerBaseName.size());
    if (code.endsWith(kInstallerSuffix))
        code.chop(kInstallerSuffix.size());
    return code;
}

QString GlobalVariables::sendErrorMessage(QString text)
{
    // Before the settings row is read the record holds 0 as its version,
    // so a missing record reports the same "0".
    const int build = systemSetting ? systemSetting->version : 0;
    const QString version = g_global_version + QString::number(build);
    const QString member = currentUserInfo ? currentUserInfo->HYname : QString();

    const QString address = dj_dj_message_url
        + QLatin1String("?Hyname=") + queryValue(member)
        + QLatin1String("&YJcontent=") + queryValue(text)
        + QLatin1String("&Version=PC") + queryValue(version);
    return postReport(QUrl(address, QUrl::TolerantMode));
}

QString GlobalVariables::sendAffiliates()
{
    if (mac_address.isEmpty())
        return kFailed;
    QString line;
    if (!readLastLineOfChannelFile(&line))
        return kFailed;
    const QString code = channelCodeFromLine(line);
    if (code.isEmpty())
        return kFailed;

    SimpleCrypt crypt(cipherKey());
    const QString cipheredCode = crypt.encryptToString(code);
    const QString cipheredMac = crypt.encryptToString(mac_address);
    if (cipheredCode.isEmpty() || cipheredMac.isEmpty())
        return kFailed;

    // Base64 holds "+", "/" and "=": escaped like any other value, or a
    // form-decoding service would read a "+" as a blank and lose the code.
    const QString address = dj_dj_message_url
        + QLatin1String("?pcid=") + queryValue(cipheredMac)
        + QLatin1String("&userid=") + queryValue(cipheredCode);
    return postReport(QUrl(address, QUrl::TolerantMode));
}

QString GlobalVariables::sendNetworkCard(QString pcid, QString exename)
{
    const QString address = dj_send_networkcard_url
        + QLatin1String("?pcid=") + pcid
        + QLatin1String("&exename=") + exename;
    return postReport(QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode));
}
