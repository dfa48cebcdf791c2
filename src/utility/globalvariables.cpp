/*
 * Holds the storage and starting values of the program-wide state, and makes the shared network
 * manager on demand. Records and lists start as null pointers and folder paths as empty text, so
 * code that runs before they are filled must expect that. The service addresses are defined beside
 * the code that computes them.
 */
#include "utility/globalvariables.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include "utility/entity_server.h"

Entity_Setting *GlobalVariables::systemSetting = nullptr;
Entity_Userinfo *GlobalVariables::currentUserInfo = nullptr;
DatabaseManager *GlobalVariables::g_databaseManager = nullptr;

// The five lists are null until replaceServerLists() publishes them, and from then on are read
// under serverListLock.
QList<Entity_Server *> *GlobalVariables::g_LowServerList = nullptr;
QList<Entity_Server *> *GlobalVariables::g_HighServerList = nullptr;
QList<Entity_Server *> *GlobalVariables::g_HighDownloadServerList = nullptr;
QList<Entity_Server *> *GlobalVariables::g_LowServerList_NoLink = nullptr;
QList<Entity_Server *> *GlobalVariables::g_HighServerList_NoLink = nullptr;
// std::mutex has a constexpr constructor, so the lock is usable even during other files' static
// initialisation.
std::mutex GlobalVariables::serverListLock;
int GlobalVariables::lowSecurity = 1;
int GlobalVariables::highSecurity = 1;
QList<Entity_Folder *> *GlobalVariables::g_CollectFolderList = nullptr;
QMap<QString, QList<Entity_Comment *> *> *GlobalVariables::g_CommentList = nullptr;

// These match the enums in the header: page 0 is Page_Music and mode 1 is Mode_Expanded.
int GlobalVariables::g_CurrentPage = 0;
int GlobalVariables::g_CurrentFolderID = 1;
int GlobalVariables::g_CurrentUIMode = 1;
int GlobalVariables::g_FontSize = 9;
float GlobalVariables::g_WindowRatio = 0.0f;
// The first call fixes the manager's thread and parent, so it must come from the GUI thread once
// the application object exists. The static pointer is not reset when the application deletes the
// manager, so do not call this after that.
QNetworkAccessManager *GlobalVariables::networkManager()
{
    // Goes with the application object.
    static QNetworkAccessManager *const manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

bool GlobalVariables::g_ispop_message = false;
int GlobalVariables::g_PopMessageWidth = 0;
int GlobalVariables::g_PopMessageHeight = 0;
int GlobalVariables::g_timeStopSelection = 0;
int GlobalVariables::g_timeStopValue = 0;
int GlobalVariables::g_isconnect_internet = 1;
int GlobalVariables::shownVIP = 0;

QString GlobalVariables::g_global_version = QStringLiteral("6.0.0 ");
QString GlobalVariables::g_default_pcid = QStringLiteral("default");
QString GlobalVariables::mac_address = QStringLiteral("NoMAC");
QString GlobalVariables::ip_address;
QString GlobalVariables::ip_mobile_address;
QString GlobalVariables::mobile_model;
double GlobalVariables::mobile_hd_size = 0.0;
double GlobalVariables::mobile_avahd_size = 0.0;

QString GlobalVariables::folder_root;
QString GlobalVariables::folder_root_images;
QString GlobalVariables::folder_root_images_cache;
QString GlobalVariables::folder_root_images_cache_120;
QString GlobalVariables::folder_root_images_cache_zhuoZhe;
QString GlobalVariables::folder_root_images_background;
QString GlobalVariables::folder_root_music;
QString GlobalVariables::folder_root_music_cache;
QString GlobalVariables::folder_root_music_download_cache;
QString GlobalVariables::folder_root_music_64k;
QString GlobalVariables::folder_root_music_320k;
QString GlobalVariables::folder_root_music_flac;
QString GlobalVariables::folder_root_music_device;
