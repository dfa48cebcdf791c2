#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ListWidget;
class PlaybackController;
class PlayListManager;
class PlayListModel;
class PlayListSlider;
class QLabel;

// STAND-IN until the music pages arrive: the my-music page with the names,
// slots and member that the window uses. It shows the shown list of the
// playlist manager (title "共 %0 首歌曲 - %1" and one row per track), plays
// a track on a double click, stores and renames local lists for the
// list-name dialog, sorts, and takes the tracks of the web pages into the
// default list ("a" to "j" track messages) and plays the first new one.
// The track list is the kit's painted ListWidget with its scroll bar.
// Tracks start through the playback controller the window hands over.
// The cloud-favourites slots only record their calls.
class M_Music_Widget3 : public QWidget
{
    Q_OBJECT
public:
    M_Music_Widget3(PlayListManager *manager, QWidget *parent = nullptr);
    ~M_Music_Widget3() override;

    // Id of the cloud favourites folder last requested; read on exit.
    int currentCollectFolderID = 0;

    QString titleText() const;
    ListWidget *trackView() const { return m_view; }
    PlayListSlider *trackScrollBar() const { return m_slider; }
    QStringList calls() const { return m_calls; }
    void setPlaybackController(PlaybackController *controller);

signals:
    // The local list that the folder column has current should be shown
    // (the tab strip brings this page forward in its local-list state).
    void localListWanted();

public slots:
    void item_Clicked(int musicID);
    void addMustToPlay(QString json, bool withFolder);
    void appendMustToList(QString json, bool withFolder);
    void addCollectMusic(QString json);
    void handleLogined();
    void handleLogout();
    void loadCollectList();
    void loadLocalFolderList(QString name);
    void act_Local_Create(QString id, QString name, QString mode);
    void slot_Sort(int key);
    void act_Collect_Delete();
    void act_Collect_Clear();
    void GetCollectFolderMusicData(int folderId);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void bindShownList(PlayListModel *selected, PlayListModel *previous);
    void refresh();

private:
    // Stores the tracks of a page message in the default list and shows
    // it; the row of the first stored track, or -1.
    int takePageTracks(const QString &json);
    void startCurrentTrack();

    PlayListManager *m_manager;
    QPointer<PlaybackController> m_controller;
    PlayListModel *m_shown = nullptr;
    QLabel *m_title;
    QLabel *m_hint;
    ListWidget *m_view;
    PlayListSlider *m_slider;
    QString m_listName;
    QStringList m_calls;
};
