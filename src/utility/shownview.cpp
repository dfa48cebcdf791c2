/*
 * Keeps the shown page and list in globals and signals when a setter alters them. Each setter
 * compares first and stores before it emits, so a slot reads the new values and a repeated call
 * ends quietly.
 */
#include "utility/shownview.h"

#include "utility/globalvariables.h"

ShownView::ShownView(QObject *parent)
    : QObject(parent)
{
}

ShownView *ShownView::instance()
{
    // Never deleted: readers of the values may run up to the exit.
    static ShownView *const shown = new ShownView;
    return shown;
}

int ShownView::page() const
{
    return GlobalVariables::g_CurrentPage;
}

int ShownView::folderId() const
{
    return GlobalVariables::g_CurrentFolderID;
}

void ShownView::showPage(int page)
{
    if (GlobalVariables::g_CurrentPage == page)
        return;
    GlobalVariables::g_CurrentPage = page;
    emit changed();
}

void ShownView::showList(int folderId)
{
    if (GlobalVariables::g_CurrentFolderID == folderId)
        return;
    GlobalVariables::g_CurrentFolderID = folderId;
    emit changed();
}

void ShownView::showMusicList(int folderId)
{
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Music && GlobalVariables::g_CurrentFolderID == folderId)
        return;
    // Both are stored before the one signal; showPage() followed by showList() could let a slot
    // see the new page with the old list.
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Music;
    GlobalVariables::g_CurrentFolderID = folderId;
    emit changed();
}
