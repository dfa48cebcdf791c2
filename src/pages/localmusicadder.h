#pragma once

class QWidget;

// The "添加文件" and "添加目录" commands of the local-list menu, the left
// header's menu and the account bar's menu: the file dialog of the dialog
// registry asks for audio files (or one folder), and the answer goes to the
// shown list's add(), which stores the tracks under the shown local list
// and appends them.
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
};
