/*
 * Builds the whole table of commands in one pass and then serves lookups from it. The constructor
 * opens the INI file and sends each entry through createAction() or createAction2(), which read
 * m_settings, so both work only between the opening and the deletion of that object. Each action
 * is a child of the manager and sits in m_actions under its enum id, where action() and actions()
 * find it. The shortcuts are read here once and never written, so a later change in the INI file
 * does not reach actions already made.
 */
#include "widgets/actionmanager.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QSettings>

#include "qmmp.h"

// Set by the constructor and cleared by the destructor; it owns nothing.
ActionManager *ActionManager::m_instance = nullptr;

// A new enum id needs its line here, or action() returns null for it. The untranslated default
// shortcuts all differ; keep a new one distinct too, since Qt triggers neither of two actions
// whose active shortcuts are the same.
ActionManager::ActionManager(QObject *parent)
    : QObject(parent)
{
    // A second manager takes the place of the first without deleting it.
    m_instance = this;
    m_settings = new QSettings(Qmmp::configFile(), QSettings::IniFormat);
    // Keys given to createAction() are relative to this group: "pause" is read as
    // SkinnedShortcuts/pause.
    m_settings->beginGroup(QStringLiteral("SkinnedShortcuts"));

    // Playback.
    m_actions[PLAY] = createAction(tr("&Play"), QStringLiteral("play"), tr("X"), QStringLiteral("media-playback-start"));
    m_actions[PAUSE] = createAction(tr("&Pause"), QStringLiteral("pause"), tr("C"), QStringLiteral("media-playback-pause"));
    m_actions[STOP] = createAction(tr("&Stop"), QStringLiteral("stop"), tr("V"), QStringLiteral("media-playback-stop"));
    m_actions[PREVIOUS] = createAction(tr("&Previous"), QStringLiteral("previous"), tr("Z"), QStringLiteral("media-skip-backward"));
    m_actions[NEXT] = createAction(tr("&Next"), QStringLiteral("next"), tr("B"), QStringLiteral("media-skip-forward"));
    m_actions[PLAY_PAUSE] = createAction(tr("&Play/Pause"), QStringLiteral("play_pause"), tr("Space"));
    m_actions[JUMP] = createAction(tr("&Jump to Track"), QStringLiteral("jump"), tr("J"), QStringLiteral("go-up"));
    // The second argument is the key in the INI file, so its spelling is part of the stored
    // format: with another spelling a member's saved shortcut is no longer found and the default
    // returns.
    m_actions[REPEAT_ALL] = createAction2(tr("&Repeat Playlist"), QStringLiteral("repeate_playlist"), tr("R"));
    m_actions[REPEAT_TRACK] = createAction2(tr("&Repeat Track"), QStringLiteral("repeate_track"), tr("Ctrl+R"));
    m_actions[SHUFFLE] = createAction2(tr("&Shuffle"), QStringLiteral("shuffle"), tr("S"));
    m_actions[NO_PL_ADVANCE] = createAction2(tr("&No Playlist Advance"), QStringLiteral("no_playlist_advance"), tr("Ctrl+N"));
    m_actions[STOP_AFTER_SELECTED] = createAction(tr("&Stop After Selected"), QStringLiteral("stop_after_selected"), tr("Ctrl+S"));
    m_actions[CLEAR_QUEUE] = createAction(tr("&Clear Queue"), QStringLiteral("clear_queue"), tr("Alt+Q"));
    // Windows.
    m_actions[SHOW_PLAYLIST] = createAction2(tr("Show Playlist"), QStringLiteral("show_playlist"), tr("Alt+E"));
    m_actions[SHOW_EQUALIZER] = createAction2(tr("Show Equalizer"), QStringLiteral("show_equalizer"), tr("Alt+G"));
    // An empty default leaves the action without a shortcut until the INI file names one.
    m_actions[WM_ALLWAYS_ON_TOP] = createAction2(tr("Always on Top"), QStringLiteral("always_on_top"), QString());
    m_actions[WM_STICKY] = createAction2(tr("Put on All Workspaces"), QStringLiteral("sticky"), QString());
    m_actions[WM_DOUBLE_SIZE] = createAction2(tr("Double Size"), QStringLiteral("double_size"), tr("Meta+D"));
    // The list.
    m_actions[PL_ADD_FILE] = createAction(tr("&Add File"), QStringLiteral("add_file"), tr("F"), QStringLiteral("audio-x-generic"));
    m_actions[PL_ADD_DIRECTORY] = createAction(tr("&Add Directory"), QStringLiteral("add_dir"), tr("D"), QStringLiteral("folder"));
    m_actions[PL_ADD_URL] = createAction(tr("&Add Url"), QStringLiteral("add_url"), tr("U"), QStringLiteral("network-server"));
    m_actions[PL_REMOVE_SELECTED] = createAction(tr("&Remove Selected"), QStringLiteral("remove_selected"), tr("Del"), QStringLiteral("edit-delete"));
    m_actions[PL_REMOVE_ALL] = createAction(tr("&Remove All"), QStringLiteral("remove_all"), QString(), QStringLiteral("edit-clear"));
    m_actions[PL_REMOVE_UNSELECTED] = createAction(tr("&Remove Unselected"), QStringLiteral("remove_unselected"), QString(), QStringLiteral("edit-delete"));
    m_actions[PL_REMOVE_INVALID] = createAction(tr("Remove unavailable files"), QStringLiteral("remove_invalid"), QString(), QStringLiteral("dialog-error"));
    m_actions[PL_REMOVE_DUPLICATES] = createAction(tr("Remove duplicates"), QStringLiteral("remove_duplicates"), QString());
    m_actions[PL_ENQUEUE] = createAction(tr("&Queue Toggle"), QStringLiteral("enqueue"), tr("Q"));
    m_actions[PL_INVERT_SELECTION] = createAction(tr("Invert Selection"), QStringLiteral("invert_selection"), QString());
    m_actions[PL_CLEAR_SELECTION] = createAction(tr("&Select None"), QStringLiteral("clear_selection"), QString());
    m_actions[PL_SELECT_ALL] = createAction(tr("&Select All"), QStringLiteral("select_all"), tr("Ctrl+A"), QStringLiteral("edit-select-all"));
    m_actions[PL_SHOW_INFO] = createAction(tr("&View Track Details"), QStringLiteral("show_info"), tr("Alt+I"), QStringLiteral("dialog-information"));
    m_actions[PL_NEW] = createAction(tr("&New List"), QStringLiteral("new_pl"), tr("Ctrl+T"), QStringLiteral("document-new"));
    m_actions[PL_CLOSE] = createAction(tr("&Delete List"), QStringLiteral("close_pl"), tr("Ctrl+W"), QStringLiteral("window-close"));
    m_actions[PL_LOAD] = createAction(tr("&Load List"), QStringLiteral("load_pl"), tr("O"), QStringLiteral("document-open"));
    m_actions[PL_SAVE] = createAction(tr("&Save List"), QStringLiteral("save_pl"), tr("Shift+S"), QStringLiteral("document-save-as"));
    m_actions[PL_SELECT_NEXT] = createAction(tr("&Select Next Playlist"), QStringLiteral("next_pl"), tr("Ctrl+PgDown"), QStringLiteral("go-next"));
    m_actions[PL_SELECT_PREVIOUS] = createAction(tr("&Select Previous Playlist"), QStringLiteral("prev_pl"), tr("Ctrl+PgUp"), QStringLiteral("go-previous"));
    m_actions[PL_SHOW_MANAGER] = createAction(tr("&Show Playlists"), QStringLiteral("show_playlists"), tr("P"), QStringLiteral("view-list-details"));
    // Program.
    m_actions[SETTINGS] = createAction(tr("&Settings"), QStringLiteral("show_settings"), tr("Ctrl+P"), QStringLiteral("configure"));
    m_actions[ABOUT] = createAction(tr("&About"), QStringLiteral("about"), QString());
    m_actions[ABOUT_QT] = createAction(tr("&About Qt"), QStringLiteral("about_qt"), QString());
    m_actions[QUIT] = createAction(tr("&Exit"), QStringLiteral("exit"), tr("Ctrl+Q"), QStringLiteral("application-exit"));

    m_settings->endGroup();
    // Only values were read, so nothing is written back. From here on createAction() would go
    // through a null pointer.
    delete m_settings;
    m_settings = nullptr;

    // Takes the application's icon as it is now; one set later is not picked up. It has to follow
    // the table, because operator[] on an id not yet filled inserts a null action.
    m_actions[ABOUT]->setIcon(QApplication::windowIcon());
}

// The actions are deleted afterwards, by the QObject base, as children.
ActionManager::~ActionManager()
{
    // With managers A and then B made, deleting A leaves B registered; deleting B leaves null,
    // even while A still lives.
    if (m_instance == this)
        m_instance = nullptr;
}

ActionManager *ActionManager::instance()
{
    return m_instance;
}

QAction *ActionManager::action(int type) const
{
    // value() adds no entry for an unknown id, as operator[] would: QUIT is 41, so action(42)
    // gives null and the table keeps its size.
    return m_actions.value(type, nullptr);
}

// The order is that of the hash, neither the enum's nor the table's, and can't be relied on for a
// menu.
QList<QAction *> ActionManager::actions() const
{
    return m_actions.values();
}

// Runs only while m_settings is open. The manager owns the result, and callers must not delete it,
// as m_actions would keep the dangling pointer.
QAction *ActionManager::createAction(const QString &name, const QString &confKey, const QString &defaultShortcut,
                                     const QString &iconName)
{
    auto *action = new QAction(name, this);
    // A stored value wins even when it is empty, which is how a default can be switched off:
    // "pause=" in the group leaves PAUSE without a key, while a missing line gives C.
    const QString shortcut = m_settings->value(confKey, defaultShortcut).toString();
    // The defaults pass through tr(), so the text is parsed in its native, localised form. The
    // shortcut works only once the action has been added to a widget.
    action->setShortcut(QKeySequence(shortcut, QKeySequence::NativeText));
    // The object name equals the INI key, which lets an action be traced back to its setting.
    action->setObjectName(confKey);
    // A name that is the path of an existing file is loaded from there; otherwise it is taken as a
    // theme icon name.
    if (!iconName.isEmpty()) {
        // A theme icon is looked up when it is first drawn: searching the
        // desktop's icon themes for every name here cost the start some
        // milliseconds for actions no view shows yet.
        if (QFile::exists(iconName))
            action->setIcon(QIcon(iconName));
        else
            action->setIcon(QIcon::fromTheme(iconName));
    }
    return action;
}

// For commands with an on/off state. They start unchecked and get no icon, as no icon name is
// passed on.
QAction *ActionManager::createAction2(const QString &name, const QString &confKey, const QString &defaultShortcut)
{
    QAction *action = createAction(name, confKey, defaultShortcut);
    action->setCheckable(true);
    return action;
}
