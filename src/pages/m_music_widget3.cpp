/*
 * Shows one track list at a time and passes what the member does with it on to helper objects. A
 * local list or range is loaded by loadLocalFolderList: the manager rebuilds its model for
 * g_CurrentFolderID, bindShownList takes that model from the manager's signal, and the id, title,
 * view and count line follow. m_shown, m_shownFolderId and m_countTitle are the shared state, so
 * they have to be current before showViewOfShownList and writeCountLine read them. The hidden flag
 * of the hint block also serves as state: drops and the switch back to the list depend on it.
 */
#include "pages/m_music_widget3.h"

#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QMimeData>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "account/signindialog.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "pages/favourites/cloudfavourites.h"
#include "pages/locallistcommands.h"
#include "pages/localmusicadder.h"
#include "pages/playlisttitlebar.h"
#include "widgets/dialogowner.h"
#include "player/foldermanager.h"
#include "player/pagetrackimporter.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "service/parser_music.h"
#include "utility/watchedjob.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/shownview.h"
#include "widgets/globalwidgets.h"
#include "widgets/filerevealer.h"
#include "widgets/listwidget.h"
#include "widgets/playlistslider.h"
#include "widgets/popupwidget.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/referencedrop.h"
#include "widgets/skin.h"
#include "widgets/dialogplacement.h"

namespace {

using GlobalVariables::toast;

// The list that the default fetch fills. handleLoadDefaultMusic reloads the page only while this
// id is both shown and current.
const int kDefaultList = 1;

// Both ends count: -6 and -1 are ranges, while 0, -7 and every positive id are not. An empty range
// keeps the list view, where other empty lists get the hint.
bool isRange(int folderId)
{
    return folderId >= -6 && folderId <= -1;
}

// The name of the list or range shown at start, which is the one of the last
// exit: the count line names it as the column and the title bar's menu do.
QString startTitle(int folderId)
{
    // The title bar is asked first so that its wording wins; the test for -1 below matters only
    // when it has no title for that id.
    const QString range = PlayListTitleBar::rangeTitle(folderId);
    if (!range.isEmpty())
        return range;
    if (folderId == -1)
        return QStringLiteral("最近播放");
    QString name;
    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        // The list and the entities in it are heap objects that this function has to free, in that
        // order: the entities first, then the list that holds their pointers.
        if (QList<Entity_Folder *> *folders = store->getFolderList()) {
            for (const Entity_Folder *folder : *folders) {
                // The name is copied into a QString here, so it outlives the entities deleted
                // after the loop. With two folders of the same id the later one would win, as the
                // loop runs to its end.
                if (folder->id == folderId)
                    name = folder->folder_name;
            }
            qDeleteAll(*folders);
            delete folders;
        }
    }
    // Reached with an empty name when there is no database, no folder list, no folder of this id,
    // or a folder stored without a name.
    return name.isEmpty() ? QStringLiteral("默认列表") : name;
}

// Returns a layout without a parent, holding widgets without a parent. The caller has to add it to
// the layout of a widget, which then takes ownership of the row and its labels.
QHBoxLayout *pointRow(const QString &text)
{
    auto *row = new QHBoxLayout;
    row->addSpacing(5);
    auto *point = new QLabel;
    point->setPixmap(QPixmap(QStringLiteral(":/sysButton/point")));
    // The size hint follows the pixmap, so the pixmap has to be set first; otherwise the label
    // would be fixed at the size of an empty one.
    point->setFixedSize(point->sizeHint());
    row->addWidget(point);
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#d3d2d3"));
    row->addWidget(label);
    row->addStretch();
    return row;
}
} // namespace

// Builds the parts in the order they need each other: the commands before the title bar that
// receives them, and all widgets before the first list is bound, since binding writes to the title
// bar and the list widget. The parent is also kept in m_parentWidget, and a null manager leaves
// the page without a model.
M_Music_Widget3::M_Music_Widget3(PlayListManager *manager, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_parentWidget(parent)
    , m_skin(Skin::instance())
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(tr("Playlist"));

    // Its signals are connected before any request can start, so no answer or notice from it can
    // come before the page listens.
    m_favourites = new CloudFavourites(this);
    connect(m_favourites, &CloudFavourites::shownFolderChanged, this, &M_Music_Widget3::setShownMenuIds);
    connect(m_favourites, &CloudFavourites::folderRenamed, this, &M_Music_Widget3::showRenamedFolder);
    connect(m_favourites, &CloudFavourites::browsingChanged, this, &M_Music_Widget3::showBrowsing);
    connect(m_favourites, &CloudFavourites::pageArrived, this, &M_Music_Widget3::showPage);
    connect(m_favourites, &CloudFavourites::pageFailed, this, &M_Music_Widget3::showPageFailure);
    connect(m_favourites, &CloudFavourites::tracksAdded, this, &M_Music_Widget3::showAddedTracks);
    connect(m_favourites, &CloudFavourites::tracksDropped, this, &M_Music_Widget3::dropShownTracks);
    connect(m_favourites, &CloudFavourites::folderCleared, this, &M_Music_Widget3::showClearedFolder);
    connect(m_favourites, &CloudFavourites::notice, this, &GlobalVariables::toast);

    m_listWidget = new ListWidget(this);
    m_slider = new PlayListSlider(this);
    // -1 stands for the latest favourites, the same value that currentCollectFolderID reports for
    // them, so no particular cloud folder is chosen at start.
    m_listWidget->cloudFolderId = -1;
    m_commands = new LocalListCommands(m_manager, this);

    connect(m_listWidget, &ListWidget::signal_ListCountChange, this, &M_Music_Widget3::slot_ListCountChange);
    connect(m_listWidget, &ListWidget::selectionChanged, this, &M_Music_Widget3::item_Clicked);
    connect(m_listWidget, &ListWidget::signal_Move_Clicked, this, &M_Music_Widget3::slot_MoveCollect_Clicked);
    connect(m_listWidget, &ListWidget::signal_Collect_Clicked, this, &M_Music_Widget3::slot_Collect_Clicked);
    connect(m_listWidget, &ListWidget::signal_PC_Clicked, this, &M_Music_Widget3::slot_PC_Clicked);
    connect(m_listWidget, &ListWidget::signal_Download_Clicked, this, &M_Music_Widget3::slot_Download_Clicked);
    connect(m_listWidget, &ListWidget::signal_Folder_Clicked, this, &M_Music_Widget3::slot_Folder_Clicked);
    connect(m_listWidget, &ListWidget::signal_Delete_Clicked, this, &M_Music_Widget3::slot_Delete_Clicked);
    connect(m_listWidget, &ListWidget::signal_DeleteCollect_Clicked, this, &M_Music_Widget3::slot_DeleteCollect_Clicked);
    connect(m_listWidget, &ListWidget::signal_ClickAuthor, this, &M_Music_Widget3::signal_ClickAuthor);
    connect(m_listWidget, &ListWidget::signal_Act_CreateInternetList, this, &M_Music_Widget3::slot_Act_CreateInternetList);
    connect(m_listWidget, &ListWidget::signal_Act_RenameInternetList, this, &M_Music_Widget3::slot_Act_RenameInternetList);
    connect(m_listWidget, &ListWidget::signal_Act_AddInternetCollect, this, &M_Music_Widget3::slot_Act_AddInternetCollect);
    connect(m_listWidget, &ListWidget::signal_Act_DeleteInternetList, this, &M_Music_Widget3::slot_Act_DeleteInternetList);
    connect(m_listWidget, &ListWidget::signal_Act_DownloadInternetList, this,
            &M_Music_Widget3::slot_Act_DownloadInternetList);
    connect(m_listWidget, &ListWidget::signal_Act_CreateLocalList, this, &M_Music_Widget3::slot_Act_CreateLocalList);
    connect(m_listWidget, &ListWidget::signal_Act_AddLocalCollect, this, &M_Music_Widget3::slot_Act_AddLocalCollect);
    connect(m_listWidget, &ListWidget::signal_Act_DeleteLocalList, this, &M_Music_Widget3::slot_Act_DeleteLocalList);
    connect(m_listWidget, &ListWidget::signal_Act_ClearLocalList, this, &M_Music_Widget3::slot_Act_ClearLocalList);
    connect(m_listWidget, &ListWidget::signal_Act_DeleteCollectFolder, this, &M_Music_Widget3::act_Collect_Delete);
    connect(m_listWidget, &ListWidget::signal_Act_ClearCollectFolder, this, &M_Music_Widget3::act_Collect_Clear);
    connect(m_listWidget, &ListWidget::signal_Act_ShowCollectFolder, this, &M_Music_Widget3::GetCollectFolderMusicData);
    connect(m_slider, &PlayListSlider::sliderMoved, m_listWidget, &ListWidget::scroll);
    connect(m_listWidget, &ListWidget::positionChanged, m_slider, &PlayListSlider::setPos);
    if (m_skin)
        connect(m_skin, &Skin::skinChanged, this, &M_Music_Widget3::updateSkin);
    connect(m_commands, &LocalListCommands::listRenamed, this, &M_Music_Widget3::takeRename);
    // Deleting the list on screen leaves the page without its subject, so it moves to whatever
    // entry the column has made current.
    connect(m_commands, &LocalListCommands::currentListDeleted, this, &M_Music_Widget3::showColumnCurrent);

    m_titleBar = new PlayListTitleBar(m_commands, this);
    m_titleBar->setMinimumSize(0, 0);
    m_titleBar->move(0, 0);
    connect(m_titleBar, &PlayListTitleBar::recentRangeWanted, this, &M_Music_Widget3::showRecentRange);
    connect(m_titleBar, &PlayListTitleBar::collectCreateWanted, this, &M_Music_Widget3::slot_Act_CreateInternetList);
    connect(m_titleBar, &PlayListTitleBar::collectRenameWanted, this, &M_Music_Widget3::slot_Act_RenameInternetList);
    connect(m_titleBar, &PlayListTitleBar::collectDeleteWanted, this, &M_Music_Widget3::act_Collect_Delete);
    connect(m_titleBar, &PlayListTitleBar::collectClearWanted, this, &M_Music_Widget3::act_Collect_Clear);
    connect(m_titleBar, &PlayListTitleBar::collectLatestWanted, this, &M_Music_Widget3::act_Collect_Share);
    connect(m_titleBar, &PlayListTitleBar::collectFolderWanted, this, &M_Music_Widget3::GetCollectFolderMusicData);

    if (m_skin)
        setCursor(m_skin->getSkinCursor(Skin::CurPlaylist));

    m_blankBlock = new QWidget(this);
    m_blankBlock->hide();
    // With drops refused by the block itself, Qt offers a drag over it to the nearest parent that
    // takes them, which is this page with its dragEnterEvent and dropEvent.
    m_blankBlock->setAcceptDrops(false);
    setAcceptDrops(true);
    appendBlankBlock();

    if (m_manager) {
        // Connected ahead of readPlayLists, so a model selected during that read already reaches
        // bindShownList.
        connect(m_manager, &PlayListManager::selectedPlayListChanged, this, &M_Music_Widget3::bindShownList);
        connect(m_manager, &PlayListManager::loadReport, this, &LocalMusicAdder::report);
        // The list of the last run is read once when nothing shows yet.
        if (!m_manager->selectedPlayList() || m_manager->selectedPlayList()->count() == 0)
            m_manager->readPlayLists();
        // Needed when the manager already held a filled list: nothing is read then, and no signal
        // announces the model. After a read it may bind the same model again, which adds no second
        // connection because bindShownList disconnects first.
        bindShownList(m_manager->selectedPlayList(), nullptr);
    }
    m_shownFolderId = GlobalVariables::g_CurrentFolderID;
    // The binding above wrote the count line while the title was still empty, so the line is
    // written again below, now with the name.
    m_countTitle = startTitle(m_shownFolderId);
    updatePositions();
    writeCountLine();
    // The list of the last exit shows as it does when the member opens it.
    showViewOfShownList();

    // An empty list at start: the service's default list fills list 1.
    if (!m_shown || m_shown->count() == 0)
        loadDefaultMusic();
}

M_Music_Widget3::~M_Music_Widget3() = default;

// m_lightBox stays null until the first call, so code that only wants to hide the overlay tests
// the member and does not call this, which would create one.
QWidget *M_Music_Widget3::loadingOverlay()
{
    // Only a favourites request shows it: made the first time one does.
    if (!m_lightBox)
        m_lightBox = QLightBoxWidget::loadingOverlay(this);
    return m_lightBox;
}

QString M_Music_Widget3::titleText() const
{
    return m_titleBar->titleLabel()->text();
}

// The controller is not owned. It is held in a QPointer, which turns null when the controller is
// destroyed, and a double click then plays nothing.
void M_Music_Widget3::setPlaybackController(PlaybackController *controller)
{
    m_controller = controller;
}

// Closes the favourites' jobs first and gives the page's own jobs what is left of the time. With
// 3000 ms and favourites that take 2000, the page waits at most about 1000; if they use up
// everything, it gets 0. True only if both finished.
bool M_Music_Widget3::closeJobs(int timeoutMs)
{
    // One bound for both: the exit waits no longer for the page than asked.
    const QDeadlineTimer deadline(timeoutMs);
    // Each result goes into its own variable, so the page's jobs are closed even when the
    // favourites did not finish; a direct && of the two calls would skip the second.
    const bool favouritesDone = m_favourites->closeJobs(timeoutMs);
    const bool pageDone = m_jobs.close(int(qMax<qint64>(0, deadline.remainingTime())));
    return favouritesDone && pageDone;
}

bool M_Music_Widget3::isFetchingDefaultList() const
{
    return m_fetchingDefault;
}

// Fills m_blankBlock, which must exist and have no layout yet, since a widget holds only one. The
// constructor calls it once.
void M_Music_Widget3::appendBlankBlock()
{
    m_blankBlock->setFixedSize(290, 320);
    // Starts at y 30 to stay clear of the title bar, which is 24 high and remains visible with
    // this view.
    m_blankBlock->move(0, 30);
    auto *layout = new QVBoxLayout(m_blankBlock);
    layout->setContentsMargins(0, 20, 0, 20);

    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(60, 0, 0, 0);
    auto *addMusic = new QPushButton;
    addMusic->setObjectName(QStringLiteral("bnt_addLocalMusic"));
    addMusic->setFixedSize(100, 27);
    addMusic->setCursor(Qt::PointingHandCursor);
    addMusic->setStyleSheet(QStringLiteral(
        "border:none;background-image:url(:/sysButton/bnt_addLocalMusic); background-repeat:no-repeat;"
        "background-color:transparent;padding:0px;"));
    connect(addMusic, &QPushButton::clicked, this, &M_Music_Widget3::bnt_addLocalMusicClicked);
    auto *addFolder = new QPushButton;
    addFolder->setObjectName(QStringLiteral("bnt_addLocalFolderMusic"));
    addFolder->setFixedSize(139, 26);
    addFolder->setCursor(Qt::PointingHandCursor);
    addFolder->setStyleSheet(QStringLiteral(
        "border:none;background-image:url(:/sysButton/bnt_addLocalFolderMusic);background-repeat:no-repeat;"
        "background-color:transparent;padding:0px;"));
    connect(addFolder, &QPushButton::clicked, this, &M_Music_Widget3::bnt_addLocalFolderMusicClicked);
    buttons->addWidget(addMusic, 0, Qt::AlignTop);
    buttons->addWidget(addFolder, 0, Qt::AlignTop);
    layout->addLayout(buttons);

    layout->addSpacing(10);
    // Adding the row to the block's layout is what gives its labels a parent and makes the block
    // own them.
    layout->addLayout(pointRow(QStringLiteral("也可以在右侧点击'播放'或'添加'在线歌曲")));
    layout->addSpacing(5);
    layout->addLayout(pointRow(QStringLiteral("还可以将本地歌曲或文件夹“拖拽”进来。")));
    layout->addStretch();
}

QWidget *M_Music_Widget3::signInBlock()
{
    // Shown only on the favourites tab to a member not signed in: made the
    // first time it is wanted rather than with the page at start.
    if (!m_noLoginBlock) {
        // The member is set before appendBlankNoLoginBlock runs, because that method works on
        // m_noLoginBlock. The block starts hidden, so asking for it does not show it; showView
        // does.
        m_noLoginBlock = new QWidget(this);
        m_noLoginBlock->setObjectName(QStringLiteral("signInBlock"));
        m_noLoginBlock->hide();
        appendBlankNoLoginBlock();
    }
    return m_noLoginBlock;
}

// Needs m_noLoginBlock to exist and to have no layout yet; signInBlock sees to both by calling it
// just once, right after creating the block.
void M_Music_Widget3::appendBlankNoLoginBlock()
{
    m_noLoginBlock->setFixedSize(290, 320);
    // Placed at the very top, unlike the hint block, because showView hides the title bar in this
    // view.
    m_noLoginBlock->move(0, 0);
    auto *layout = new QVBoxLayout(m_noLoginBlock);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *heading = new QLabel(QStringLiteral("你还没有登录"));
    heading->setFixedSize(280, 25);
    heading->setStyleSheet(QStringLiteral("margin-left:5px;background-color:#090601;color:#a2a3a8;"));
    layout->addWidget(heading);

    layout->addSpacing(10);
    auto *pictureRow = new QVBoxLayout;
    pictureRow->setContentsMargins(70, 0, 0, 0);
    auto *picture = new QLabel;
    picture->setPixmap(QPixmap(QStringLiteral(":/sysButton/collect-nologin")));
    picture->setFixedSize(picture->sizeHint());
    pictureRow->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addLayout(pictureRow);

    // The row is returned without a trailing stretch so that the caller decides what follows the
    // text: two rows add only a stretch, while the register row puts its button directly after the
    // label.
    const auto textRow = [](int indent, const QString &text, const char *style) {
        auto *row = new QHBoxLayout;
        row->addSpacing(indent);
        auto *label = new QLabel(text);
        label->setStyleSheet(QLatin1String(style));
        row->addWidget(label);
        return row;
    };
    layout->addSpacing(10);
    QHBoxLayout *sync = textRow(70, QStringLiteral("音乐云同步"), "color:#e5951a");
    sync->addStretch();
    layout->addLayout(sync);
    layout->addSpacing(3);
    QHBoxLayout *hint = textRow(70, QStringLiteral("登录帐号就能开启音乐云同步"), "color:#a2a3a8");
    hint->addStretch();
    layout->addLayout(hint);

    layout->addSpacing(15);
    auto *loginRow = new QHBoxLayout;
    auto *login = new QPushButton(QStringLiteral("立即登录"));
    login->setFixedSize(100, 30);
    login->setCursor(Qt::PointingHandCursor);
    login->setStyleSheet(QStringLiteral("QPushButton{background:rgb(7, 66, 96);color:white;border:none;} "
                                        "QPushButton:hover{border:1px solid #116186;color:red}"));
    connect(login, &QPushButton::clicked, this, &M_Music_Widget3::login_button_Click);
    loginRow->addWidget(login);
    layout->addLayout(loginRow);

    layout->addSpacing(5);
    QHBoxLayout *registerRow = textRow(95, QStringLiteral("还没有帐号？"), "color:#a2a3a8");
    auto *registerButton = new QPushButton(QStringLiteral("注册"));
    registerButton->setFlat(true);
    registerButton->setFixedSize(30, 25);
    registerButton->setCursor(Qt::PointingHandCursor);
    // Transparent and unpadded, whatever the application's button style.
    registerButton->setStyleSheet(QStringLiteral("QPushButton{color:#e5951a;border:none;background:transparent;padding:0px;} "
                                                 "QPushButton:hover{color:red}"));
    connect(registerButton, &QPushButton::clicked, this, &M_Music_Widget3::register_button_Click);
    registerRow->addWidget(registerButton);
    registerRow->addStretch();
    layout->addLayout(registerRow);
    layout->addStretch();
}

// Lays out the parts by hand from the page's size. At 300 by 600 the title bar is 300 by 24, the
// list 300 by 570 from y 25, and the scroll bar 10 wide at x 290 and 546 high. The two blocks keep
// their fixed place and size.
void M_Music_Widget3::updatePositions()
{
    const int w = width();
    const int h = height();
    // A smaller page keeps the previous geometry. The limit also keeps h - 30 positive: at the
    // smallest height of 48 the list still gets 18.
    if (w < 251 || h < 48)
        return;
    m_titleBar->resize(w, 24);
    m_titleBar->move(0, 0);
    m_listWidget->resize(w, h - 30);
    m_listWidget->move(0, 25);
    // The integer division comes first and rounds the height down to a multiple of 26: 570 / 26 is
    // 21, and 21 * 26 gives 546. Reordering the factors would lose the rounding.
    m_slider->resize(10, (h - 30) / 26 * 26);
    m_slider->move(w - 10, 25);
}

void M_Music_Widget3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updatePositions();
}

// Paints a black veil at about 41% opacity (104 of 255), so what lies behind the page shows
// through. It begins at x 1 to leave the first column to the faint white edge line.
void M_Music_Widget3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(1, 0, width(), height()), QColor(0, 0, 0, 104));
    painter.fillRect(QRect(0, 0, 1, height()), QColor(255, 255, 255, 25));
}

// The empty body leaves the event accepted, so a press on the page's bare area ends here.
// QWidget's own handler would ignore it and let it go on to the parent; the same holds for move,
// release and key presses below.
void M_Music_Widget3::mousePressEvent(QMouseEvent *)
{
}

void M_Music_Widget3::mouseMoveEvent(QMouseEvent *)
{
}

void M_Music_Widget3::mouseReleaseEvent(QMouseEvent *)
{
}

void M_Music_Widget3::keyPressEvent(QKeyEvent *)
{
}

void M_Music_Widget3::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void M_Music_Widget3::updateSkin()
{
}

// Judges by m_shown and m_shownFolderId together, so a caller has to update both first. With a
// stale id, an empty range could get the hint, or an own list could refuse drops.
void M_Music_Widget3::showViewOfShownList()
{
    const int count = m_shown ? m_shown->count() : 0;
    // Only an own list takes drops; a range's tracks come from the plays.
    m_listWidget->setAcceptDrops(LocalListCommands::isOwnList(m_shownFolderId));
    // An own list without tracks offers its add buttons.
    showView(count == 0 && !isRange(m_shownFolderId) ? View::Hint : View::List);
}

// Sets the visibility of every part on each call, so any view can follow any other. The sign-in
// block is created only when its view is asked for; otherwise it is hidden if it exists.
void M_Music_Widget3::showView(View view)
{
    m_titleBar->setVisible(view != View::SignIn);
    m_listWidget->setVisible(view == View::List);
    m_slider->setVisible(view == View::List);
    m_blankBlock->setVisible(view == View::Hint);
    if (view == View::SignIn) {
        signInBlock()->show();
        m_noLoginBlock->raise();
    } else if (m_noLoginBlock) {
        m_noLoginBlock->hide();
    }
    if (view == View::Hint)
        m_blankBlock->raise();
    // Raised last because the list spans the full width of the page, and the scroll bar lies over
    // its rightmost 10 pixels.
    m_slider->raise();
}

// Takes over the model the manager selected, which may be null: the count line then says 0. The
// title is left alone, so whoever changes the list also has to set m_countTitle and write the line
// again.
void M_Music_Widget3::bindShownList(PlayListModel *selected, PlayListModel *)
{
    // Cuts every connection from the old model to this page, so a change in a list no longer shown
    // cannot rewrite the count line. m_shown is a QPointer and already null if that model was
    // deleted.
    if (m_shown)
        m_shown->disconnect(this);
    m_shown = selected;
    if (m_shown)
        connect(m_shown.data(), &PlayListModel::countChanged, this, &M_Music_Widget3::writeCountLine);
    // The view takes the model the manager shows, at once (its own
    // connection to the manager may come later or not at all).
    if (m_shown && m_listWidget->model() != m_shown)
        m_listWidget->setModel(m_shown);
    writeCountLine();
}

// Twelve tracks in a list named 默认列表 give "共 12 首歌曲 - 默认列表". The count is filled in before the
// title, so a list name that itself contains %1 is not taken for a placeholder.
void M_Music_Widget3::writeCountLine()
{
    const int count = m_shown ? m_shown->count() : 0;
    // The latest favourites, shown before any folder is chosen, have no
    // name: no separator is left hanging after the count.
    const QString line = m_countTitle.isEmpty() ? QStringLiteral("共 %0 首歌曲").arg(count)
                                                : QStringLiteral("共 %0 首歌曲 - %1").arg(count).arg(m_countTitle);
    m_titleBar->titleLabel()->setText(line);
}

// The view would otherwise paint while its model is being replaced. Lifting the block does not
// repaint by itself, so the caller has to ask for an update, as loadLocalFolderList does at its
// end.
void M_Music_Widget3::reloadShown()
{
    m_listWidget->paintBlocked = true;
    if (m_manager)
        m_manager->readPlayLists();
    // The view took the new model from the manager's signal already.
    if (m_manager && m_manager->selectedPlayList() && m_listWidget->model() != m_manager->selectedPlayList())
        m_listWidget->setModel(m_manager->selectedPlayList());
    m_listWidget->paintBlocked = false;
}

// Shows the list that g_CurrentFolderID names at the time of the call; the name serves only as
// title and is not checked against the id. The reload makes the manager's signal write the count
// line with the old title, so the line is written again once the new one is set.
void M_Music_Widget3::loadLocalFolderList(QString name)
{
    // A favourites request still on its way covers nothing here.
    if (m_lightBox)
        m_lightBox->hide();
    reloadShown();
    m_shownFolderId = GlobalVariables::g_CurrentFolderID;
    m_countTitle = name;
    showViewOfShownList();
    writeCountLine();
    m_listWidget->update();
}

// The id has to go to ShownView before the load, because loadLocalFolderList receives no id and
// takes the current one from the globals.
void M_Music_Widget3::showRecentRange(int folderId, const QString &title)
{
    ShownView::instance()->showList(folderId);
    loadLocalFolderList(title);
}

// A rename of a list that is not on screen changes nothing here. The page test matters because the
// same title line also serves the favourites.
void M_Music_Widget3::takeRename(int folderId, const QString &name)
{
    if (folderId == m_shownFolderId && GlobalVariables::g_CurrentPage == GlobalVariables::Page_Music) {
        m_countTitle = name;
        writeCountLine();
    }
}

// Without a column or a current entry the page stays as it is.
void M_Music_Widget3::showColumnCurrent()
{
    FolderManager *folders = FolderManager::instance();
    FolderItem *entry = folders && folders->selectedPlayList() ? folders->selectedPlayList()->currentItem() : nullptr;
    if (entry)
        loadLocalFolderList(entry->FolderName());
}

// Finds the column's entry by its id as text, since FolderID is a string: 5 is looked up as "5".
// The first match is selected and made current, and then the list is loaded by one of two roads.
bool M_Music_Widget3::showOwnList(int folderId)
{
    FolderManager *folders = FolderManager::instance();
    FoldersModel *column = folders ? folders->selectedPlayList() : nullptr;
    const QString id = QString::number(folderId);
    for (int row = 0; column && row < column->count(); ++row) {
        FolderItem *entry = column->item(row);
        if (entry->FolderID() != id)
            continue;
        column->clearSelectionAndCurrent();
        column->setSelected(row, true);
        column->setCurrent(entry);
        // With a listener, the column does the loading and calls back into loadLocalFolderList;
        // without one, the page does it itself. Doing both would read the list twice.
        if (isSignalConnected(QMetaMethod::fromSignal(&M_Music_Widget3::localListWanted))) {
            emit localListWanted();
        } else {
            ShownView::instance()->showPage(GlobalVariables::Page_Music);
            loadLocalFolderList(entry->FolderName());
        }
        // Compares what is really on screen after the emit, so true needs a listener that loads
        // the list directly, within the emit. A queued one would not have run yet.
        return m_shownFolderId == folderId;
    }
    return false;
}

void M_Music_Widget3::loadDefaultMusic()
{
    // The job reads only its copy of the address and stores through its
    // own connection.
    const QString url = GlobalVariables::dj_default_load;
    // The flag takes the result of the start, and handleLoadDefaultMusic clears it. The address is
    // copied on the GUI thread before the job exists, so the job does not read the global.
    m_fetchingDefault = startWatchedJob(m_jobs, this, [url] { parser_music().startParser(url); },
                                        [this] { handleLoadDefaultMusic(); });
}

// Both ids are compared because they can differ: m_shownFolderId is what the page shows,
// g_CurrentFolderID what a reload would read. If the member has opened list 3 meanwhile, neither
// is 1 and that list stays.
void M_Music_Widget3::handleLoadDefaultMusic()
{
    m_fetchingDefault = false;
    // The member may have gone to another list meanwhile: that one stays.
    if (GlobalVariables::g_CurrentPage != GlobalVariables::Page_Music || m_shownFolderId != kDefaultList
        || GlobalVariables::g_CurrentFolderID != kDefaultList)
        return;
    // The list keeps its title. The parameter is taken by value, so assigning it back to
    // m_countTitle inside works on a copy.
    loadLocalFolderList(m_countTitle);
}

// An id of -1 on the favourites tab never reaches the player, even when no cloud rows are shown.
// For other rows the id is not handed on: playShownList receives no argument.
void M_Music_Widget3::item_Clicked(int musicID)
{
    if (musicID == -1 && GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect) {
        // The placeholder row: the next page of the folder shown.
        if (cloudRowsShown())
            m_favourites->fetchNextPage();
        return;
    }
    if (m_controller)
        m_controller->playShownList();
}

// Tests isHidden and not isVisible: isHidden tells whether the block itself was hidden, while
// isVisible is also false whenever the page is behind another one, and the switch would then be
// missed.
void M_Music_Widget3::slot_ListCountChange()
{
    writeCountLine();
    // Also while another page is in front: tracks join the list on screen
    // there too (a download landing in it), and the page must show them
    // when it comes back. The favourites never show the hint.
    if (GlobalVariables::g_CurrentPage != GlobalVariables::Page_Collect && !m_blankBlock->isHidden())
        showView(View::List);
}

// --- tracks from web pages ---------------------------------------------------

void M_Music_Widget3::addMustToPlay(QString musicList, bool withFolder)
{
    // Differs from appendMustToList only in the last argument, which asks for the tracks to be
    // played as well.
    takePageTracks(musicList, withFolder, true);
}

void M_Music_Widget3::appendMustToList(QString musicList, bool withFolder)
{
    // No message of this road names a list: every object is a track.
    takePageTracks(musicList, withFolder, false);
}

// The page as the intake of a web page's tracks sees it.
class M_Music_Widget3::TrackIntake : public PageTrackImporter::ListPage
{
public:
    explicit TrackIntake(M_Music_Widget3 *page)
        : m_page(page)
    {
    }

    // These getters read the live state on every call and keep no copy, because showMusicPage and
    // showList can change the page and the list in the middle of an intake.
    bool onMusicPage() const override { return GlobalVariables::g_CurrentPage == GlobalVariables::Page_Music; }
    int currentList() const override { return GlobalVariables::g_CurrentFolderID; }
    int shownList() const override { return m_page->m_shownFolderId; }
    // May be null, and points to the model of this moment only: showing another list can replace
    // it, so it has to be asked for again after showList.
    PlayListModel *shownModel() const override { return m_page->m_shown.data(); }

    // Brings the page forward without loading a list. When nobody listens to the signal, ShownView
    // is told directly instead.
    void showMusicPage() override
    {
        if (m_page->isSignalConnected(QMetaMethod::fromSignal(&M_Music_Widget3::musicPageWanted)))
            emit m_page->musicPageWanted();
        else
            ShownView::instance()->showPage(GlobalVariables::Page_Music);
    }

    bool showList(int folderId) override { return m_page->showOwnList(folderId); }

    void playShown() override
    {
        if (m_page->m_controller)
            m_page->m_controller->playShownList();
    }

    void tell(const QString &text) override { toast(text); }

private:
    // Not owned. The page outlives the intake, which exists only for the length of one
    // takePageTracks call.
    M_Music_Widget3 *m_page;
};

// The intake lives on this call's stack, so its address is good only until takeTracks returns.
// Without a folder manager the importer gets a null column, and the database pointer is passed on
// as it is.
void M_Music_Widget3::takePageTracks(const QString &musicList, bool withFolder, bool play)
{
    FolderManager *folders = FolderManager::instance();
    TrackIntake intake(this);
    PageTrackImporter::takeTracks(musicList, withFolder, play, GlobalVariables::g_databaseManager,
                                  folders ? folders->selectedPlayList() : nullptr, &intake);
}

// --- local lists ---------------------------------------------------------------

void M_Music_Widget3::act_Local_Create(QString folderID, QString folderName, QString actionType)
{
    m_commands->applyListName(folderID, folderName, actionType);
}

void M_Music_Widget3::slot_Sort(int mode)
{
    m_commands->sort(mode);
}

// Goes through the title bar's own action, so files added from the hint and from the menu take the
// same road.
void M_Music_Widget3::bnt_addLocalMusicClicked()
{
    m_titleBar->act_addFile();
}

void M_Music_Widget3::bnt_addLocalFolderMusicClicked()
{
    m_titleBar->act_addDir();
}

void M_Music_Widget3::slot_Act_CreateLocalList()
{
    m_commands->createList();
}

void M_Music_Widget3::slot_Act_AddLocalCollect(QString folderId)
{
    m_commands->copyTracks(folderId);
}

void M_Music_Widget3::slot_Act_DeleteLocalList()
{
    m_commands->removeTracks();
}

void M_Music_Widget3::slot_Act_ClearLocalList()
{
    m_commands->clearList();
}

// The same track list also shows favourites, whose removal has its own signal and slot; the page
// test keeps a local delete from acting on them.
void M_Music_Widget3::slot_Delete_Clicked(int row)
{
    if (GlobalVariables::g_CurrentPage != GlobalVariables::Page_Music || !m_shown)
        return;
    m_commands->removeTrack(m_shown->item(row));
}

// A missing model or a row without an item does nothing. The UploadUrl value of the item is what
// gets revealed.
void M_Music_Widget3::slot_Folder_Clicked(int row)
{
    PlayListItem *item = m_shown ? m_shown->item(row) : nullptr;
    if (item)
        FileRevealer::reveal(item->value(PlayListItem::UploadUrl));
}

void M_Music_Widget3::slot_PC_Clicked(int)
{
}

// Leaves the drag unaccepted unless the hint is up, and Qt then delivers no drop here. With the
// list in view, the list widget takes drops itself, as showViewOfShownList has set it.
void M_Music_Widget3::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_blankBlock->isHidden())
        return;
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        ReferenceDrop::accept(event);
}

void M_Music_Widget3::dropEvent(QDropEvent *event)
{
    if (m_blankBlock->isHidden())
        return;
    // The hint shows only for an own list; that is where drops go.
    if (event->mimeData()->hasUrls() && m_shown && LocalListCommands::isOwnList(m_shownFolderId)
        && ReferenceDrop::accept(event)) {
        QGuiApplication::restoreOverrideCursor();
        const QList<QUrl> urls = event->mimeData()->urls();
        // The target is fixed for the whole drop, so all tracks go to the list they were dropped
        // on even if adding one makes the page bind another model. Should that list be deleted on
        // the way, the QPointer turns null and the loop stops.
        const QPointer<PlayListModel> shown = m_shown;
        for (const QUrl &url : urls) {
            if (!shown)
                break;
            if (url.scheme() == QLatin1String("file"))
                shown->add(QFileInfo(url.toLocalFile()).absoluteFilePath());
            else
                shown->add(url.toString());
        }
    }
    showView(View::List);
}

// --- sign-in -------------------------------------------------------------------

void M_Music_Widget3::login_button_Click()
{
    // Nothing happens until setDialogOwner has supplied an owner, nor after that owner is
    // destroyed, since m_dialogs is a QPointer.
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Signin, this);
}

void M_Music_Widget3::register_button_Click()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Register, this);
}

void M_Music_Widget3::Logined(QString userName)
{
    emit signal_logined(userName);
}

void M_Music_Widget3::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}

// The session must not be null and is not kept, only connected. Call it once per session: a second
// call with the same one would add a second pair of connections, and each sign-in or sign-out
// would be handled twice.
void M_Music_Widget3::setMemberSession(MemberSession *session)
{
    connect(session, &MemberSession::signInAnnounced, this, &M_Music_Widget3::handleLogined);
    connect(session, &MemberSession::signOutAnnounced, this, &M_Music_Widget3::handleLogout);
}
