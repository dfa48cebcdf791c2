#pragma once

#include <QString>

struct LoadReport;
class QWidget;

// The "添加文件" and "添加目录" commands of the local-list menu, the left
// header's menu and the account bar's menu: the file dialog of the dialog
// registry asks for audio files (or one folder), and the answer goes to the
// shown list's add(), which stores the tracks under the shown local list
// and appends them. The member is then told what came of it (report()).
//
// Both dialogs open in the folder the member last added from. It is kept in
// the INI file ("PlayList/last_add_dir"), not in the store's settings row:
// it is a path of this computer's disks, as the INI's other view settings
// are of this computer, while the store's row travels with the member's
// lists (a backup, a copy moved to another computer) and has a fixed set of
// columns.
//
// While a recent-plays range is shown the commands are refused with a
// toast: the tracks would be stored under the range's negative id, where no
// list ever reads them back.
//
// GUI thread only.
class LocalMusicAdder
{
public:
    LocalMusicAdder() = delete;

    // False (and a toast) when the shown list cannot take files; no dialog
    // is shown then.
    static bool canAdd();
    static void addFiles();
    static void addFolder();
    // The same with the account bar's own words: the label of the first
    // filter entry and the dialog's caption.
    static void addFiles(const QString &filterLabel, const QString &caption);
    static void addFolder(const QString &caption);

    // The folder the dialogs open in; empty before the first add.
    static QString lastFolder();

    // The toast that tells the member what an add came to.
    static QString reportText(const LoadReport &report);
    static void report(const LoadReport &report);
};
