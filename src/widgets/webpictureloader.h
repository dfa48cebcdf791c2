#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// Loads the picture of a picture label: a local path (resource or file) at
// once, a web address through a download that is cached by WebPicture's
// rules. Only the latest request may deliver: an older answer arriving late
// would otherwise replace a newer picture. GUI thread only.
class WebPictureLoader : public QObject
{
    Q_OBJECT
public:
    explicit WebPictureLoader(QObject *parent = nullptr);
    ~WebPictureLoader() override;

    // Emits loaded() now for a local path, or when the download ends.
    void load(const QString &path);

signals:
    void loaded(const QPixmap &picture);

private:
    void finished(QNetworkReply *reply);
    void abortPending();

    QString m_path;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
};
