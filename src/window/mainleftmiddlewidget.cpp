/*
 * Puts a narrow column, with the folder list and four tab buttons, beside a stack of four pages. A
 * tab click goes through chooseTab(), which clears the folder selection, switches the stack,
 * restyles the buttons and tells ShownView which main page belongs to it. A folder click takes the
 * other way, through showLocalListState(), which shows the music page with no tab highlighted.
 * Three of the pages are made late, so the playback controller and dialog owner are stored here
 * and handed over either by a setter or when the page is made.
 */
#include "window/mainleftmiddlewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariant>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "player/foldermanager.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "utility/globalvariables.h"
#include "utility/shownview.h"
#include "utility/startupclock.h"
#include "widgets/dialogowner.h"
#include "widgets/folderlistview.h"
#include "widgets/lazypage.h"
#include "widgets/playlistslider.h"
#include "downloads/m_download_widget3.h"
#include "pages/m_music_widget3.h"
#include "pages/m_radio_widget3.h"
#include "transfer/m_transfer_widget.h"

namespace {
QString normalStyle(const char *picture)
{
    return QStringLiteral("background-image:url(%0); background-repeat:no-repeat;").arg(QLatin1String(picture));
}

// The highlighted picture is found by name: ":/main/m_radio" becomes ":/main/m_radio_selected", so
// each tab picture needs a second resource with that ending.
QString selectedStyle(const char *picture)
{
    return QStringLiteral("background-image:url(%0_selected); background-repeat:no-repeat;color:#ffb400;")
        .arg(QLatin1String(picture));
}

// The mark is set by chooseTab() and not taken off again in this code, so it means chosen at some
// time, not chosen now. A button without the property yields an empty string and counts as not
// chosen.
bool wasChosen(const QPushButton *button)
{
    return button->property("selected").toString() == QLatin1String("yes");
}
} // namespace

MainLeftMiddleWidget::MainLeftMiddleWidget(QWidget *parent)
    : QWidget(parent)
{
    // The pages are made in the stack: a page moved into it later would be
    // polished a second time, whole.
    m_stack = new QStackedWidget(this);
    m_musicPage = new M_Music_Widget3(PlayListManager::instance(), m_stack);
    connect(m_musicPage, &M_Music_Widget3::localListWanted, this, &MainLeftMiddleWidget::bnt_GridItemList_Clicked);
    // The 1 is the value changeTab() reacts to, not a place in the stack, where 1 is the radio
    // page.
    connect(m_musicPage, &M_Music_Widget3::musicPageWanted, this, [this] { changeTab(1); });
    StartupClock::mark("pages: my music made");
    // The radio and downloads pages are not in the first frame: the window
    // has them made as soon as that frame is up (makeWorkingPages()).
    m_radioPage = new LazyPage(
        [this](QWidget *host) {
            auto *page = new M_Radio_Widget3(host);
            // Read when the page is made, not when this function is set up, so a controller stored
            // in the meantime still reaches the page. If none is set yet, setPlaybackController()
            // passes it on later.
            if (m_controller)
                page->setPlaybackController(m_controller);
            if (m_dialogs)
                page->setDialogOwner(m_dialogs);
            StartupClock::mark("pages: radio made");
            return page;
        },
        m_stack);
    m_downloadPage = new LazyPage(
        [this](QWidget *host) {
            auto *page = new M_Download_Widget3(host);
            if (m_dialogs)
                page->setDialogOwner(m_dialogs);
            StartupClock::mark("pages: downloads made");
            return page;
        },
        m_stack);
    // Connected to the holder, which exists from the start, so others can learn of the page
    // without having it made.
    connect(m_radioPage, &LazyPage::made, this, &MainLeftMiddleWidget::radioPageMade);
    connect(m_downloadPage, &LazyPage::made, this, &MainLeftMiddleWidget::downloadPageMade);
    // The phone-transfer page shows nothing that changes while it is away.
    m_transferPage = new LazyPage(
        [this](QWidget *host) {
            auto *page = new M_Transfer_Widget(host);
            // Connected in here because the page whose signal is relayed does not exist earlier.
            connect(page, &M_Transfer_Widget::appPageWanted, this, &MainLeftMiddleWidget::appPageWanted);
            return page;
        },
        m_stack);

    // The order of these four calls gives the pages the indexes 0 to 3 that tabs() lists and
    // showLocalListState() relies on; a page inserted between them would shift the rest.
    m_stack->addWidget(m_musicPage);
    m_stack->addWidget(m_radioPage);
    m_stack->addWidget(m_downloadPage);
    m_stack->addWidget(m_transferPage);

    auto *outer = new QHBoxLayout;
    outer->setSpacing(0);

    m_folderManager = new FolderManager(this);

    m_listView = new FolderListView;
    m_listView->setModel(FolderManager::instance()->selectedPlayList());
    connect(m_listView, &FolderListView::selectionChanged, this, &MainLeftMiddleWidget::bnt_GridItemList_Clicked);

    // The slider is in no layout; updatePositions() lays it over the right edge of the list.
    m_slider = new PlayListSlider(this);
    // List and slider follow each other: moving the slider scrolls the list, and scrolling the
    // list by other means moves the slider.
    connect(m_slider, &PlayListSlider::sliderMoved, m_listView, &FolderListView::scroll);
    connect(m_listView, &FolderListView::positionChanged, m_slider, &PlayListSlider::setPos);

    m_listView->setFixedWidth(83);
    m_slider->setFixedWidth(10);

    const struct
    {
        // The address of the member, so that the loop below can store the new button in it. The
        // members must be filled before the column adds them and before tabs() is called.
        QPushButton **button;
        const char *text;
        const char *objectName;
        void (MainLeftMiddleWidget::*slot)();
    } buttons[] = {
        {&m_collectButton, "我的收藏", "leftMenuCollectButton", &MainLeftMiddleWidget::bnt_Collect_Clicked},
        {&m_radioButton, "我的电台", "leftMenuRadioButton", &MainLeftMiddleWidget::bnt_Radio_Clicked},
        {&m_downloadButton, "我的下载", "leftMenuDownloadButton", &MainLeftMiddleWidget::bnt_Download_Clicked},
        {&m_transferButton, "手机传歌", "leftMenuTransferButton", &MainLeftMiddleWidget::bnt_Transfer_Clicked},
    };
    for (const auto &entry : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(entry.text));
        button->setObjectName(QLatin1String(entry.objectName));
        button->setFixedWidth(83);
        connect(button, &QPushButton::clicked, this, entry.slot);
        button->setCursor(Qt::PointingHandCursor);
        *entry.button = button;
    }

    m_caption = new QLabel(QStringLiteral("  我的音乐"));
    // The height of 24 is also the y at which updatePositions() puts the slider; change both
    // together.
    m_caption->setFixedSize(80, 24);
    m_caption->setStyleSheet(QStringLiteral("color:%1;margin-top:5px;").arg(dimmestText().name()));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_caption);
    column->addWidget(m_listView);
    column->addWidget(m_collectButton);
    column->addWidget(m_radioButton);
    column->addWidget(m_downloadButton);
    column->addWidget(m_transferButton);

    outer->addLayout(column, 1);
    outer->addWidget(m_stack, 1);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setMargin(0);
    setLayout(outer);

    createMenu_Live();
    update();
}

MainLeftMiddleWidget::~MainLeftMiddleWidget() = default;

M_Radio_Widget3 *MainLeftMiddleWidget::radioPage() const
{
    return m_radioPage->pageAs<M_Radio_Widget3>();
}

M_Download_Widget3 *MainLeftMiddleWidget::downloadPage() const
{
    return m_downloadPage->pageAs<M_Download_Widget3>();
}

M_Transfer_Widget *MainLeftMiddleWidget::transferPage() const
{
    return m_transferPage->pageAs<M_Transfer_Widget>();
}

// setPlaybackController() and setDialogOwner() ask this kind of question first, and leave a page
// that is not made yet to receive its values when it is.
bool MainLeftMiddleWidget::isRadioPageMade() const
{
    return m_radioPage->isMade();
}

bool MainLeftMiddleWidget::isDownloadPageMade() const
{
    return m_downloadPage->isMade();
}

// page() is called for its effect of making the page; the result is not needed. The transfer page
// is left out and waits until it is wanted.
void MainLeftMiddleWidget::makeWorkingPages()
{
    m_radioPage->page();
    m_downloadPage->page();
}

// Ties each button to its picture, its index in the stack and its main page. A new tab needs an
// entry here, a page at the same index in the stack and a button made in the constructor.
QList<MainLeftMiddleWidget::Tab> MainLeftMiddleWidget::tabs() const
{
    return {{m_collectButton, ":/main/m_collect", 0, GlobalVariables::Page_Collect},
            {m_radioButton, ":/main/m_radio", 1, GlobalVariables::Page_Radio},
            {m_downloadButton, ":/main/m_download", 2, GlobalVariables::Page_Download},
            {m_transferButton, ":/main/m_transfer", 3, GlobalVariables::Page_Transfer}};
}

void MainLeftMiddleWidget::chooseTab(QPushButton *button)
{
    // A folder and a tab must not look chosen at the same time, so the folder list gives up its
    // selection first.
    FolderManager::instance()->clearSelectionAndCurrent();
    const QList<Tab> all = tabs();
    for (const Tab &tab : all) {
        if (tab.button != button)
            continue;
        m_stack->setCurrentIndex(tab.page);
        button->setStyleSheet(selectedStyle(tab.picture));
        button->setProperty("selected", QStringLiteral("yes"));
        ShownView::instance()->showPage(tab.mainPage);
    }
    // Puts earlier choices back to the plain picture. After Radio and then Download, Radio still
    // carries the mark and is restyled, while a button never chosen keeps the look it started
    // with.
    for (const Tab &tab : all) {
        if (tab.button != button && wasChosen(tab.button))
            tab.button->setStyleSheet(normalStyle(tab.picture));
    }
}

void MainLeftMiddleWidget::bnt_Collect_Clicked()
{
    chooseTab(m_collectButton);
    // The favourites share the music page with the local folders, so choosing the tab is not
    // enough: the list has to be loaded, or the page would keep the folder shown before.
    m_musicPage->loadCollectList();
}

void MainLeftMiddleWidget::bnt_Radio_Clicked()
{
    chooseTab(m_radioButton);
}

void MainLeftMiddleWidget::bnt_Download_Clicked()
{
    chooseTab(m_downloadButton);
    // Loaded at every click, so the list is refreshed even when the tab is already the current
    // one.
    downloadPage()->loadDownloadList();
}

void MainLeftMiddleWidget::bnt_Transfer_Clicked()
{
    chooseTab(m_transferButton);
}

// Leaves the folder selection alone, unlike chooseTab(), because it is used to show the folder
// that has just been selected.
void MainLeftMiddleWidget::showLocalListState()
{
    m_stack->setCurrentIndex(0);
    const QList<Tab> all = tabs();
    for (const Tab &tab : all) {
        if (wasChosen(tab.button))
            tab.button->setStyleSheet(normalStyle(tab.picture));
    }
    ShownView::instance()->showPage(GlobalVariables::Page_Music);
}

void MainLeftMiddleWidget::changeTab(int index)
{
    // Any other index is ignored.
    if (index == 1)
        showLocalListState();
}

void MainLeftMiddleWidget::setPlaybackController(PlaybackController *controller)
{
    m_controller = controller;
    m_musicPage->setPlaybackController(controller);
    // Asking first avoids touching a radio page that is not there yet; its maker reads
    // m_controller instead.
    if (m_radioPage->isMade())
        radioPage()->setPlaybackController(controller);
}

void MainLeftMiddleWidget::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
    m_musicPage->setDialogOwner(dialogs);
    // The music page exists from the constructor on and gets the owner directly; these two may
    // still have to be made.
    if (m_radioPage->isMade())
        radioPage()->setDialogOwner(dialogs);
    if (m_downloadPage->isMade())
        downloadPage()->setDialogOwner(dialogs);
}

void MainLeftMiddleWidget::bnt_GridItemList_Clicked()
{
    FoldersModel *model = FolderManager::instance()->selectedPlayList();
    const FolderItem *entry = model ? model->currentItem() : nullptr;
    // Every caller makes an entry current first; without one there is no
    // list to show and the page stays as it is.
    if (!entry)
        return;
    showLocalListState();
    // The folder is passed by name, after the page has been brought to the front.
    m_musicPage->loadLocalFolderList(entry->FolderName());
}

void MainLeftMiddleWidget::updatePositions()
{
    const int h = m_listView->height();
    // Rounded down to whole steps of 26 px: a list 300 high gives 11 steps and a slider 286 high.
    m_slider->resize(10, (h / 26) * 26);
    // At x = 74 and 10 px wide, the slider covers the last 9 px of the list, which is 83 wide, and
    // one more beyond it.
    m_slider->move(74, 24);
    // The list became a child of this widget after the slider did, so it would otherwise be drawn
    // over it.
    m_slider->raise();
}

QColor MainLeftMiddleWidget::dimmestText()
{
    return QColor(0xaa, 0xaa, 0xaa);
}

void MainLeftMiddleWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the slider, so it has to be placed again after each change of size.
    updatePositions();
}

void MainLeftMiddleWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // kVeil is the alpha of the black: the higher it is, the darker the background. Child widgets
    // are painted after this one, so the veil lies behind them.
    painter.setBrush(QColor(0, 0, 0, kVeil));
    painter.drawRect(rect());
    QWidget::paintEvent(event);
}
