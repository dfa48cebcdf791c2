/*
 * Runs the radio page: a list of stations, a fetch of the chosen station's tracks, and their
 * playback under the playing list's name for radio. Stations come from the local store, from the
 * catalogue request when the store holds none, or from a page message through addRadio. Choosing a
 * row leads from playRadio through a watched job to handleRadioTracks, which filters and shuffles
 * the tracks, keeps a copy and hands them to the shared PlayListManager. Two pairs of state tie
 * the steps together: the catalogue flags drive the empty notice, and the request counter lets
 * only the newest track fetch play.
 */
#include "pages/m_radio_widget3.h"

#include "widgets/dialogowner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "database/databasemanager.h"
#include "downloads/downloaddialog.h"
#include "database/entity_radio.h"
#include "pages/radiolistwidget.h"
#include "playback/playlistitem.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"
#include "service/pagemessage.h"
#include "service/parser_collect_music.h"
#include "service/parser_radio.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"
#include "utility/watchedjob.h"
#include "widgets/globalwidgets.h"
#include "widgets/playlistslider.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"
#include "widgets/skin.h"
#include "utility/takerecords.h"

namespace {

using GlobalVariables::toast;

// The playing list is handed over under this name and recognised by it later, so both uses must
// stay the same string.
const QString kRadioList = QStringLiteral("radio");

} // namespace

M_Radio_Widget3::M_Radio_Widget3(QWidget *parent)
    : QWidget(parent)
    , m_random(QRandomGenerator::securelySeeded())
{
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(tr("Playlist"));

    m_manager = new RadioManager(this);
    m_skin = Skin::instance();

    m_listWidget = new RadioListWidget(this);
    m_slider = new PlayListSlider(this);
    connect(m_listWidget, &RadioListWidget::selectionChanged, this, &M_Radio_Widget3::playRadio);
    connect(m_listWidget, &RadioListWidget::signal_Play_Click, this, &M_Radio_Widget3::slot_Play_Click);
    connect(m_listWidget, &RadioListWidget::signal_Next_Click, this, &M_Radio_Widget3::slot_Next_Click);
    connect(m_listWidget, &RadioListWidget::signal_Delete_Click, this, &M_Radio_Widget3::slot_Delete_Click);
    connect(m_listWidget, &RadioListWidget::signal_RadioImage_Click, this, &M_Radio_Widget3::slot_RadioImage_Click);
    connect(m_listWidget, &RadioListWidget::signal_AuthorImage_Click, this, &M_Radio_Widget3::slot_AuthorImage_Click);
    connect(m_listWidget, &RadioListWidget::signal_BreakHeart_Clicked, this,
            &M_Radio_Widget3::slot_BreakHeart_Clicked);
    connect(m_listWidget, &RadioListWidget::signal_Share_Clicked, this, &M_Radio_Widget3::slot_Share_Clicked);
    connect(m_listWidget, &RadioListWidget::signal_Collect_Clicked, this, &M_Radio_Widget3::slot_Collect_Clicked);
    connect(m_listWidget, &RadioListWidget::signal_Download_Clicked, this, &M_Radio_Widget3::slot_Download_Clicked);
    connect(m_listWidget, &RadioListWidget::signal_Heart_Click, this, &M_Radio_Widget3::slot_Heart_Click);
    connect(m_slider, &PlayListSlider::sliderMoved, m_listWidget, &RadioListWidget::scroll);
    connect(m_listWidget, &RadioListWidget::positionChanged, m_slider, &PlayListSlider::setPos);
    // The list widget follows the manager's selection. The signal reports changes only, so the
    // model already selected is set by hand just below.
    connect(m_manager, &RadioManager::selectedPlayListChanged, m_listWidget,
            [this](RadioModel *selected, RadioModel *) { m_listWidget->setModel(selected); });
    m_listWidget->setModel(m_manager->selectedPlayList());
    createEmptyNotice();

    const QCursor cursor = m_skin ? m_skin->getSkinCursor(Skin::CurPlaylist) : QCursor();
    setCursor(cursor.shape() == Qt::ArrowCursor && cursor.pixmap().isNull() ? QCursor(Qt::ArrowCursor) : cursor);

    // updatePositions places the list, the slider and the notice, so all three must have been
    // created by now.
    updatePositions();

    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        // The list and its records belong to this block and are deleted at its end, whichever
        // branch ran. The manager must therefore take what it needs during readPlayLists and keep
        // none of these pointers.
        QList<Entity_Radio *> *saved = store->getRadioList();
        if (saved->isEmpty())
            startCatalogRequest();
        else
            m_manager->readPlayLists(saved);
        qDeleteAll(*saved);
        delete saved;
    }

    m_toolbar = new QWidget(this);
    // The list starts at y 26, so a bar 25 pixels high at the top stays clear of it.
    m_toolbar->setFixedSize(270, 25);
    m_toolbar->move(1, 0);
    m_toolbar->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 40%);"));
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addSpacing(5);
    m_bntSequence = new PushButton(m_toolbar);
    m_bntSequence->setPicName(QStringLiteral(":/sysButton/radiosequance"));
    m_bntSequence->setToolTip(QStringLiteral("随机电台"));
    bar->addWidget(m_bntSequence);
    bar->addStretch();
    m_bntAdd = new PushButton(m_toolbar);
    m_bntAdd->setPicName(QStringLiteral(":/sysButton/radioadd_buttonbig"));
    m_bntAdd->setToolTip(QStringLiteral("添加电台"));
    bar->addWidget(m_bntAdd);
    bar->addSpacing(5);
    connect(m_bntSequence, &QPushButton::clicked, this, &M_Radio_Widget3::bntSequence_Click);
    connect(m_bntAdd, &QPushButton::clicked, this, &M_Radio_Widget3::bntAddDianTai_Click);

    m_loading = new QProgressIndicator(this);
    m_loading->setObjectName(QStringLiteral("loadingIndicator"));
    m_loading->resize(30, 30);
    m_loading->hide();
}

M_Radio_Widget3::~M_Radio_Widget3()
{
    // Handlers must not run into a half-destroyed page.
    m_jobs.close(0);
}

void M_Radio_Widget3::setPlaybackController(PlaybackController *controller)
{
    // May be null: each playback method tests the controller before using it.
    m_controller = controller;
}

SigninDialog *M_Radio_Widget3::signinDialog() const
{
    // Null until setDialogOwner has supplied an owner; the same holds for downloadDialog.
    return m_dialogs ? m_dialogs->last<SigninDialog>(DialogOwner::Signin) : nullptr;
}

DownloadDialog *M_Radio_Widget3::downloadDialog() const
{
    return m_dialogs ? m_dialogs->last<DownloadDialog>(DialogOwner::Download) : nullptr;
}

bool M_Radio_Widget3::closeJobs(int timeoutMs)
{
    return m_jobs.close(timeoutMs);
}

RadioModel *M_Radio_Widget3::shown() const
{
    return m_manager->selectedPlayList();
}

// Gives the current track only while the playing list is the radio's own. With another list
// playing, or no manager, the result is null and callers must do nothing.
PlayListItem *M_Radio_Widget3::playingRadioTrack() const
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    return playing && playing->name() == kRadioList ? playing->currentItem() : nullptr;
}

// Tells which list is loaded for playing, not whether sound is coming out: a radio list that was
// stopped still counts.
bool M_Radio_Widget3::isRadioPlaying() const
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    return playing && playing->name() == kRadioList;
}

void M_Radio_Widget3::updatePositions()
{
    const int w = width();
    const int h = height();
    // Below this size the previous geometry is kept, so the heights computed from h - 26 never
    // become negative.
    if (w < 251 || h < 48)
        return;
    m_listWidget->resize(w, h - 26);
    m_listWidget->move(0, 26);
    // Integer division rounds the slider down to a multiple of 43. With h at 500, 474 / 43 is 11
    // and the slider is 473 high; any h under 69 gives 0.
    m_slider->resize(10, (h - 26) / 43 * 43);
    m_slider->move(w - 10, 26);
    m_emptyNotice->setGeometry(0, 26 + 40, w, 80);
}

void M_Radio_Widget3::createEmptyNotice()
{
    m_emptyNotice = new QWidget(this);
    m_emptyText = new QLabel;
    m_emptyText->setObjectName(QStringLiteral("radioEmptyNotice"));
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color:#a2a3a8;background-color:transparent;"));
    m_retry = new QPushButton(QStringLiteral("重新加载"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(QStringLiteral("QPushButton{color:#e5951a;border:none;background:transparent;padding:0px;} "
                                          "QPushButton:hover{color:red}"));
    connect(m_retry, &QPushButton::clicked, this, &M_Radio_Widget3::startCatalogRequest);
    auto *layout = new QVBoxLayout(m_emptyNotice);
    layout->setContentsMargins(20, 0, 20, 0);
    // The label and the button were made without a parent; adding them to the layout makes them
    // children of the notice, which then deletes them.
    layout->addWidget(m_emptyText);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Every list the manager shows, and every row added to or deleted from
    // it, may empty or fill the page.
    auto follow = [this](RadioModel *model) {
        // A list may be selected again later. The unique connection keeps one row change from
        // refreshing the notice several times.
        if (model)
            connect(model, &RadioModel::countChanged, this, &M_Radio_Widget3::showEmptyNotice, Qt::UniqueConnection);
        showEmptyNotice();
    };
    connect(m_manager, &RadioManager::selectedPlayListChanged, this,
            [follow](RadioModel *selected, RadioModel *) { follow(selected); });
    // The list selected before the connection existed has sent no signal, so it is followed by
    // hand. This also sets the notice's first text and visibility.
    follow(m_manager->selectedPlayList());
}

void M_Radio_Widget3::showEmptyNotice()
{
    const RadioModel *model = shown();
    bool stations = false;
    // The end marker is a row but no station, so a list holding nothing else still counts as
    // empty. The search stops at the first real station.
    for (int row = 0; model && row < model->count() && !stations; ++row)
        stations = model->item(row) && !model->item(row)->isEndMarker();
    m_emptyNotice->setVisible(!stations);
    if (stations)
        return;
    // Pending is tested before failed because a retry leaves the failed flag standing until its
    // answer comes; the other order would show the old error during the new request.
    if (m_catalogPending)
        m_emptyText->setText(QStringLiteral("正在加载电台列表…"));
    else if (m_catalogFailed)
        m_emptyText->setText(QStringLiteral("无法加载电台列表，请检查网络连接。"));
    else
        m_emptyText->setText(QStringLiteral("还没有电台，点击右上角的按钮添加电台。"));
    m_retry->setVisible(!m_catalogPending);
}

void M_Radio_Widget3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updatePositions();
}

void M_Radio_Widget3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(1, 0, width() - 1, height()), QColor(0, 0, 0, 104));
    painter.fillRect(QRect(0, 0, 1, height()), QColor(255, 255, 255, 25));
}

// --- stations ---------------------------------------------------------------------

void M_Radio_Widget3::startCatalogRequest()
{
    // The constructor and the retry button both come here, and a second request must not start
    // while one is on its way.
    if (m_catalogPending)
        return;
    // Set before the notice is refreshed, so that it shows the loading text and hides the retry
    // button.
    m_catalogPending = true;
    if (m_emptyNotice)
        showEmptyNotice();
    const QString url = ServiceQuery::radios();
    // The fetching function holds only its own copy of the address and uses nothing of the page;
    // the page's state is touched in the handler alone.
    startWatchedJob(
        m_jobs, this,
        [url]() {
            parser_radio reader;
            return takeRecords(reader.startParser(url));
        },
        [this](const QList<Entity_Radio> &radios) { handleCatalog(radios); });
}

// The records are taken by value because the manager is given pointers into this very list. They
// are valid only until the method returns.
void M_Radio_Widget3::handleCatalog(QList<Entity_Radio> radios)
{
    QList<Entity_Radio *> list;
    for (Entity_Radio &radio : radios)
        list << &radio;
    // Both flags are settled before the manager reads the list, since a change of rows or of list
    // refreshes the notice at once. An answer without stations counts as a failed request.
    m_catalogPending = false;
    m_catalogFailed = radios.isEmpty();
    m_manager->readPlayLists(&list);
    showEmptyNotice();
    // Sent on every way out of this handler and of handleRadioTracks, including the ones where
    // nothing plays.
    emit requestHandled();
}

void M_Radio_Widget3::playRadio(int row, int, int y)
{
    const RadioItem *item = shown()->item(row);
    if (!item)
        return;
    bool ok = false;
    const int id = item->radioID().toInt(&ok);
    // An id that is no number, the id -1 and the end marker start no fetch, and an earlier fetch
    // still running stays the latest.
    if (!ok || id == -1 || item->isEndMarker())
        return;
    m_loading->move(150, y);
    m_loading->show();
    m_loading->raise();
    m_loading->startAnimation();
    // The station asked for. m_playingRadioId follows only once its tracks have been accepted, so
    // the two differ during a fetch and after a failed one.
    m_radioId = id;
    // Each fetch carries its own number. If station A is request 4 and station B is chosen before
    // A answers, B is request 5; A's answer then fails the comparison with 5 and is dropped, while
    // the indicator goes on turning for B.
    const int request = ++m_trackRequest;
    const QString url = ServiceQuery::radioMusic(QString::number(id));
    const bool started = startWatchedJob(
        m_jobs, this,
        [url]() {
            parser_collect_music reader;
            return takeRecords(reader.startParser(url));
        },
        [this, request, id](const QList<Entity_Music> &tracks) { handleRadioTracks(request, id, tracks); });
    if (!started) {
        // No handler will run for a job that did not start, so the request is marked as handled
        // and the indicator is stopped here.
        m_trackHandled = m_trackRequest;
        m_loading->stopAnimation();
        m_loading->hide();
    }
}

void M_Radio_Widget3::handleRadioTracks(int request, int radioId, QList<Entity_Music> tracks)
{
    // Only the latest fetch decides what plays.
    if (request != m_trackRequest) {
        emit requestHandled();
        return;
    }
    m_trackHandled = request;
    m_loading->stopAnimation();
    m_loading->hide();

    // Noted before the skipped tracks are removed, to tell two empty results apart. Three fetched
    // tracks that are all skipped give the message that nothing is playable; no fetched tracks
    // give the message that the fetch failed.
    const bool fetched = !tracks.isEmpty();
    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        // Runs backwards so that a removal does not shift the tracks still to be checked. Without
        // a store nothing is filtered.
        for (int i = tracks.count() - 1; i >= 0; --i) {
            if (store->findRadioSkipMusic(radioId, tracks.at(i).musicid))
                tracks.removeAt(i);
        }
    }
    if (tracks.isEmpty()) {
        // Whatever plays goes on; the page keeps the tracks it had.
        toast(fetched ? QStringLiteral("该电台暂无可播放的歌曲.") : QStringLiteral("获取电台歌曲失败，请稍后再试."));
        emit requestHandled();
        return;
    }
    const int n = tracks.count();
    // The order is mixed by n swaps of two random positions, each from 0 to n - 1; a swap of a
    // position with itself changes nothing. The list is not empty here, so n is at least 1.
    for (int k = 0; k < n; ++k)
        tracks.swapItemsAt(int(m_random.bounded(n)), int(m_random.bounded(n)));
    // Kept after playback starts, so that the play and next buttons can bring the radio back once
    // another list has taken over, without a new fetch.
    m_radioTracks = tracks;
    m_hasRadioTracks = true;
    m_playingRadioId = radioId;
    playFromTheTop();
    emit requestHandled();
}

// The order matters: the old playback stops before its list is replaced, and play comes only after
// the first row has been made current.
void M_Radio_Widget3::playFromTheTop()
{
    if (m_controller)
        m_controller->stop();
    rebuildPlayingList();
    if (m_controller)
        m_controller->play();
}

void M_Radio_Widget3::rebuildPlayingList()
{
    PlayListManager *lists = PlayListManager::instance();
    if (!lists)
        return;
    // The pointers lead into m_radioTracks, which keeps the records; the next accepted fetch
    // replaces them.
    QList<Entity_Music *> records;
    for (Entity_Music &music : m_radioTracks)
        records << &music;
    lists->readCurrentPlayLists(&records, kRadioList);
    if (PlayListModel *playing = lists->currentPlayList())
        playing->setCurrent(0);
}

// Continues the radio if its list is still the playing one. Otherwise the kept tracks are loaded
// again and start from the first row, so the earlier position is lost. The clicked row plays no
// part.
void M_Radio_Widget3::slot_Play_Click(int)
{
    if (!isRadioPlaying()) {
        if (!m_hasRadioTracks || m_radioTracks.isEmpty())
            return;
        playFromTheTop();
        return;
    }
    if (m_controller)
        m_controller->play();
}

void M_Radio_Widget3::slot_Next_Click(int)
{
    if (!m_hasRadioTracks || m_radioTracks.isEmpty())
        return;
    // If another list took over, the radio list is loaded first with row 0 current; otherwise the
    // command would step through that other list.
    if (!isRadioPlaying())
        rebuildPlayingList();
    if (m_controller)
        m_controller->nextInPlayingList();
}

void M_Radio_Widget3::bntSequence_Click()
{
    RadioModel *model = shown();
    QList<int> live;
    for (int row = 0; row < model->count(); ++row) {
        if (!model->item(row)->isEndMarker())
            live << row;
    }
    if (live.isEmpty())
        return;
    // One station plays again (a fresh fetch); otherwise another one.
    const int current = model->currentIndex();
    // Example: stations in rows 0 to 3, the end marker in row 4 and row 2 current leave 0, 1 and
    // 3. The draw is then an index from 0 to 2, and index 2 means row 3.
    if (live.count() > 1)
        live.removeAll(current);
    const int r = live.at(int(m_random.bounded(live.count())));
    model->setSelected(r, true);
    m_listWidget->mouseDoubleClickEvent(r);
}

void M_Radio_Widget3::bntAddDianTai_Click()
{
    emit radioIndexWanted();
}

// Takes stations from a page's message. Each record is skipped (invalid or already saved), refused
// by the store, or added; what is added goes to the end of the list and the last one is opened. If
// nothing is added or refused, the first record's station is looked up in the list instead.
void M_Radio_Widget3::addRadio(QString json)
{
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(json, &ok);
    if (!ok) {
        toast(QStringLiteral("电台添加失败."));
        return;
    }
    QList<RadioItem *> added;
    int firstId = 0;
    // Stations the store would not take: they are not shown, since the next
    // start would not list them.
    int refused = 0;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    for (int i = 0; i < records.count(); ++i) {
        const PageMessage::Record &record = records.at(i);
        Entity_Radio radio;
        radio.RID = int(PageMessage::number(record, QStringLiteral("a")));
        radio.ZZname = PageMessage::decoded(record, QStringLiteral("b"));
        radio.imgURL = PageMessage::decoded(record, QStringLiteral("c"));
        radio.SCcount = int(PageMessage::number(record, QStringLiteral("d")));
        // Remembered before the checks below, because a station that is already saved is skipped
        // there and must still be found in the list afterwards.
        if (i == 0)
            firstId = radio.RID;
        // Id 0 is no station; the marker's -1 neither. A name or picture past
        // its bound is none the list can show.
        if (radio.RID <= 0 || (store && store->checkIsExistRadio(radio.RID))
            || !PageMessage::fits(record, {{"b", PageMessage::Decoded, PageMessage::kMaxNameLength},
                                           {"c", PageMessage::Decoded, PageMessage::kMaxAddressLength}}))
            continue;
        bool listed = false;
        // The same id twice in one message gives one row only.
        for (const RadioItem *item : added)
            listed = listed || item->radioID().toInt() == radio.RID;
        if (listed)
            continue;
        // A station the catalogue reader saved meanwhile counts as saved.
        if (!store || (!store->insertRadioList(&radio) && !store->checkIsExistRadio(radio.RID))) {
            // Without a store, every new station that gets this far is refused as well.
            ++refused;
            continue;
        }
        auto *item = new RadioItem;
        item->setValue(RadioItem::RadioId, QString::number(radio.RID));
        item->setValue(RadioItem::Title, radio.ZZname);
        item->setValue(RadioItem::ImgUrl, radio.imgURL);
        item->setValue(RadioItem::LikeCount, QString::number(radio.SCcount));
        added << item;
    }
    // One refusal decides the message for all. If two of three stations were stored and one was
    // refused, the two are listed and opened, yet the toast reports a failure.
    const QString outcome = refused > 0 ? QStringLiteral("电台添加失败.") : QStringLiteral("电台成功添加");
    RadioModel *model = shown();
    if (!added.isEmpty()) {
        // The end marker must stay the last row, so it is taken off before the new stations and a
        // fresh one is put after them.
        const int last = model->count() - 1;
        if (last >= 0 && model->item(last)->isEndMarker())
            model->removeAt(last);
        model->add(added);
        model->add(RadioItem::endMarker());
        // The row before the marker is the last station added. Five stations and the marker, with
        // two more added, make eight rows, and 8 - 2 gives row 6.
        const int row = model->count() - 2;
        model->setCurrent(row);
        m_listWidget->mouseDoubleClickEvent(row);
        toast(outcome);
        return;
    }
    if (refused > 0) {
        toast(outcome);
        return;
    }
    if (firstId != 0) {
        for (int row = 0; row < model->count(); ++row) {
            RadioItem *item = model->item(row);
            if (!item->isEndMarker() && item->radioID().toInt() == firstId) {
                // A station already in the list is selected and opened in place, without a toast.
                model->setCurrent(item);
                model->setSelected(row, true);
                m_listWidget->mouseDoubleClickEvent(row);
                return;
            }
        }
    }
    toast(outcome);
}

void M_Radio_Widget3::slot_Delete_Click(int row)
{
    RadioModel *model = shown();
    const RadioItem *item = model->item(row);
    if (!item || item->isEndMarker())
        return;
    bool ok = false;
    const int id = item->radioID().toInt(&ok);
    // Only that station goes: an id that reads as 0 names no saved station.
    // A station the store keeps stays listed, as the next start would list
    // it again.
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    // The store is asked first, so that a refusal leaves the row alone. A row whose id is
    // unreadable or 0, or any station row when there is no store, leaves the list only.
    if (ok && id != 0 && store && !store->deleteRadio(id)) {
        toast(QStringLiteral("电台删除失败."));
        return;
    }
    model->removeAt(row);
    // After the removal the same row number stands for whatever followed the deleted station.
    m_listWidget->updateClickRowAt(row);
    m_listWidget->updateList();
}

void M_Radio_Widget3::slot_RadioImage_Click(int row)
{
    const RadioItem *item = shown()->item(row);
    if (!item || item->isEndMarker())
        return;
    // The picture's address alone decides which signal goes out; both carry the same station id.
    if (item->imgUrl().contains(QLatin1String("Pic120/")))
        emit signal_ClickRadioZuoZhe(item->radioID());
    else
        emit signal_ClickRadio(item->radioID());
}

// The clicked row is ignored: the author is that of the radio track now current, and nothing is
// sent while another list is the playing one.
void M_Radio_Widget3::slot_AuthorImage_Click(int)
{
    const PlayListItem *track = playingRadioTrack();
    if (!track)
        return;
    emit signal_ClickAuthor(track->value(PlayListItem::HYhomeID), track->value(PlayListItem::UploadHy));
}

void M_Radio_Widget3::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}
