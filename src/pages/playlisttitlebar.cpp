/*
 * Paints a title strip with a label and a menu button, and builds the button's menu afresh at each
 * click. The current page and folder id in GlobalVariables choose between the favourites, the
 * recent plays and the ordinary list menu. A choice leaves either as a signal or as a call on
 * LocalListCommands, which may be null. setCollectFolder must have recorded the folder before the
 * favourites menu opens, because that decides which entries are enabled.
 */
#include "pages/playlisttitlebar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopedPointer>

#include "database/entity_folder.h"
#include "pages/locallistcommands.h"
#include "utility/globalvariables.h"
#include "widgets/pushbutton.h"
#include "widgets/menutext.h"

PlayListTitleBar::PlayListTitleBar(LocalListCommands *commands, QWidget *parent)
    : PixmapWidget(parent)
    , m_titleLabel(new QLabel(this))
    , m_menuButton(new PushButton(this))
    , m_commands(commands)
{
    m_titleLabel->setObjectName(QStringLiteral("lblFolderTitle"));
    m_titleLabel->setStyleSheet(QStringLiteral("color:#888888;"));
    // The line carries list and folder names as the member typed them: a
    // name like "<b>x</b>" is text, not markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setText(QStringLiteral("共123首歌曲"));
    // The label spans x 10 to 210 and so ends before the button at 245. The width does not follow
    // the text, so a longer title is cut off.
    m_titleLabel->setFixedWidth(200);
    m_titleLabel->move(10, 6);

    m_menuButton->setPicName(QStringLiteral(":/sysButton/header_menu"));
    m_menuButton->move(245, 5);
    connect(m_menuButton, &PushButton::clicked, this, &PlayListTitleBar::createMenu);
}

PlayListTitleBar::~PlayListTitleBar() = default;

void PlayListTitleBar::createMenu()
{
    const int page = GlobalVariables::g_CurrentPage;
    const int folderId = GlobalVariables::g_CurrentFolderID;
    if (page != GlobalVariables::Page_Music && page != GlobalVariables::Page_Collect)
        return;
    QScopedPointer<QMenu> menu(new QMenu(this));
    // The page is tested before the folder id, so a favourites page gets its own menu whatever the
    // id is. On the music page ids -6 to -1 lead to the recent plays; -1 is among them although
    // rangeTitle has no text for it.
    if (page == GlobalVariables::Page_Collect)
        fillCollectMenu(menu.data());
    else if (folderId >= -6 && folderId <= -1)
        fillRecentMenu(menu.data());
    else if (m_commands)
        m_commands->fillListMenu(menu.data());
    const QPointer<PlayListTitleBar> alive(this);
    menu->exec(m_menuButton->mapToGlobal(QPoint(0, 25)));
    if (alive)
        update();
}

// Turns ids -2 to -6 into table indexes 0 to 4: for -4, 4 - 2 gives 2, "本周播放". Other ids give an
// empty string. The bounds check has to change together with the table, or the index runs past its
// end.
QString PlayListTitleBar::rangeTitle(int folderId)
{
    static const char *const titles[] = {"今天播放", "昨天播放", "本周播放", "本月播放", "更长时间播放"};
    if (folderId > -2 || folderId < -6)
        return QString();
    return QString::fromUtf8(titles[-folderId - 2]);
}

void PlayListTitleBar::fillRecentMenu(QMenu *menu)
{
    // The id here only picks the entry's text; the slot emits an id of its own. Both must name the
    // same range, or the member gets another range than the one clicked.
    const struct
    {
        int folderId;
        void (PlayListTitleBar::*slot)();
    } ranges[] = {
        {-2, &PlayListTitleBar::act_RecentTodayList},
        {-3, &PlayListTitleBar::act_RecentYesterdayList},
        {-4, &PlayListTitleBar::act_RecentThisWeekList},
        {-5, &PlayListTitleBar::act_RecentThisMonthList},
        {-6, &PlayListTitleBar::act_RecentLongTimeList},
    };
    for (const auto &range : ranges)
        connect(menu->addAction(rangeTitle(range.folderId)), &QAction::triggered, this, range.slot);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("清空最近播放")), &QAction::triggered, this,
            &PlayListTitleBar::act_RecentClearList);
}

void PlayListTitleBar::fillCollectMenu(QMenu *menu)
{
    connect(menu->addAction(QStringLiteral("新建歌单")), &QAction::triggered, this, &PlayListTitleBar::act_Collect_Create);
    // The latest favourites (-1) and "默认歌单" (-2) are no folder of the
    // member's own: neither renamed nor deleted; the latest is not emptied.
    const bool ownFolder = m_folderId != -1 && m_folderId != -2;
    // The enabled states follow m_folderId as setCollectFolder left it, not the global folder id
    // that createMenu reads. For -2, renaming and deleting are grey while emptying stays possible.
    QAction *rename = menu->addAction(QStringLiteral("重命名歌单"));
    rename->setEnabled(ownFolder);
    connect(rename, &QAction::triggered, this, &PlayListTitleBar::act_Collect_Rename);
    QAction *remove = menu->addAction(QStringLiteral("删除歌单"));
    remove->setEnabled(ownFolder);
    connect(remove, &QAction::triggered, this, &PlayListTitleBar::collectDeleteWanted);
    QAction *clear = menu->addAction(QStringLiteral("清空歌单"));
    clear->setEnabled(m_folderId != -1);
    connect(clear, &QAction::triggered, this, &PlayListTitleBar::collectClearWanted);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("最新收藏")), &QAction::triggered, this,
            &PlayListTitleBar::collectLatestWanted);
    menu->addSeparator();
    // Ids and names are copied: the list may be replaced while the menu runs.
    if (const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList) {
        // Without a folder list the menu simply ends after the fixed entries.
        for (const Entity_Folder *folder : *folders) {
            const qint64 id = folder->id;
            connect(menu->addAction(menuText(folder->folder_name)), &QAction::triggered, this, [this, id] { emit collectFolderWanted(id); });
        }
    }
}

// The default folder is recognised by its name, whatever id comes with it: (57, "默认歌单") is kept as
// -2, while (57, "Jazz") keeps 57. fillCollectMenu relies on this to protect it.
void PlayListTitleBar::setCollectFolder(qint64 folderId, const QString &name)
{
    m_folderName = name;
    m_folderId = name == QStringLiteral("默认歌单") ? -2 : folderId;
}

void PlayListTitleBar::act_Collect_Create()
{
    emit collectCreateWanted();
}

void PlayListTitleBar::act_Collect_Rename()
{
    emit collectRenameWanted();
}

// This slot and the five after it hand the work to the command object and do nothing when there is
// none.
void PlayListTitleBar::act_createlist()
{
    if (m_commands)
        m_commands->createList();
}

void PlayListTitleBar::act_addFile()
{
    if (m_commands)
        m_commands->addFiles();
}

void PlayListTitleBar::act_addDir()
{
    if (m_commands)
        m_commands->addFolder();
}

void PlayListTitleBar::action_Rename_Clicked()
{
    if (m_commands)
        m_commands->renameList();
}

void PlayListTitleBar::action_ClearList_Clicked()
{
    if (m_commands)
        m_commands->clearList();
}

void PlayListTitleBar::action_DeleteList_Clicked()
{
    if (m_commands)
        m_commands->deleteList();
}

// The range slots send the title along with the id, so a receiver can show it without knowing the
// table.
void PlayListTitleBar::act_RecentTodayList()
{
    emit recentRangeWanted(-2, rangeTitle(-2));
}

void PlayListTitleBar::act_RecentYesterdayList()
{
    emit recentRangeWanted(-3, rangeTitle(-3));
}

void PlayListTitleBar::act_RecentThisWeekList()
{
    emit recentRangeWanted(-4, rangeTitle(-4));
}

void PlayListTitleBar::act_RecentThisMonthList()
{
    emit recentRangeWanted(-5, rangeTitle(-5));
}

void PlayListTitleBar::act_RecentLongTimeList()
{
    emit recentRangeWanted(-6, rangeTitle(-6));
}

// Makes the same call as action_ClearList_Clicked and passes no range, so what gets emptied is
// settled by the command object.
void PlayListTitleBar::act_RecentClearList()
{
    // The range shown, after the member said yes.
    if (m_commands)
        m_commands->clearList();
}

void PlayListTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // The dark fill starts at x 1 and leaves column 0 to the light line. Both colours are
    // translucent, so overlapping them would blend the line with the dark.
    painter.fillRect(QRect(1, 0, width() - 1, height()), QColor(0, 0, 0, 130));
    painter.fillRect(QRect(0, 0, 1, height()), QColor(255, 255, 255, 25));
}

// Qt delivers mouse events already accepted, and QWidget's own handler would ignore them and so
// pass them to the parent. The empty bodies here and below keep presses, releases, double clicks
// and moves on the strip from reaching it.
void PlayListTitleBar::mousePressEvent(QMouseEvent *)
{
}

void PlayListTitleBar::mouseReleaseEvent(QMouseEvent *)
{
}

// Needs its own override: QWidget's default would call mousePressEvent.
void PlayListTitleBar::mouseDoubleClickEvent(QMouseEvent *)
{
}

void PlayListTitleBar::mouseMoveEvent(QMouseEvent *)
{
}
