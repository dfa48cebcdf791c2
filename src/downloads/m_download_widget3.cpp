#include "downloads/m_download_widget3.h"

#include "widgets/dialogowner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

#include "account/signindialog.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "dialogs/settingdialog.h"
#include "dialogs/musicinfo2_dialog.h"
#include "dialogs/widget.h"
#include "downloads/downloaddialog.h"
#include "downloads/downloadlistwidget.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/entity_music.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/filerevealer.h"
#include "widgets/globalwidgets.h"
#include "widgets/listwidget.h"
#include "widgets/msgbox.h"
#include "widgets/playlistslider.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/menutext.h"
#include "widgets/skin.h"
#include "widgets/dialogplacement.h"

namespace {

using GlobalVariables::toast;

constexpr int kPitch = DownloadListWidget::kRowPitch;

// The toast holds a few lines and ends a longer text in "…": a folder of
// long names is shortened in its middle, so that the words after it, which
// say what to do, still show. Its start and its deepest folders stay.
QString folderForNotice(const QString &folder)
{
    return shortenInMiddle(folder, 24, 56);
}

// Plain text on the strip: without "border" and "padding" the program's
// style sheet would frame the tabs as buttons, and its padding would leave
// no room for their texts.
const char *const kActiveTab = "color:#ffb400;font-weight:bold;background-color:transparent;border:none;padding:0px;";
const char *const kIdleTab = "color:#b0b9be;font-weight:normal;background-color:transparent;border:none;padding:0px;";

int boldTextWidth(QPushButton *button)
{
    // The style sheets' font (family, size) is the button's once polished.
    button->ensurePolished();
    QFont font = button->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(button->text()) + 2;
}

DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

// The slider beside a list: as high as the whole rows that fit.
int sliderHeight(int listHeight)
{
    return kPitch * (listHeight / kPitch);
}

// The empty-list hint's height on a page with room for it.
constexpr int kHintHeight = 225;
// The least room between its button and the bottom bar.
constexpr int kHintGap = 4;

QLabel *hintLine(const char *text)
{
    auto *line = new QLabel(QString::fromUtf8(text));
    line->setStyleSheet(QStringLiteral("color:#9b9c9c;"));
    return line;
}

} // namespace

M_Download_Widget3::M_Download_Widget3(QWidget *parent)
    : QWidget(parent), m_skin(Skin::instance()), m_downloadManager(DownloadManager::instance()),
      m_playListManager(PlayListManager::instance()), m_scheduler(new DownloadScheduler(this)),
      m_timer(new QTimer(this))
{
    m_downloadList = new DownloadListWidget(this);
    m_downloadSlider = new PlayListSlider(this);
    connect(m_downloadSlider, &PlayListSlider::sliderMoved, m_downloadList, &DownloadListWidget::scroll);
    connect(m_downloadList, &DownloadListWidget::positionChanged, m_downloadSlider, &PlayListSlider::setPos);
    connect(m_downloadList, &DownloadListWidget::signal_startStopDownload, this,
            &M_Download_Widget3::slot_startStopDownload);
    connect(m_downloadList, &DownloadListWidget::signal_deleteDownload, this, &M_Download_Widget3::slot_deleteDownload);

    // The queue as stored now (the manager's first load ran at start-up).
    if (m_downloadManager) {
        m_downloadManager->readPlayLists();
        m_downloadList->setModel(m_downloadManager->selectedPlayList());
    }

    m_finishedList = new ListWidget(this);
    // Its rows are the downloads table's; files dropped from outside belong
    // on a local list, and taken here would land in one unseen.
    m_finishedList->setAcceptDrops(false);
    m_finishedSlider = new PlayListSlider(this);
    m_finishedList->hide();
    m_finishedSlider->hide();
    connect(m_finishedList, &ListWidget::selectionChanged, this, [this] { emit signal_replay(); });
    connect(m_finishedList, &ListWidget::signal_ClickAuthor, this, &M_Download_Widget3::signal_ClickAuthor);
    connect(m_finishedList, &ListWidget::positionChanged, m_finishedSlider, &PlayListSlider::setPos);
    connect(m_finishedSlider, &PlayListSlider::sliderMoved, m_finishedList, &ListWidget::scroll);
    connect(m_finishedList, &ListWidget::signal_PC_Clicked, this, &M_Download_Widget3::slot_PC_Clicked);
    connect(m_finishedList, &ListWidget::signal_Folder_Clicked, this, &M_Download_Widget3::slot_Folder_Clicked);
    connect(m_finishedList, &ListWidget::signal_Delete_Clicked, this, &M_Download_Widget3::slot_Delete_Clicked);
    connect(m_finishedList, &ListWidget::signal_Act_OpenFolder, this, &M_Download_Widget3::slot_Act_OpenFolder);
    connect(m_finishedList, &ListWidget::signal_Act_MusicInfo, this, &M_Download_Widget3::slot_Act_MusicInfo);
    connect(m_finishedList, &ListWidget::signal_Act_CreateLocalList, this,
            &M_Download_Widget3::slot_Act_CreateLocalList);
    connect(m_finishedList, &ListWidget::signal_Act_AddLocalCollect, this,
            &M_Download_Widget3::slot_Act_AddLocalCollect);
    connect(m_finishedList, &ListWidget::signal_Act_DeleteLocalList, this,
            &M_Download_Widget3::slot_Act_DeleteLocalList);
    connect(m_finishedList, &ListWidget::signal_Act_DeleteMusicFile, this,
            &M_Download_Widget3::slot_Act_DeleteMusicFile);
    connect(m_finishedList, &ListWidget::signal_Act_RedownloadMusic, this,
            &M_Download_Widget3::slot_Act_RedownloadMusic);

    loadHeader();

    connect(m_scheduler, &DownloadScheduler::rowsChanged, this, &M_Download_Widget3::updateList);
    // Deletes and completions: counters and the hint follow, and a shown
    // finished list takes the download that just landed, so that its rows
    // agree with its counter.
    connect(m_scheduler, &DownloadScheduler::queueCountChanged, this, &M_Download_Widget3::loadDownloadList);
    // The list the download joined shows it at once when it is on screen.
    if (m_playListManager)
        connect(m_scheduler, &DownloadScheduler::landedInList, m_playListManager, &PlayListManager::takeStoredTracks);
    connect(m_scheduler, &DownloadScheduler::vipReminderDue, this, &M_Download_Widget3::showVipReminder);
    connect(m_scheduler, &DownloadScheduler::noSpace, this,
            [] { toast(QStringLiteral("磁盘空间不足，下载已停止，腾出空间后可继续。")); });
    connect(m_scheduler, &DownloadScheduler::cannotStore, this, [](PlayListItem *, const QString &folder) {
        toast(QStringLiteral("歌曲已下载完，但无法存入“%1”，请检查该文件夹是否可写、空间是否足够，再点开始重试。")
                  .arg(folderForNotice(folder)));
    });

    // Runs for the whole run, shown or not.
    connect(m_timer, &QTimer::timeout, this, &M_Download_Widget3::updateTaskInfo);
    m_timer->start(1000);

    updateCounts();
    updatePositions();
}

M_Download_Widget3::~M_Download_Widget3() = default;

Widget *M_Download_Widget3::newsPopup() const
{
    if (!m_newsPopup)
        m_newsPopup = std::make_unique<Widget>();
    return m_newsPopup.get();
}

DownloadDialog *M_Download_Widget3::downloadDialog() const
{
    return m_dialogs ? m_dialogs->last<DownloadDialog>(DialogOwner::Download) : nullptr;
}

SigninDialog *M_Download_Widget3::signinDialog() const
{
    return m_dialogs ? m_dialogs->last<SigninDialog>(DialogOwner::Signin) : nullptr;
}

AddfolderDialog *M_Download_Widget3::listNameDialog() const
{
    return m_listNameDialog;
}

Musicinfo2_Dialog *M_Download_Widget3::musicInfoDialog() const
{
    return m_musicInfoDialog;
}

SettingDialog *M_Download_Widget3::settingDialog() const
{
    return m_dialogs ? m_dialogs->last<SettingDialog>(DialogOwner::Setting) : nullptr;
}

// --- building --------------------------------------------------------------

void M_Download_Widget3::loadHeader()
{
    m_tabStrip = new QWidget(this);
    m_tabStrip->setGeometry(1, 0, 270, 25);
    m_tabStrip->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 40%);"));
    m_queueTab = new QPushButton(QStringLiteral("下载中"));
    m_finishedTab = new QPushButton(QStringLiteral("下载完成"));
    m_queueCount = new QLabel;
    m_finishedCount = new QLabel;
    for (QPushButton *button : {m_queueTab, m_finishedTab}) {
        button->setObjectName(QStringLiteral("downloadButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
    }
    // Both tabs start in their colours: the idle one has a colour of its own
    // from the start, not the default text colour, black on the dark strip.
    styleTabs(true);
    // Each tab as wide as its text in bold (the active face), so neither is
    // cut at the default font and neither jumps when it becomes active.
    const int queueWidth = qMax(37, boldTextWidth(m_queueTab));
    const int finishedWidth = qMax(50, boldTextWidth(m_finishedTab));
    m_queueTab->setFixedSize(queueWidth, 20);
    m_finishedTab->setFixedSize(finishedWidth, 20);
    for (QLabel *label : {m_queueCount, m_finishedCount}) {
        label->setFixedSize(50, 20);
        label->setStyleSheet(QStringLiteral("color:#b0b4c0;background-color:transparent;"));
    }
    m_queueCount->setObjectName(QStringLiteral("queueCount"));
    m_finishedCount->setObjectName(QStringLiteral("finishedCount"));
    connect(m_queueTab, &QPushButton::clicked, this, &M_Download_Widget3::bntDownloadBlock_Click);
    connect(m_finishedTab, &QPushButton::clicked, this, &M_Download_Widget3::bntDownloadedBlock_Click);

    auto *strip = new QHBoxLayout(m_tabStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    // The strip's 45 and 40 px leads give way, in their proportion, to
    // tabs wider than the strip was drawn for.
    const int counters = 2 * 50 + 2 * 2;
    const int room = qMax(0, qMin(45 + 40, m_tabStrip->width() - queueWidth - finishedWidth - counters));
    const int queueLead = room * 45 / (45 + 40);
    auto *left = new QHBoxLayout;
    left->addSpacing(queueLead);
    left->addWidget(m_queueTab);
    left->addSpacing(2);
    left->addWidget(m_queueCount);
    left->addStretch();
    auto *right = new QHBoxLayout;
    right->addSpacing(room - queueLead);
    right->addWidget(m_finishedTab);
    right->addSpacing(2);
    right->addWidget(m_finishedCount);
    right->addStretch();
    strip->addLayout(left);
    strip->addLayout(right);
    strip->addStretch();

    m_toolbar = new QWidget(this);
    m_toolbar->setGeometry(1, 25, 270, 25);
    m_toolbar->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 40%);"));
    m_stopAll = new PushButton;
    m_deleteAll = new PushButton;
    m_setting = new PushButton;
    m_stopAll->setPicName(QStringLiteral(":/download/downloadstop"));
    m_deleteAll->setPicName(QStringLiteral(":/download/downloaddelete"));
    m_setting->setPicName(QStringLiteral(":/download/downloadsetting"));
    m_stopAll->setToolTip(QStringLiteral("全部暂停"));
    m_deleteAll->setToolTip(QStringLiteral("全部删除"));
    m_setting->setToolTip(QStringLiteral("下载设置"));
    connect(m_stopAll, &PushButton::clicked, this, &M_Download_Widget3::bntStopAll_Click);
    connect(m_deleteAll, &PushButton::clicked, this, &M_Download_Widget3::bntDeleteAll_Click);
    connect(m_setting, &PushButton::clicked, this, &M_Download_Widget3::bntSetting_Click);
    auto *tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    tools->addSpacing(5);
    tools->addWidget(m_stopAll);
    tools->addWidget(m_deleteAll);
    tools->addWidget(m_setting);
    tools->addStretch();

    m_bottomBar = new QWidget(this);
    m_bottomBar->resize(270, 25);
    m_bottomBar->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 20%);"));
    m_records = new QPushButton(QStringLiteral("同步网络下载记录"));
    m_help = new QPushButton(QStringLiteral("下载出错帮助?"));
    m_records->setStyleSheet(QStringLiteral("color:grey;;background-color:transparent;"));
    m_help->setStyleSheet(QStringLiteral("color:grey;background-color:transparent;"));
    for (QPushButton *button : {m_records, m_help}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
    }
    connect(m_records, &QPushButton::clicked, this, &M_Download_Widget3::bntDownloadedRecords_Click);
    connect(m_help, &QPushButton::clicked, this, &M_Download_Widget3::bntDownloadHelp_Click);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addSpacing(5);
    bottom->addWidget(m_records);
    bottom->addSpacing(5);
    bottom->addWidget(m_help);
    bottom->addStretch();

    m_hint = new QWidget(this);
    m_hint->setGeometry(0, 70, 270, kHintHeight);
    // Shown or hidden before it has parts: showing a widget lays it out at
    // once, even on a page that is not shown.
    const DownloadModel *queue = m_downloadList->model();
    m_hint->setVisible(!queue || queue->count() == 0);
    auto *hint = new QVBoxLayout(m_hint);
    hint->setContentsMargins(20, 0, 20, 0);
    auto *cry = new QLabel;
    cry->setFixedSize(50, 50);
    cry->setPixmap(QPixmap(QStringLiteral(":/dialogui/cry")).scaled(50, 50, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
    hint->addWidget(cry, 0, Qt::AlignHCenter);
    hint->addSpacing(-10);
    hint->addWidget(hintLine("可以到同步下载里将下载过的歌曲批量"));
    hint->addSpacing(-35);
    hint->addWidget(hintLine("下载回来哦！"));
    hint->addSpacing(-30);
    hint->addWidget(hintLine("一个月内电脑、手机下载过的曲子重新"));
    hint->addSpacing(-35);
    hint->addWidget(hintLine("下载都不再扣币。"));
    hint->addSpacing(-30);
    m_hintButton = new QPushButton(QStringLiteral("同步下载"));
    m_hintButton->setObjectName(QStringLiteral("PopButton"));
    m_hintButton->setFixedSize(80, 30);
    m_hintButton->setCursor(Qt::PointingHandCursor);
    connect(m_hintButton, &QPushButton::clicked, this, &M_Download_Widget3::bntDownloadedRecords_Click);
    hint->addWidget(m_hintButton, 0, Qt::AlignHCenter);
}

void M_Download_Widget3::updatePositions()
{
    const int w = width();
    const int h = height();
    if (w < 251 || h < 48)
        return;
    m_downloadList->setGeometry(0, 51, w, h - 70);
    m_downloadSlider->setGeometry(w - 10, 51, 10, sliderHeight(m_downloadList->height()));
    m_finishedList->setGeometry(0, 26, w, h - 60);
    m_finishedSlider->setGeometry(w - 10, 26, 10, sliderHeight(m_finishedList->height()));
    m_bottomBar->move(0, h - 25);
    // On a low page (the smallest window) the empty-list hint ends a little
    // above the bottom bar instead of under it: its lines draw closer.
    if (m_hint)
        m_hint->resize(m_hint->width(), qBound(0, h - 25 - kHintGap - m_hint->y(), kHintHeight));
}

void M_Download_Widget3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updatePositions();
}

void M_Download_Widget3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(QPoint(1, 0), QPoint(width(), height() - 1)), QColor(0, 0, 0, 104));
    painter.fillRect(QRect(0, 0, 1, height()), QColor(255, 255, 255, 25));
}

// --- tabs, counters and the hint ---------------------------------------------

PlayListModel *M_Download_Widget3::finishedModel() const
{
    return m_finishedList->model();
}

void M_Download_Widget3::applyHint()
{
    if (m_finishedList->isVisibleTo(this)) {
        const PlayListModel *finished = finishedModel();
        m_hint->setVisible(!finished || finished->count() == 0);
        return;
    }
    const DownloadModel *queue = m_downloadList->model();
    m_hint->setVisible(!queue || queue->count() == 0);
}

void M_Download_Widget3::updateCounts()
{
    const DownloadModel *queue = m_downloadList->model();
    m_queueCount->setText(QStringLiteral("(%1)").arg(queue ? queue->count() : 0));
    m_finishedCount->setText(QStringLiteral("(%1)").arg(store() ? store()->getMusicDownloadedCount() : 0));
}

void M_Download_Widget3::styleTabs(bool queueActive)
{
    m_queueTab->setStyleSheet(QLatin1String(queueActive ? kActiveTab : kIdleTab));
    m_finishedTab->setStyleSheet(QLatin1String(queueActive ? kIdleTab : kActiveTab));
}

void M_Download_Widget3::bntDownloadBlock_Click()
{
    m_downloadList->show();
    m_downloadSlider->show();
    m_toolbar->show();
    m_finishedList->hide();
    m_finishedSlider->hide();
    styleTabs(true);
    applyHint();
}

void M_Download_Widget3::bntDownloadedBlock_Click()
{
    m_downloadList->hide();
    m_downloadSlider->hide();
    m_toolbar->hide();
    if (m_playListManager) {
        m_playListManager->readDownloadedPlayLists();
        m_finishedList->setModel(m_playListManager->selectedPlayList(), nullptr);
    }
    m_finishedList->show();
    m_finishedSlider->show();
    styleTabs(false);
    applyHint();
}

void M_Download_Widget3::loadDownloadList()
{
    if (m_finishedList->isVisibleTo(this) && m_playListManager) {
        m_playListManager->readDownloadedPlayLists();
        m_finishedList->setModel(m_playListManager->selectedPlayList(), nullptr);
    }
    applyHint();
    updateCounts();
}

void M_Download_Widget3::updateList()
{
    m_downloadList->updateList();
}

void M_Download_Widget3::addMustToPlay(QString)
{
}

// --- the scheduler -----------------------------------------------------------

void M_Download_Widget3::updateTaskInfo()
{
    m_scheduler->updateTaskInfo();
}

void M_Download_Widget3::slot_startStopDownload(int row)
{
    m_scheduler->slot_startStopDownload(row);
}

void M_Download_Widget3::slot_deleteDownload(int row)
{
    m_scheduler->slot_deleteDownload(row);
}

void M_Download_Widget3::bntStopAll_Click()
{
    m_scheduler->stopAll();
}

void M_Download_Widget3::bntDeleteAll_Click()
{
    MsgBox *box = GlobalVariables::msg_box;
    if (!box)
        return;
    box->setInfo(QStringLiteral("问题"), QStringLiteral("你真的要删除所有下载?"), QPixmap(QStringLiteral(":/sysButton/attention")),
                 false);
    // The question runs its own event loop: the page may be gone after it.
    const QPointer<M_Download_Widget3> self(this);
    const int answer = box->exec();
    if (!self)
        return;
    if (answer == 1)
        m_scheduler->deleteAll();
    updateCounts();
    applyHint();
}

void M_Download_Widget3::slot_progressChanged(PlayListItem *item, qint64 total, qint64 received, qint64 transferred,
                                              qint64 elapsedMs)
{
    m_scheduler->slot_progressChanged(item, total, received, transferred, elapsedMs);
}

void M_Download_Widget3::slot_taskFinished(PlayListItem *item, bool error)
{
    m_scheduler->slot_taskFinished(item, error);
}

void M_Download_Widget3::slot_taskStoped(PlayListItem *item)
{
    m_scheduler->slot_taskStoped(item);
}

void M_Download_Widget3::showVipReminder()
{
    if (!m_vipMark)
        return;
    auto *movie = new QMovie(QStringLiteral(":/dialogui/vip_no"), QByteArray(), m_vipMark);
    m_vipMark->setMovie(movie);
    movie->start();
}

// --- dialogs ------------------------------------------------------------------
//
// The shared dialogs come from the window's dialog owner. The page's own
// dialogs replace the one opened before, are kept in a guarded member and
// end the opener with their exec(): nothing of the page, the dialog or a
// row is read after that loop, where any of them may go.

void M_Download_Widget3::bntSetting_Click()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Setting, this);
}

void M_Download_Widget3::bntDownloadedRecords_Click()
{
    emit signal_loadDownloadRecords();
}

void M_Download_Widget3::bntDownloadHelp_Click()
{
    QDesktopServices::openUrl(QUrl(GlobalVariables::serviceBase(QStringLiteral("help")) + QStringLiteral("/help2014/8.htm")));
}

// --- the finished list -------------------------------------------------------------

QString M_Download_Widget3::playingPath() const
{
    const PlayListModel *playing = m_playListManager ? m_playListManager->currentPlayList() : nullptr;
    const PlayListItem *current = playing ? playing->currentItem() : nullptr;
    return current ? current->value(PlayListItem::UploadUrl) : QString();
}

void M_Download_Widget3::reveal(const PlayListItem *item)
{
    if (!item)
        return;
    // A missing file asks the file manager for nothing; the path goes as
    // one argument, never through a shell.
    FileRevealer::reveal(item->value(PlayListItem::UploadUrl));
}

void M_Download_Widget3::slot_PC_Clicked(int)
{
}

void M_Download_Widget3::slot_Folder_Clicked(int row)
{
    const PlayListModel *finished = finishedModel();
    reveal(finished ? finished->item(row) : nullptr);
}

void M_Download_Widget3::slot_Act_OpenFolder()
{
    const PlayListModel *finished = finishedModel();
    if (!finished)
        return;
    const QList<PlayListItem *> selected = finished->selectedItems();
    if (!selected.isEmpty())
        reveal(selected.first());
}

void M_Download_Widget3::slot_Delete_Clicked(int row)
{
    PlayListModel *finished = finishedModel();
    PlayListItem *item = finished ? finished->item(row) : nullptr;
    if (!item)
        return;
    const QString path = item->value(PlayListItem::UploadUrl);
    const QString playing = playingPath();
    if (!playing.isEmpty() && playing == path) {
        toast(QStringLiteral("音乐正在播放，不能删除."));
        return;
    }
    if (store())
        store()->deleteMusicDownloaded(path);
    finished->removeItem(item);
    m_finishedList->updateList();
    updateCounts();
    applyHint();
}

void M_Download_Widget3::slot_Act_DeleteLocalList()
{
    deleteSelectedFinished(false);
}

void M_Download_Widget3::slot_Act_DeleteMusicFile()
{
    deleteSelectedFinished(true);
}

void M_Download_Widget3::deleteSelectedFinished(bool withFiles)
{
    PlayListModel *finished = finishedModel();
    if (!finished)
        return;
    const QList<PlayListItem *> selected = finished->selectedItems();
    if (selected.isEmpty())
        return;
    const QString playing = playingPath();
    for (PlayListItem *item : selected) {
        const QString path = item->value(PlayListItem::UploadUrl);
        if (!playing.isEmpty() && path == playing)
            continue;
        if (!withFiles) {
            if (store())
                store()->deleteMusicDownloaded(path);
        } else {
            if (store())
                store()->deleteMusicDownloadedAll(path, item->value(PlayListItem::MusicKey));
            // The row's path comes from the store: only a regular file goes,
            // never a folder it might name.
            const QFileInfo file(path);
            if (!path.isEmpty() && file.isFile())
                QFile::remove(path);
        }
        finished->removeItem(item);
    }
    m_finishedList->updateList();
    // The tab's counter and the hint follow the rows, as after the row's
    // own delete button: a counter left at the old number tells of
    // downloads that are gone.
    updateCounts();
    applyHint();
    toast(QStringLiteral("音乐成功从列表中移除."));
}

void M_Download_Widget3::slot_Act_MusicInfo()
{
    // The one shown before goes, whether or not a new one comes.
    DialogOwner::replace<Musicinfo2_Dialog>(m_musicInfoDialog, nullptr);
    const PlayListModel *finished = finishedModel();
    if (!finished)
        return;
    const QList<PlayListItem *> selected = finished->selectedItems();
    if (selected.isEmpty())
        return;
    // The dialog copies what it shows; the record goes when this returns.
    const std::unique_ptr<Entity_Music> music(finished->itemMusic(finished->indexOf(selected.first())));
    if (!music)
        return;
    auto *dialog = DialogOwner::renew(m_musicInfoDialog, music.get(), this);
    centreOnDesktop(dialog);
    dialog->open();
}

void M_Download_Widget3::slot_Act_CreateLocalList()
{
    auto *dialog = DialogOwner::renew(m_listNameDialog, this);
    connect(dialog, &AddfolderDialog::bntOKclicked, this, &M_Download_Widget3::act_Local_Create);
    centreOnDesktop(dialog);
    dialog->open();
}

void M_Download_Widget3::act_Local_Create(QString folderID, QString folderName, QString actionType)
{
    if (m_listNameDialog)
        m_listNameDialog->disconnect(this);
    FoldersModel *folders = FolderManager::instance() ? FolderManager::instance()->selectedPlayList() : nullptr;
    if (!store())
        return;
    if (actionType == QLatin1String("add")) {
        Entity_Folder record;
        record.folder_name = folderName;
        record.music_count = 0;
        const int id = store()->insertFolder(&record);
        if (id <= 0 || !folders)
            return;
        auto *entry = new FolderItem;
        entry->m_metaData.insert(0, QString::number(id));
        entry->m_metaData.insert(1, folderName);
        entry->m_metaData.insert(2, QStringLiteral("0"));
        folders->add(entry);
        // The new list stands before the last entry, which stays last.
        folders->moveItems_noselection(folders->count() - 2, folders->count() - 1);
        return;
    }
    store()->updateFolder(folderID.toInt(), folderName, 0);
    if (folders && folders->currentItem()) {
        folders->currentItem()->m_metaData.insert(1, folderName);
        folders->nameChanged();
    }
}

void M_Download_Widget3::slot_Act_AddLocalCollect(QString folderId)
{
    const PlayListModel *finished = finishedModel();
    if (!finished || !store())
        return;
    bool ok = false;
    const int folder = folderId.toInt(&ok);
    if (!ok)
        return;
    std::vector<std::unique_ptr<PlayListItem>> copies;
    for (const PlayListItem *item : finished->selectedItems()) {
        if (store()->checkIsExistFolderMusic(folder, item->value(PlayListItem::UploadUrl)))
            continue;
        auto copy = std::make_unique<PlayListItem>();
        for (int key = 0; key <= 30; ++key) {
            if ((key >= 1 && key <= 9) || key == PlayListItem::Album || key == PlayListItem::SortKey)
                continue;
            copy->setValue(key, item->value(key));
        }
        copy->setValue(PlayListItem::Album, QString());
        copy->setValue(PlayListItem::SortKey, QString());
        copies.push_back(std::move(copy));
    }
    if (!copies.empty()) {
        QList<PlayListItem *> list;
        for (const auto &copy : copies)
            list << copy.get();
        store()->insertFolderMusicList(list, folder);
    }
    toast(QStringLiteral("音乐成功拷贝."));
}

void M_Download_Widget3::slot_Act_RedownloadMusic()
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (user && !user->HYname.isEmpty()) {
        const PlayListModel *finished = finishedModel();
        if (!finished)
            return;
        const QList<PlayListItem *> selected = finished->selectedItems();
        if (selected.isEmpty())
            return;
        Entity_Music *music = finished->itemMusic(finished->indexOf(selected.first()));
        if (!music)
            return;
        std::unique_ptr<Entity_Music> record(music);
        // The member is on this page already: the dialog's switch to the
        // downloads tab is not passed on from here.
        if (m_dialogs)
            m_dialogs->open<DownloadDialog>(DialogOwner::Download, this, {}, [this, &record](DownloadDialog *dialog) {
                disconnect(dialog, &DownloadDialog::signal_ChangeToDownloadTab, m_dialogs, nullptr);
                dialog->reloadCenter(record.release());
            });
        return;
    }
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Signin, this);
}

void M_Download_Widget3::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}
