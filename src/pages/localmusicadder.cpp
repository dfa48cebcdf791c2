#include "pages/localmusicadder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include "filedialog/filedialog.h"
#include "metadatamanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("MainLeftMiddleWidget", text);
}

// The dialog opens at its default place each time, so the folder starts
// empty at every call; it is kept beyond the call because a non-modal dialog
// writes the chosen folder into it when it reports, later.
QString *freshLastDir()
{
    static QString lastDir;
    lastDir.clear();
    return &lastDir;
}
} // namespace

bool LocalMusicAdder::canAdd()
{
    PlayListManager *lists = PlayListManager::instance();
    if (!lists || !lists->selectedPlayList())
        return false;
    if (GlobalVariables::g_CurrentFolderID < 0) {
        if (GlobalVariables::g_PopupWidget)
            GlobalVariables::g_PopupWidget->showMetaData(QStringLiteral("最近播放列表不能添加歌曲."));
        return false;
    }
    return true;
}

void LocalMusicAdder::addFiles()
{
    if (!canAdd())
        return;
    QStringList filters;
    const MetaDataManager *meta = MetaDataManager::instance();
    filters << tr("All Supported Bitstreams") + QStringLiteral(" (") + meta->nameFilters().join(QLatin1Char(' '))
                   + QStringLiteral(")");
    filters << meta->filters();
    FileDialog::popup(QApplication::activeWindow(), FileDialog::AddFiles, freshLastDir(),
                      PlayListManager::instance()->selectedPlayList(), SLOT(add(const QStringList &)),
                      tr("Select one or more files to open"), filters.join(QStringLiteral(";;")));
}

void LocalMusicAdder::addFolder()
{
    if (!canAdd())
        return;
    FileDialog::popup(QApplication::activeWindow(), FileDialog::AddFolder, freshLastDir(),
                      PlayListManager::instance()->selectedPlayList(), SLOT(add(const QStringList &)),
                      tr("Choose a directory"), QString());
}
