#include "service/qreplytimeout.h"

#include <QNetworkReply>
#include <QSettings>
#include <QTimer>

#include "qmmp.h"

namespace {

int acceptedTimeout(const QString &text)
{
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    return ok && ms > 0 && ms <= QReplyTimeout::kDefaultTimeoutMs ? ms : 0;
}

} // namespace

QReplyTimeout::QReplyTimeout(QNetworkReply *reply)
    : QObject(reply)
{
    // Precise: a coarse timer of ten seconds may fire half a second early.
    if (reply)
        QTimer::singleShot(timeoutMs(), Qt::PreciseTimer, this, &QReplyTimeout::timeout);
}

int QReplyTimeout::timeoutMs()
{
    if (const int ms = acceptedTimeout(QString::fromLocal8Bit(qgetenv("SONVI_REPLY_TIMEOUT_MS"))))
        return ms;
    const QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    if (const int ms = acceptedTimeout(settings.value(QStringLiteral("Service/reply_timeout_ms")).toString()))
        return ms;
    return kDefaultTimeoutMs;
}

void QReplyTimeout::timeout()
{
    // Closing a running reply aborts it: it finishes with
    // OperationCanceledError and its manager reports it finished, which ends
    // the caller's wait without anything being read.
    auto *reply = qobject_cast<QNetworkReply *>(parent());
    if (reply && reply->isRunning())
        reply->close();
}
