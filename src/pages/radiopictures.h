#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkReply;
class QSaveFile;

// The pictures of the radio list: station pictures under the image host's
// paths, and the uploader pictures (120 px) of the playing radio track by
// home id. A picture missing from its cache folder is drawn as the default
// and fetched; the list repaints when it arrives (pictureArrived).
//
// Names from the service are checked before they become file names: a
// station picture's name (the part of its path after the last "/") must not
// be empty, "." or "..", nor hold "\" or a control character; a home id must
// be 1 to 12 decimal digits and not 0. A refused name draws the default and
// fetches nothing, so every file stays inside its cache folder.
//
// A download writes a temporary file beside the final one and renames it
// over the final name only when the answer is 2xx, complete, and decodes as
// a picture; otherwise no file stays. One request per file at a time. After
// a failure, or when the temporary file cannot be created, the name is not
// asked for again for retryDelayMs (60 s); the next paint after that tries
// again. A clock set back past the failure ends the wait at once: a fetch
// that failed while the clock ran far ahead (a common cause of failed
// secure requests) would otherwise wait out the whole correction.
//
// GUI thread only; the downloads run in the shared network manager.
class RadioPictures : public QObject
{
    Q_OBJECT
public:
    explicit RadioPictures(QObject *parent = nullptr);
    ~RadioPictures() override;

    // The file of a station picture path; empty when the name is refused.
    static QString channelFile(const QString &imgPath);
    // The file of an uploader's picture; empty when the home id is refused.
    static QString authorFile(const QString &homeId);
    static bool isChannelName(const QString &name);
    static bool isHomeId(const QString &homeId);

    // The picture to draw: the file when present, else fallback (and a
    // fetch of the missing file).
    QPixmap channelPicture(const QString &imgPath, const QString &fallback);
    QPixmap authorPicture(const QString &homeId, const QString &fallback);

    // Test seam: the back-off after a failed fetch.
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }
    // Test seam: the wall clock in milliseconds since the epoch; an empty
    // function returns to the system clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    int pendingCount() const { return m_pending.count(); }

signals:
    void pictureArrived();

private:
    struct Pending
    {
        QPointer<QNetworkReply> reply;
        QSaveFile *file = nullptr;
        QByteArray bytes;
    };

    QPixmap picture(const QString &file, const QString &address, const QString &fallback);
    void fetch(const QString &file, const QString &address);
    void finish(const QString &file);
    qint64 now() const;

    QHash<QString, Pending> m_pending;
    QHash<QString, qint64> m_failedAt;   // file -> msecs since epoch
    std::function<qint64()> m_clock;
    int m_retryDelayMs = 60000;
};
