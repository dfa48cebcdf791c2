#include "service/servicerequest.h"

#include <QEventLoop>
#include <QTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "service/qreplytimeout.h"
#include "utility/pooljobs.h"

ServiceAnswer ServiceRequest::get(const QString &url)
{
    registerPoolDrainAtExit();
    ServiceAnswer answer;
    const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return answer;

    // A manager of its own: the program-wide one lives on the GUI thread and
    // may not be used from the pool threads most readers run on.
    QEventLoop loop;
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.get(request);
    new QReplyTimeout(reply);
    // A bound of the wait's own: should the reply never report its end (as
    // when the program is closing around it), the wait still ends soon after
    // the reply's time-out and the answer counts as none.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(QReplyTimeout::timeoutMs() + 2000);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        delete reply;
        return answer;
    }

    if (reply->error() == QNetworkReply::NoError) {
        answer.ok = true;
        answer.body = reply->readAll();
        // A compressed body is measured before it is unpacked, so only a
        // plain body can be held against its announced length.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        answer.complete = !length.isValid() || reply->hasRawHeader("Content-Encoding")
            || answer.body.size() >= length.toLongLong();
    }
    // At once rather than later: the reply takes its time-out with it, and
    // the manager it refers to ends with this call.
    delete reply;
    return answer;
}
