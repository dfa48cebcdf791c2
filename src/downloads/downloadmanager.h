#pragma once

#include <QObject>

// STAND-IN until the downloads area supplies the real download queue: the
// singleton with its instance() and the one-instance rule, holding no queue.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    // Ends the process with a fatal message when a manager exists already.
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    static DownloadManager *instance();

private:
    static DownloadManager *m_instance;
};
