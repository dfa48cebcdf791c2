#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class RadioModel;
struct Entity_Radio;

// The one owner of the radio list models. It turns a list of station
// records into a new model (one row per station and the end-marker row
// last), keeps the model the radio list view shows (selected) and the one
// it regards as current, and announces a change of the shown model.
//
// The first model, made empty at construction, stays current for good;
// each readPlayLists(list) drops the previous station model (deleted
// later) and selects the new one, so at most these two are held.
//
// The manager stores nothing: stations reach the store through the radio
// page and the station-list reader. Its autosave timer only ends in
// writePlayLists(), which does nothing.
//
// GUI thread only.
class RadioManager : public QObject
{
    Q_OBJECT
public:
    // Stops the program when a manager exists already.
    explicit RadioManager(QObject *parent = nullptr);
    ~RadioManager() override;

    // The manager; null before it is made and after it is destroyed.
    static RadioManager *instance();

    RadioModel *selectedPlayList() const { return m_selected; }
    RadioModel *currentPlayList() const { return m_current; }
    int count() const { return m_models.count(); }
    QList<RadioModel *> playLists() const { return m_models; }
    QStringList playListNames() const;
    int indexOf(RadioModel *model) const { return m_models.indexOf(model); }
    bool isRepeatableList() const { return m_repeatable; }
    bool isShuffle() const { return m_shuffle; }
    bool isAutoSave() const { return m_autoSave; }

    // A new model named name ("Playlist" when empty), made unique among the
    // held ones with " (1)", " (2)", ...
    RadioModel *createPlayList(QString name = QString());

public slots:
    // A new selected model from the records (which stay the caller's).
    void readPlayLists(QList<Entity_Radio *> *list);
    // The same with no record and no end marker.
    void readPlayLists();
    // Drops a held model that is not the current one (deleted later); no
    // signal, the selected model is left for the caller to replace.
    void removePlayList(RadioModel *model);
    void setRepeatableList(bool r);
    void setShuffle(bool s);
    void readSettings();

signals:
    void currentPlayListChanged(RadioModel *current, RadioModel *previous);
    void selectedPlayListChanged(RadioModel *selected, RadioModel *previous);
    void playListAdded(int index);
    void playListRemoved(int index);
    void playListMoved(int i, int j);
    void playListsChanged();
    void repeatableListChanged(bool state);
    void shuffleChanged(bool state);

private slots:
    void writePlayLists();

private:
    void buildModel(const QList<Entity_Radio *> *list, bool withEndMarker);
    void selectPlayList(RadioModel *model);
    void setAutoSavePlayList();

    static RadioManager *m_instance;
    QList<RadioModel *> m_models;
    RadioModel *m_current = nullptr;
    RadioModel *m_selected = nullptr;
    bool m_repeatable = false;
    bool m_shuffle = false;
    bool m_autoSave = false;
    QTimer *m_timer = nullptr;
};
