#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class StreamFeed;

// Downloads one streamed track into the music cache folder while it plays:
// the bytes go to "<name>.part", which becomes "<name>" once the whole file
// is in, so that a later play of the same address can use the cached copy.
// Every chunk written is announced to the StreamFeed that the pipeline reads.
// The cache only saves a later download: when its folder cannot take the
// file (missing, read-only, a full disk), the track streams on with the
// bytes held by the feed, and nothing is cached.
//
// Threading: GUI thread only (QNetworkAccessManager is asynchronous there);
// the feed does its own locking towards the streaming thread.
class StreamDownloader : public QObject
{
    Q_OBJECT
public:
    enum Failure {
        HttpStatus,     // the server answered with an error status (404, 500, ...)
        NetworkFault    // refused, cut, timed out, or fewer bytes than announced
    };
    Q_ENUM(Failure)

    StreamDownloader(QNetworkAccessManager *network, const QUrl &url, const QString &cachePath,
                     QObject *parent = nullptr);
    // Aborts a running download and removes its partial file.
    ~StreamDownloader() override;

    // The feed reads the partial file; it is created (empty) before start()
    // returns, so a feed can open it right after. Empty when the cache
    // folder refused it: the feed then holds the stream in memory.
    QString partPath() const;
    // False only when no request could be made.
    bool start();
    // Stops the transfer for good and removes the partial file; no signal
    // follows. Safe inside one of this object's own signals.
    void cancel();
    void setFeed(const std::shared_ptr<StreamFeed> &feed);

    qint64 received() const;
    qint64 total() const;   // -1 while unknown
    bool isFinished() const;
    bool hasFailed() const;

signals:
    void sizeKnown(qint64 total);
    void progress(qint64 received, qint64 total);
    void completed();
    void failed(StreamDownloader::Failure failure, int httpStatus, const QString &message);

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(Failure failure, int httpStatus, const QString &message);
    void stopCaching(const QString &reason);
    void abortReply();

    QNetworkAccessManager *m_network;
    QUrl m_url;
    QString m_cachePath;
    QFile m_file;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<StreamFeed> m_feed;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_finished = false;
    bool m_failed = false;
    bool m_caching = true;
};
