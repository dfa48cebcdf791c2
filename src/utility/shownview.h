#pragma once

#include <QObject>

// What the window shows: the main page (GlobalVariables::MainPage) and the
// local list or range of recent plays the music page lists. The values stay
// where the readers find them, GlobalVariables::g_CurrentPage and
// g_CurrentFolderID; this is the only code that writes them.
//
// The tab strip owns the page: it alone moves it when a tab or a local list
// is chosen (the music page does so itself only when no strip is there to
// ask). The list follows the local-list column's current row and the music
// page's choice of a range.
//
// changed() comes after a write that moved the page or the list; a write of
// what is shown already emits nothing.
//
// Threads: the GUI thread only.
class ShownView : public QObject
{
    Q_OBJECT
public:
    static ShownView *instance();

    int page() const;
    int folderId() const;

    void showPage(int page);
    void showList(int folderId);
    // The music page with the given list, in one step.
    void showMusicList(int folderId);

signals:
    void changed();

private:
    explicit ShownView(QObject *parent = nullptr);
};
