#include "pages/m_music_widget3.h"

#include <QLabel>
#include <QMetaMethod>
#include <QVBoxLayout>

#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "player/foldermanager.h"
#include "player/pagetrackimporter.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "utility/globalvariables.h"
#include "utility/util.h"
#include "widgets/listwidget.h"
#include "widgets/playlistslider.h"

M_Music_Widget3::M_Music_Widget3(PlayListManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_title(new QLabel)
    , m_hint(new QLabel(QStringLiteral("列表还没有歌曲\n右键左侧列表，选择“添加歌曲”")))
    , m_view(new ListWidget)
    , m_slider(new PlayListSlider(this))
{
    m_title->setStyleSheet(QStringLiteral("color:#dfdfdf;font-size:12px;"));
    m_hint->setStyleSheet(QStringLiteral("color:#9aa0aa;"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->hide();

    connect(m_view, &ListWidget::selectionChanged, this, &M_Music_Widget3::item_Clicked);
    connect(m_view, &ListWidget::positionChanged, m_slider, &PlayListSlider::setPos);
    connect(m_slider, &PlayListSlider::sliderMoved, m_view, &ListWidget::scroll);
    connect(m_view, &ListWidget::signal_Act_DeleteCollectFolder, this, &M_Music_Widget3::act_Collect_Delete);
    connect(m_view, &ListWidget::signal_Act_ClearCollectFolder, this, &M_Music_Widget3::act_Collect_Clear);
    connect(m_view, &ListWidget::signal_Act_ShowCollectFolder, this, &M_Music_Widget3::GetCollectFolderMusicData);
    m_slider->setFixedWidth(10);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_hint, 1);

    if (m_manager) {
        connect(m_manager, &PlayListManager::selectedPlayListChanged, this, &M_Music_Widget3::bindShownList);
        // The shown list is read at once when it is empty.
        if (!m_manager->selectedPlayList() || m_manager->selectedPlayList()->count() == 0)
            m_manager->readPlayLists();
        bindShownList(m_manager->selectedPlayList(), nullptr);
    }
}

M_Music_Widget3::~M_Music_Widget3() = default;

QString M_Music_Widget3::titleText() const
{
    return m_title->text();
}

void M_Music_Widget3::setPlaybackController(PlaybackController *controller)
{
    m_controller = controller;
}

void M_Music_Widget3::bindShownList(PlayListModel *selected, PlayListModel *previous)
{
    if (m_shown)
        m_shown->disconnect(this);
    m_shown = selected;
    if (m_shown) {
        connect(m_shown, &PlayListModel::countChanged, this, &M_Music_Widget3::refresh);
        connect(m_shown, &QObject::destroyed, this, [this](QObject *gone) {
            if (gone == m_shown)
                m_shown = nullptr;
        });
        m_view->setModel(m_shown, previous);
    }
    refresh();
}

void M_Music_Widget3::refresh()
{
    const int count = m_shown ? m_shown->count() : 0;
    QString listName = m_listName;
    if (listName.isEmpty()) {
        // Until the column asks for a list, the list it made current at
        // start-up is the one shown.
        FolderManager *folders = FolderManager::instance();
        const FolderItem *entry = folders && folders->selectedPlayList() ? folders->selectedPlayList()->currentItem()
                                                                           : nullptr;
        listName = entry ? entry->FolderName() : QStringLiteral("默认列表");
    }
    m_title->setText(QStringLiteral("共 %0 首歌曲 - %1").arg(count).arg(listName));
    const bool empty = count == 0 && GlobalVariables::g_CurrentFolderID > 0;
    m_hint->setVisible(empty);
    m_view->setVisible(!empty);
    m_slider->setVisible(!empty);
    m_view->updateList();
}

void M_Music_Widget3::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void M_Music_Widget3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The scroll bar lies over the right edge of the list, in whole rows.
    const QRect list = m_view->geometry();
    m_slider->setGeometry(list.right() - m_slider->width() + 1, list.top(), m_slider->width(),
                          list.height() / 26 * 26);
    m_slider->raise();
}

void M_Music_Widget3::startCurrentTrack()
{
    if (m_controller)
        m_controller->playShownList();
}

void M_Music_Widget3::item_Clicked(int musicID)
{
    m_calls << QStringLiteral("item_Clicked");
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect && musicID == -1)
        return;
    startCurrentTrack();
}

int M_Music_Widget3::takePageTracks(const QString &json)
{
    const QString firstAddress = PageTrackImporter::importToDefaultList(json, GlobalVariables::g_databaseManager);
    if (firstAddress.isEmpty())
        return -1;

    // The default list becomes the shown list.
    FolderManager *folders = FolderManager::instance();
    PageTrackImporter::selectDefaultList(folders ? folders->selectedPlayList() : nullptr);
    if (isSignalConnected(QMetaMethod::fromSignal(&M_Music_Widget3::localListWanted)))
        emit localListWanted();
    else
        loadLocalFolderList(QStringLiteral("默认列表"));
    return PageTrackImporter::rowOf(m_shown, firstAddress);
}

void M_Music_Widget3::addMustToPlay(QString json, bool withFolder)
{
    m_calls << (withFolder ? QStringLiteral("addMustToPlay(folder)") : QStringLiteral("addMustToPlay"));
    const int row = takePageTracks(json);
    if (row >= 0 && m_controller)
        m_controller->playShownRow(row);
}

void M_Music_Widget3::appendMustToList(QString json, bool withFolder)
{
    m_calls << (withFolder ? QStringLiteral("appendMustToList(folder)") : QStringLiteral("appendMustToList"));
    takePageTracks(json);
}

void M_Music_Widget3::addCollectMusic(QString)
{
    m_calls << QStringLiteral("addCollectMusic");
}

void M_Music_Widget3::handleLogined()
{
    m_calls << QStringLiteral("handleLogined");
}

void M_Music_Widget3::handleLogout()
{
    m_calls << QStringLiteral("handleLogout");
}

void M_Music_Widget3::loadCollectList()
{
    m_calls << QStringLiteral("loadCollectList");
    m_title->setText(QStringLiteral("我的收藏"));
    m_view->hide();
    m_hint->setText(QStringLiteral("登录后可查看云端收藏"));
    m_hint->show();
}

void M_Music_Widget3::loadLocalFolderList(QString name)
{
    m_calls << QStringLiteral("loadLocalFolderList");
    m_hint->setText(QStringLiteral("列表还没有歌曲\n右键左侧列表，选择“添加歌曲”"));
    m_listName = name;
    if (m_manager)
        m_manager->readPlayLists();
    refresh();
}

void M_Music_Widget3::act_Local_Create(QString id, QString name, QString mode)
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    FolderManager *folders = FolderManager::instance();
    FoldersModel *column = folders ? folders->selectedPlayList() : nullptr;
    if (!store || !column)
        return;
    if (mode == QLatin1String("add")) {
        Entity_Folder folder;
        folder.folder_name = name;
        const int newId = store->insertFolder(&folder);
        if (newId <= 0)
            return;
        auto *entry = new FolderItem;
        entry->m_metaData.insert(0, QString::number(newId));
        entry->m_metaData.insert(1, name);
        entry->m_metaData.insert(2, QStringLiteral("0"));
        column->add(entry);
        return;
    }
    FolderItem *entry = column->currentItem();
    if (!entry || entry->FolderID() != id)
        return;
    if (!store->updateFolder(id.toInt(), name, column->currentIndex()))
        return;
    entry->m_metaData.insert(1, name);
    column->nameChanged();
    m_listName = name;
    refresh();
}

void M_Music_Widget3::slot_Sort(int key)
{
    if (key < 1 || key > 3 || !m_shown)
        return;
    m_shown->sort(key);
}

void M_Music_Widget3::act_Collect_Delete()
{
    m_calls << QStringLiteral("act_Collect_Delete");
}

void M_Music_Widget3::act_Collect_Clear()
{
    m_calls << QStringLiteral("act_Collect_Clear");
}

void M_Music_Widget3::GetCollectFolderMusicData(int folderId)
{
    m_calls << QStringLiteral("GetCollectFolderMusicData");
    currentCollectFolderID = folderId;
}
