#include "pages/localmusicadder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include "filedialog/filedialog.h"
#include "metadatamanager.h"
#include "player/loadreport.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "utility/configfile.h"
#include "utility/fileutils.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("MainLeftMiddleWidget", text);
}

const char kLastDirKey[] = "PlayList/last_add_dir";

void storeLastFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QSettings settings(ConfigFile::path(), QSettings::IniFormat);
    if (settings.value(QLatin1String(kLastDirKey)).toString() != folder)
        settings.setValue(QLatin1String(kLastDirKey), folder);
}

// Shows the dialog at the stored folder. The registry writes the folder of
// the member's choice into the text it was given, once the dialog reports:
// a modal dialog has done so when popup() returns, one of its own window
// later. The text is kept beyond the call for the latter.
void popupAtLastFolder(FileDialog::Mode mode, const QString &caption, const QString &filters)
{
    static QString lastDir;
    // With nothing stored yet, or the stored folder gone, the dialog opens
    // in the member's music folder, not in the working folder.
    const QString start = FileUtils::dialogStartFolder(LocalMusicAdder::lastFolder());
    lastDir = start;
    FileDialog::popup(QApplication::activeWindow(), mode, &lastDir, PlayListManager::instance()->selectedPlayList(),
                      &PlayListModel::add, caption, filters);
    // A cancelled dialog leaves the start folder, which is not the
    // member's choice and is not stored.
    if (lastDir != start)
        storeLastFolder(lastDir);
    // The registry drops every connection of its dialog at the next popup.
    if (FileDialog *dialog = FileDialog::instance()) {
        QObject::connect(dialog, &FileDialog::filesAdded, dialog,
                         [] { storeLastFolder(lastDir); });
    }
}
} // namespace

QString LocalMusicAdder::lastFolder()
{
    return QSettings(ConfigFile::path(), QSettings::IniFormat).value(QLatin1String(kLastDirKey)).toString();
}

QString LocalMusicAdder::reportText(const LoadReport &report)
{
    if (report.isEmpty() && !report.stopped)
        return QStringLiteral("没有找到可以添加的歌曲。");
    QStringList parts;
    // A load cut short: the rest of what was asked for never came.
    if (report.stopped)
        parts << QStringLiteral("添加已中止");
    parts << (report.added > 0 ? QStringLiteral("已添加 %1 首歌曲").arg(report.added) : QStringLiteral("没有添加歌曲"));
    if (report.alreadyListed > 0)
        parts << QStringLiteral("%1 首已在列表中").arg(report.alreadyListed);
    if (report.unreadable > 0)
        parts << QStringLiteral("%1 个文件无法读取").arg(report.unreadable);
    if (report.unsupported > 0)
        parts << QStringLiteral("%1 个文件格式不支持").arg(report.unsupported);
    // Folders whose tracks were never looked at: their files are not among
    // the counts above.
    if (report.unreadableFolders > 0)
        parts << QStringLiteral("%1 个文件夹无法读取").arg(report.unreadableFolders);
    return parts.join(QStringLiteral("，")) + QStringLiteral("。");
}

void LocalMusicAdder::report(const LoadReport &report)
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->showMetaData(reportText(report));
}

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
    addFiles(tr("All Supported Bitstreams"), tr("Select one or more files to open"));
}

void LocalMusicAdder::addFiles(const QString &filterLabel, const QString &caption)
{
    if (!canAdd())
        return;
    QStringList filters;
    const MetaDataManager *meta = MetaDataManager::instance();
    filters << filterLabel + QStringLiteral(" (") + meta->nameFilters().join(QLatin1Char(' ')) + QStringLiteral(")");
    filters << meta->filters();
    popupAtLastFolder(FileDialog::AddFiles, caption, filters.join(QStringLiteral(";;")));
}

void LocalMusicAdder::addFolder()
{
    addFolder(tr("Choose a directory"));
}

void LocalMusicAdder::addFolder(const QString &caption)
{
    if (!canAdd())
        return;
    popupAtLastFolder(FileDialog::AddFolder, caption, QString());
}
