#pragma once

#include <QList>
#include <QObject>

class DownloadModel;

// The one download queue of the program: the main window makes the manager
// at start-up; everyone else reaches it through instance() and works on
// selectedPlayList(). A second manager is a programming error and ends the
// program.
//
// Threads: GUI thread only.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    static DownloadManager *instance();
    DownloadModel *selectedPlayList() const { return m_selected; }
    DownloadModel *currentPlayList() const { return m_current; }
    QList<DownloadModel *> playLists() const { return m_models; }

public slots:
    // Replaces the selected model by a new one loaded from the store.
    void readPlayLists();
    void removePlayList(DownloadModel *model);

signals:
    void selectedPlayListChanged(DownloadModel *selected, DownloadModel *previous);
    void playListsChanged();

private:
    static DownloadManager *m_instance;
    QList<DownloadModel *> m_models;
    DownloadModel *m_selected = nullptr;
    DownloadModel *m_current = nullptr;
};
