#pragma once

#include <QHash>
#include <QObject>

class QAction;
class QSettings;

// The registry of the player's and the track list's commands: 42 QActions
// with translated texts, shortcuts the member can change under
// "SkinnedShortcuts" in the INI file, and theme icons. The main window
// makes one at start-up and keeps no pointer; the actions die with it.
// GUI thread only.
class ActionManager : public QObject
{
    Q_OBJECT
public:
    enum Type {
        PLAY = 0, PAUSE, STOP, PREVIOUS, NEXT, PLAY_PAUSE, JUMP,
        REPEAT_ALL, REPEAT_TRACK, SHUFFLE, NO_PL_ADVANCE, STOP_AFTER_SELECTED, CLEAR_QUEUE,
        SHOW_PLAYLIST, SHOW_EQUALIZER, WM_ALLWAYS_ON_TOP, WM_STICKY, WM_DOUBLE_SIZE,
        PL_ADD_FILE, PL_ADD_DIRECTORY, PL_ADD_URL, PL_REMOVE_SELECTED, PL_REMOVE_ALL,
        PL_REMOVE_UNSELECTED, PL_REMOVE_INVALID, PL_REMOVE_DUPLICATES, PL_ENQUEUE,
        PL_INVERT_SELECTION, PL_CLEAR_SELECTION, PL_SELECT_ALL, PL_SHOW_INFO,
        PL_NEW, PL_CLOSE, PL_LOAD, PL_SAVE, PL_SELECT_NEXT, PL_SELECT_PREVIOUS, PL_SHOW_MANAGER,
        SETTINGS, ABOUT, ABOUT_QT, QUIT
    };

    explicit ActionManager(QObject *parent = nullptr);
    ~ActionManager() override;

    // The newest manager, or null.
    static ActionManager *instance();
    // The action of an id; null for an id outside the table.
    QAction *action(int type) const;
    QList<QAction *> actions() const;

private:
    QAction *createAction(const QString &name, const QString &confKey, const QString &defaultShortcut,
                          const QString &iconName = QString());
    QAction *createAction2(const QString &name, const QString &confKey, const QString &defaultShortcut);

    QSettings *m_settings = nullptr;
    QHash<int, QAction *> m_actions;

    static ActionManager *m_instance;
};
