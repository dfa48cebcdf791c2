// The local-list context menu of the left tab strip: the my-music page's
// local-list commands, the same the page's title bar offers.

#include "window/mainleftmiddlewidget.h"

#include <QMenu>

#include "dialogs/addfolderdialog.h"
#include "pages/locallistcommands.h"
#include "pages/m_music_widget3.h"
#include "widgets/folderlistview.h"

// Like the other methods here that go through m_musicPage, this one follows the pointer unchecked,
// so the my-music page has to exist before the call.
AddfolderDialog *MainLeftMiddleWidget::listNameDialog() const
{
    return m_musicPage->listCommands()->listNameDialog();
}

QMenu *MainLeftMiddleWidget::listMenu() const
{
    // The list view's own menu, the one createMenu_Live() fills, so changes made through the
    // pointer show up in the view.
    return m_listView->menu;
}

void MainLeftMiddleWidget::createMenu_Live()
{
    // The menu is passed in, so the command object decides the entries while the list view stays
    // the menu's holder.
    m_musicPage->listCommands()->fillListMenu(m_listView->menu);
}

void MainLeftMiddleWidget::act_createlist()
{
    m_musicPage->listCommands()->createList();
}

void MainLeftMiddleWidget::action_Rename_Clicked()
{
    m_musicPage->listCommands()->renameList();
}

void MainLeftMiddleWidget::action_ClearList_Clicked()
{
    m_musicPage->listCommands()->clearList();
}

void MainLeftMiddleWidget::action_DeleteList_Clicked()
{
    m_musicPage->listCommands()->deleteList();
}

void MainLeftMiddleWidget::act_addFile()
{
    m_musicPage->listCommands()->addFiles();
}

void MainLeftMiddleWidget::act_addDir()
{
    m_musicPage->listCommands()->addFolder();
}
