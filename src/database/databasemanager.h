#pragma once

#include <QAtomicPointer>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "database/runnotice.h"

class PlayListItem;
class QThread;
struct sqlite3;
struct SqlStatement;
struct Entity_Account;
struct Entity_EQ;
struct Entity_Folder;
struct Entity_Music;
struct Entity_Radio;
struct Entity_Server;
struct Entity_Setting;
struct Entity_Skin;
struct Entity_Vote;

// The program's SQLite store (my.db.sqlite in the application-data folder,
// backup my.db.bk beside it): opening and recovery, schema creation and
// upgrade, backup, and every query of the other areas.
//
// Threads: the thread that calls openDB() owns `database` (the GUI thread in
// the program). Every operation may also be called from any other thread
// (pool jobs, the file loader): such a thread gets a connection of its own on
// the same file, opened on its first use and removed when the thread ends, so
// no connection is ever used outside the thread that made it. Writers from
// different threads wait for each other (busy time-out); each operation is
// complete when it returns. openDB(), createSonviTables(), updateDatabase()
// and deleteDB() run on the owning thread before workers start / after they
// stop.
//
// Query frame for every table operation: take connection(), make a local
// QSqlQuery on it, bind every value, return the empty result (false, 0,
// empty text, null, empty list) when the connection is not open or the
// statement fails. Statements that return no rows (execute()) are prepared
// once per connection and kept, as a play or a song is stored many times. Operations of one table live together in a
// databasemanager_<table>.cpp file.
class DatabaseManager
{
public:
    DatabaseManager();
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager &) = delete;
    DatabaseManager &operator=(const DatabaseManager &) = delete;

    // The owning thread's connection. Public because the batch download
    // dialog wraps a batch of queue inserts in a transaction on it; the
    // operations called from the owning thread run inside that transaction.
    QSqlDatabase database;

    // --- file, connection, recovery (databasemanager.cpp) -----------------
    bool openDB();
    // Whether the last openDB() read the whole file to check it: every open
    // does, unless the file is exactly as a closeCleanly() left it.
    bool fullCheckAtOpen() const { return m_fullCheckAtOpen; }
    // The end of a run: moves what the write-ahead log holds into the file,
    // closes the store and, when the file then holds every write, records
    // the clean close for the next start (see DatabaseFile). False when the
    // store was not open or the close could not be recorded; the store is
    // closed either way. Owning thread only, once the workers have stopped
    // writing: a write after it only costs the next start the whole check.
    bool closeCleanly();
    // Opens the store and brings its tables up, as every start does: false
    // when it does not open, or its tables cannot be made (the store is then
    // closed). With tablesExisted, whether the file already held the
    // program's tables.
    bool start(bool *tablesExisted = nullptr);
    // What the member must be told after openDB() or start(): the store
    // could not be opened (CannotOpen) or restored from its backup
    // (CannotRestore), and the run goes on without it; or what it held was
    // damaged or gone with no backup to bring it back, and the run starts
    // on a new store (StartedEmpty). Only a file SQLite itself finds
    // damaged is ever moved aside; a full disk or a missing right is never
    // taken for damage.
    enum class StoreProblem { None, CannotOpen, CannotRestore, StartedEmpty };
    StoreProblem storeProblem() const { return m_storeProblem; }
    // The member's text for storeProblem(), naming the data folder; empty
    // when there is nothing to tell.
    QString storeProblemText() const;
    // This thread's connection's error. When the store is not open: on the
    // owning thread the reason the open failed, if known; otherwise (and on
    // every other thread) a connection error saying the store is not open.
    QSqlError lastError();
    bool deleteDB();
    // This thread's open connection to the store; an invalid handle when the
    // store is not open.
    QSqlDatabase connection() const;
    bool isOpen() const;
    // Writes a consistent snapshot of the store to my.db.bk (through a
    // temporary file and an atomic rename). Refused while the store is not
    // open, and when the backup is the only copy of data the store lost.
    // GlobalVariables::backupDatabase() lands here. Callable from any
    // thread; backups run one at a time, in the order they were asked for,
    // so a later snapshot is never replaced by an earlier one.
    bool writeBackup();
    // The backup the start owes: createSonviTables() decides whether this
    // run's file should be backed up (not after a restore, not over the
    // only copy of lost data) but leaves the copy, which grows with the
    // library, to this call, so that the program can make it off the start
    // path, on a worker. Writes it at most once; false when none was due or
    // it failed.
    bool writeStartBackup();
    bool startBackupDue() const { return m_startBackupDue.load(); }

    // Another program holding the file's write lock: a write of the owning
    // thread waits the busy time-out and then fails. The first such failure
    // of a run calls notice once, later, from the owning thread's event
    // loop. Until a write of the owning thread lands again, its writes give
    // up after a short wait instead, so that the window keeps answering and
    // the exit does not take minutes. Other threads keep the full wait.
    void setLockedNotice(std::function<void()> notice);
    bool lockedOut() const { return m_lockedOut.load(); }

    static QString dataFolder();
    static QString databaseFilePath();
    static QString backupFilePath();

    // --- schema (databasemanager_schema.cpp) --------------------------------
    bool createSonviTables();
    void updateDatabase();

    // --- settings row (databasemanager_settings.cpp) ------------------------
    // The list the music page reopens at start: known only when a settings
    // row was read, and then the page is always the music page.
    struct LastTab
    {
        bool known = false;
        int folderId = 0;
    };
    // Reads the settings row into GlobalVariables::systemSetting (the
    // values of a missing row when there is none) and returns the last tab;
    // what the window shows is left to its owner.
    LastTab getSystemSetting();
    QString getSystemSettingField(QString column);
    bool updateSetting(Entity_Setting *setting);
    bool updateSetting_Field(QString column, QString value);
    bool updateSetting_Field(QString column, bool value);
    // A literal or a number would otherwise pick the bool overload and
    // store 1.
    bool updateSetting_Field(QString column, const char *value);
    bool updateSetting_Field(QString column, int value);
    // One update of several columns of the settings row (the options
    // dialog). Every column must be a column of the row; the values are
    // bound, "password" is enciphered. False and nothing run otherwise.
    bool updateScript(const QList<QPair<QString, QVariant>> &columnValues);

    // --- remembered accounts (databasemanager_accounts.cpp) -----------------
    // The remembered names in the order they were stored; the records'
    // passwords are left empty.
    QList<Entity_Account *> *getAccountList();
    // The plain password of one remembered account, read when the member
    // chooses it; empty when the name is not remembered or the stored value
    // does not decipher.
    QString getAccountPassword(QString user_name);
    bool insertAccount(QString user_name, QString password);
    bool updateAccount(QString user_name, QString password);
    bool deleteAccount(QString user_name);

    // --- media servers (databasemanager_servers.cpp) ------------------------
    bool checkServerExist();
    bool insertServer(Entity_Server *server, int key_type);
    bool deleteServer(QString address);
    void getServerList();

    // --- local lists (databasemanager_folders.cpp) ---------------------------
    // Lists are rows of "folder"; every song is stored once in
    // "local_music_list" (one per play address) and linked to lists by its
    // musickey in "folder_music_list" (one link per key and list).
    QList<Entity_Folder *> *getFolderList();
    int insertFolder(Entity_Folder *folder);
    int findFolder(QString folder_name);
    bool updateFolder(int id, QString folder_name, int sortid);
    bool clearFolderMusic(int folderid);
    bool deleteFolder(int id);
    bool checkIsExistFolderMusic(int folderid, QString upload_url);
    // True when no stored track, list link, play, download or phone-queue
    // row holds musickey; false when one does or the store cannot tell.
    bool isMusicKeyFree(const QString &musickey);
    QList<PlayListItem *> getFolderMusicList(int folderid);
    // The tracks linked into list folderid by links stored after link row
    // afterLink, in the order of getFolderMusicList(), numbered on from
    // firstPosition; *lastLink takes the row of the last link read
    // (afterLink when there is none). Link rows only grow, so a reader that
    // keeps *lastLink reads each link once however long the list gets.
    QList<PlayListItem *> getFolderMusicListAfter(int folderid, qint64 afterLink, qint64 firstPosition,
                                                  qint64 *lastLink);
    QList<PlayListItem *> getLocalMusicList();
    // A batch: an item whose address a stored song holds already takes that
    // song's key, the one the list's link names.
    bool insertFolderMusicList(QList<PlayListItem *> items, int folderid);
    // As above; *listed takes one flag per item, true for an item whose
    // address the list held already (linked before the call, or by an
    // earlier item of it), so that it is not shown a second time. All false
    // when the store could not tell: nothing is then known to be listed.
    // *inList, when given, takes one flag per item, true for an item the
    // list holds once the call is done (listed before, or linked by it).
    bool insertFolderMusicList(const QList<PlayListItem *> &items, int folderid, QVector<bool> *listed,
                               QVector<bool> *inList = nullptr);
    bool insertFolderMusicList(PlayListItem *item, int folderid);
    bool insertFolderMusicList(Entity_Music *music, int folderid);
    QString insertLocalMusicList(PlayListItem *item);
    bool deleteFolderMusicList(QString musickey, int folderid);
    // Unlinks every key from the list in one transaction, then drops the
    // songs no list links any more. True only when every unlink statement
    // ran and the transaction landed; on false nothing changed.
    bool deleteFolderMusicLists(const QStringList &musickeys, int folderid);
    bool deleteLocalMusicList(QString musickey);
    QString findLocalMusicKey(QString upload_url);
    qint64 findLocalMusicID(QString upload_url);
    QList<Entity_Music *> *getDefaultMusicList();
    bool insertDefaultMusicList(Entity_Music *music);
    bool deleteDefaultMusicList(qint64 musicid);

    // --- download queue and finished downloads (databasemanager_downloads.cpp)
    bool insertMusicDownloadLog(Entity_Music *music);
    bool insertMusicDownloadLog(PlayListItem *item);
    bool updateMusicDownloadLogStatus(QString upload_url, QString status);
    // The length as decimal text (as the server announced it); false and
    // nothing written for text that is not a whole number.
    bool updateMusicDownloadLogRealFileSize(QString upload_url, QString size);
    bool updateMusicDownloadLogRealFileSize(QString upload_url, qint64 size);
    qint64 getMusicDownloadedRealSize(QString upload_url);
    // The per-track deletes match their argument literally: a track whose
    // address is "all" deletes its own row. Emptying the queue is
    // deleteAllMusicDownloadLog().
    bool deleteMusicDownloadLog(QString upload_url);
    bool deleteMusicDownloadLog2(QString musickey);
    // Several musickeys as one text, each in single quotes, separated by
    // commas ("'7_64k','9_320k'"). A malformed text deletes nothing and
    // gives false.
    bool deleteMusicDownloadLog3(QString musickeys);
    bool deleteMusicDownloadLog3(const QStringList &musickeys);
    bool deleteAllMusicDownloadLog();
    bool findMusicDownloadLog(QString musickey);
    QList<PlayListItem *> getMusicDownloadLogList();
    bool insertMusicDownloaded(PlayListItem *item);
    bool insertMusicDownloaded(Entity_Music *music);
    bool deleteMusicDownloaded(QString local_url);
    bool deleteMusicDownloaded2(QString musickey);
    bool deleteMusicDownloaded3(QString musickeys);
    bool deleteMusicDownloaded3(const QStringList &musickeys);
    bool deleteMusicDownloadedAll(QString local_url, QString musickey);
    bool findMusicDownloaded(QString local_url);
    // True when a queued or finished track other than musickey has path as
    // its file: a finished download must not replace another track's file.
    bool isDownloadPathTaken(QString local_url, QString musickey);
    int getMusicDownloadedCount();
    QList<PlayListItem *> getMusicDownloadedList();

    // --- recent plays (databasemanager_recent.cpp) ---------------------------
    // Codes: -1 all, -2 today, -3 yesterday, -4 last 7 days, -5 last 30,
    // -6 last 90 (deleting: last 300) days.
    bool insertMusicRecent(PlayListItem *item);
    QList<PlayListItem *> getMusicRecentList(int code);
    bool deleteMusicRecent(QString musickey, int code);
    bool clearMusicRecent();
    // Deletes the plays a range lists (-1 every play, -2 to -6 the days
    // getMusicRecentList(code) reads); false for any other code.
    bool clearMusicRecent(int code);
    // Deletes the plays of each key within a range in one transaction;
    // false, and nothing deleted, when a statement fails.
    bool deleteMusicRecentList(const QStringList &musickeys, int code);
    int getMusicRecentCount(int code);

    // --- last-play list (databasemanager_lastplay.cpp) -----------------------
    // Replaces the stored list in one transaction: a failure or a crash
    // leaves the previous list whole.
    bool insertLastPlayMusicList(QList<PlayListItem *> items);
    QList<PlayListItem *> getLastPlayMusicList();

    // --- week songs (databasemanager_weeks.cpp) ------------------------------
    bool insertWeekSong(QString musicid);
    // Plays recorded this week (Monday to Sunday).
    int getWeekSongs();

    // --- phone transfer queue (databasemanager_transfer.cpp) -----------------
    QList<PlayListItem *> getTransferMusicList();
    PlayListItem *getOneTransferMusic();
    PlayListItem *getOneTransferMusic(QString musickey);
    QString findTransferMusicKey(QString upload_url);
    bool checkTransferMusicList(PlayListItem *item);
    QString insertTransferMusicList(PlayListItem *item);
    bool deleteTransferMusicList(QString musickey);
    // Comma-separated musicids ("12,7,-1"); an entry that is not a whole
    // number rejects the whole text: nothing is deleted, false.
    bool deleteTransferMusicLists(QString musicids);
    bool deleteTransferMusicLists(const QList<qint64> &musicids);
    bool deleteAllTransferMusicList();
    bool updateTransferMusicStatus(QString musickey, QString status);
    // Rows left "started" by a send that never finished (the program ended
    // or crashed mid-send) wait again as "saved". Called once at start-up,
    // before the transfer server takes its first row.
    bool resetStartedTransferMusic();

    // --- skins (databasemanager_skins.cpp) -----------------------------------
    QList<Entity_Skin *> *getSkinList();
    QList<Entity_Skin *> *getColorSkinList();
    bool insertSkin(QString skin_name, QString skin_path);
    // A picture of the member's own: its thumbnail and its full picture.
    bool insertSkin(QString skin_name, QString skin_path, QString picture_path);
    bool deleteSkin(QString skin_name);
    // The full picture stored with the thumbnail skin_path; empty when no
    // skin has that path or it has none (a built-in skin).
    QString getSkinPicture(QString skin_path);
    // Grows with every change of a skin table and every opening of a store,
    // in this process: a reader may keep an answer until it moves.
    static quint64 skinsRevision() { return s_skinsRevision.load(); }
    // True when a skin other than the one of skin_path keeps file as its
    // thumbnail or its full picture.
    bool isSkinFileOfAnother(QString file, QString skin_path);
    // The member's picture with this thumbnail path only: two imports of
    // the same second share a name, never a path.
    bool deleteSkinByPath(QString skin_path);

    // --- radio stations (databasemanager_radio.cpp) --------------------------
    bool checkIsExistRadio(int rid);
    bool insertRadioList(Entity_Radio *radio);
    QList<Entity_Radio *> *getRadioList();
    bool deleteRadio(int rid);
    // Track ids are the service's 64-bit ids.
    bool insertRadioSkipList(int rid, qint64 musicid);
    bool findRadioSkipMusic(int rid, qint64 musicid);

    // --- equaliser presets (databasemanager_eq.cpp) --------------------------
    QList<Entity_EQ *> *getEQList();
    Entity_EQ *getOneEQ(QString name);
    int insertEQ(Entity_EQ *eq);
    bool updateEQ(Entity_EQ *eq);
    bool deleteEQ(QString name);
    bool checkEQExist(QString name);

    // --- vote cache and download folders (databasemanager_votes.cpp) ---------
    Entity_Vote *getVote(qint64 musicid);
    bool Voted(qint64 musicid);
    bool insertVote(Entity_Vote *vote);
    bool deleteVote(qint64 musicid);
    QList<Entity_Folder *> *getPsyFolderList();
    int insertPsyFolder(Entity_Folder *folder);
    bool deletePsyFolder(QString folder_name);

    // --- the calendar of the dated tables ------------------------------------
    // Recent plays and week songs take "today" from here: the local date,
    // unless a test set a source of its own. Set it before other threads use
    // the store.
    using DateSource = std::function<QDate()>;
    void setDateSource(DateSource source);
    QDate today() const;

protected:
    // Runs one statement with its values bound; false when the store is not
    // open or the statement fails.
    bool execute(const QString &sql, const QVariantList &values = {}) const;
    // Prepares and runs a statement on this thread's connection; the query
    // is returned for reading rows. ok is false on any failure.
    bool select(QSqlQuery &query, const QString &sql, const QVariantList &values = {}) const;
    // Runs a guarded insert (INSERT ... SELECT ... WHERE NOT EXISTS): true
    // only when it added a row, false when an equal row was stored already
    // or the statement failed. rowId, when given, receives the new row's id.
    bool insertedRow(const QString &sql, const QVariantList &values, QVariant *rowId = nullptr) const;
    // Runs sql once for each value, all in one transaction: every statement
    // takes effect, or none does.
    bool executeEach(const QString &sql, const QVariantList &values) const;
    // Text for binding: a null QString would be stored as NULL.
    static QString text(const QString &value);
    static QString encipher(const QString &plain);
    static QString decipher(const QString &stored);

private:
    struct OpenState
    {
        QString filePath;
        bool open = false;
        quint64 generation = 0;
    };
    OpenState openState() const;
    void closeOwnConnection();
    // openDB()'s steps: the open of the file at dbPath, after a restore from
    // bkPath when it is missing, and the check that the connection reads
    // (whole when the check before the open could not be made). lostData:
    // a file holding something was set aside as damaged.
    bool openFile(const QString &dbPath, const QString &bkPath, bool checkWhole, bool lostData);
    bool restoreBackup(const QString &dbPath, const QString &bkPath, bool lostData);
    // Moves a damaged file aside; false when it cannot be moved.
    static bool setAsideDamaged(const QString &path, bool *lostData);
    // Records why the store stays closed, for the member and the log.
    bool refuseOpen(StoreProblem problem, const QString &why);
    bool isLastList(qint64 folderId);
    bool holdsSchema();
    // The backup beside the open file.
    QString backupBesideFile();
    // Keeps a copy of the backup that no later backup replaces: its rows may
    // be the only ones left of what the open file lacks. Where no copy can
    // be made, no backup of this run may replace the backup itself. The
    // copy's path, or empty.
    QString keepBackupAside(const QString &bkPath);
    // Makes again each table and column of a new file that the open file
    // lacks (dropped by hand, or never made by an earlier version), keeping
    // every row there; sets m_schemaUnusable when a key column is missing,
    // which nothing can add.
    void makeMissingSchema();
    // The file open on handle lacks a table or column of a new file, or its
    // catalogue cannot be read.
    static bool lacksSchema(sqlite3 *handle);
    static bool snapshotHoldsSchema(const QString &path);
    // start()'s way out of a file the program cannot use: it is kept aside
    // and the store opened again, from the backup when there is one.
    bool replaceUnusableFile();
    // Marks the store closed for every thread (their connections go at their
    // next use), closes the owning thread's connection and returns the file
    // that was open (empty when none was).
    QString closeStore();
    // Hands the track keys the file at path holds to TrackKey, so that a
    // file loaded in this run never gets the key of a song stored by an
    // earlier one. The keys are read on a thread of their own, through a
    // connection of its own: in a library of a few hundred thousand tracks
    // that takes a good part of a second, which the start does not wait
    // for; TrackKey::next() does, until the keys are in.
    void startKeyReservation(const QString &path);
    void waitForKeyReservation();
    static QStringList storedTrackKeys(const QString &path);
    bool runStatements(const QList<SqlStatement> &statements);
    // Gives the pictures of the member's own that an earlier version stored
    // (without a full picture's path) the path that version drew.
    void pairStoredSkinPictures();
    // This thread's connection's prepared statement of sql, kept for the
    // next call; null when the store is not open or sql does not prepare.
    QSqlQuery *preparedStatement(const QString &sql) const;

    const quint64 m_serial;
    QString m_connectionName;
    // The owning thread's prepared statements (see preparedStatement()).
    mutable QHash<QString, QSqlQuery> m_ownStatements;
    QAtomicPointer<QThread> m_ownerThread;
    // A standard mutex rather than QMutex, so that thread checkers see it.
    mutable std::mutex m_stateLock;
    OpenState m_state;
    DateSource m_dateSource;
    // See fullCheckAtOpen().
    bool m_fullCheckAtOpen = false;
    // See storeProblem(); owning thread.
    StoreProblem m_storeProblem = StoreProblem::None;
    // Set by openDB when this run copied the backup into place: the backup
    // then already equals the file and is left as it is.
    std::atomic<bool> m_restored{false};
    // Set when this run created the schema over a good backup that could not
    // be copied aside: that backup is then the only copy of the earlier data
    // and no backup of this run may replace it.
    std::atomic<bool> m_keepBackup{false};
    // Set by updateDatabase() when the file lacks a key column of a table.
    std::atomic<bool> m_schemaUnusable{false};
    // Set by createSonviTables when this run's file should be backed up;
    // cleared by writeStartBackup().
    std::atomic<bool> m_startBackupDue{false};
    // See setLockedNotice(); the busy wait is the owning connection's.
    static int waitWhileBusy(void *manager, int count);
    static int writeLanded(void *manager);
    RunNotice m_lockedNotice;
    std::atomic<bool> m_lockedOut{false};
    qint64 m_busySinceMs = 0;
    // Held for the whole of a backup (see writeBackup()).
    std::mutex m_backupLock;
    // See skinsRevision().
    static std::atomic<quint64> s_skinsRevision;
    // The thread reading the stored keys (see startKeyReservation()).
    std::unique_ptr<QThread> m_keyReader;
};
