/*
 * Lets the member buy a batch of tracks and puts the bought ones into the download queue.
 * setList() gathers the tracks and asks for their prices, and each price becomes a row whose check
 * box carries the id, price and coin that the totals and the purchase read back.
 * bntDownload_Click() collects the checked rows, asks about tracks that are already there and
 * requests the addresses. handleReqDownloadInfo() writes the bought tracks to the table in one
 * transaction and then adds them to the queue model. m_replacing and m_skip carry the member's
 * answer from one run of the click to the next.
 */
#include "downloads/downloadbatchdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "account/alert_dialog.h"
#include "database/databasemanager.h"
#include "database/storetransaction.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadpaths.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/downloadstatus.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "service/pagemessage.h"
#include "service/servicequery.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/imageview.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/tooltiptext.h"

namespace {

using PurchaseShared::queueModel;
using PurchaseShared::queuedInModel;
using PurchaseShared::store;
using PurchaseShared::styled;

// The one quality this dialog buys. It ends every music key, as in "1234_320k", and
// bntDownload_Click() spells the same ending out as text, so the two must change together.
const QString kFormat = QStringLiteral("320k");

// Six significant digits without trailing zeros: 10.0 reads "10" and 2.50 reads "2.5".
QString shortNumber(float value)
{
    return QString::number(double(value), 'g', 6);
}

// A track's name in its row's check box, which keeps its fixed width: cut
// with "…" where it would run past the box, the whole name in the tool tip.
// The box reads "&" as a shortcut mark, so the name's own are doubled.
void showName(QCheckBox *check, const QString &name)
{
    // The dialog's style sheet sets the font once the box is polished.
    check->ensurePolished();
    // The style tells how much of the box is left for text once the indicator and its gap are
    // taken off.
    QStyleOptionButton option;
    option.initFrom(check);
    const int room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
    // Cut first, double the "&" afterwards: the other way round, marks that are never drawn would
    // be measured and a cut could split a pair. "A&B" is set as "A&&B" and shows as "A&B".
    QString shown = check->fontMetrics().elidedText(name, Qt::ElideRight, qMax(room, 0));
    check->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    check->setToolTip(toolTipText(name));
}

} // namespace

// The order of the steps matters: initCenter() lays out the widgets that initTitle() made, and
// initBottom() adds to the outer layout that initCenter() installed.
DownloadBatchDialog::DownloadBatchDialog(QWidget *parent)
    : PurchaseDialog(parent)
{
    setFixedSize(673, 525);
    setStyleSheet(QStringLiteral("font-size:12px;"));
    initTitle();
    initCenter();
    initBottom();
    makeOverlay();
    addComboxData();
    connect(m_downloadButton, &PushButton::clicked, this, &DownloadBatchDialog::bntDownload_Click);
}

DownloadBatchDialog::~DownloadBatchDialog() = default;

// The index counts the tracks as setList() took them, not the rows of the list, which follow the
// price answer. An index out of range gives null.
const Entity_Music *DownloadBatchDialog::track(int index) const
{
    return index >= 0 && index < trackCount() ? m_tracks[size_t(index)].get() : nullptr;
}

// Finds the box by the object name that addRow() gives it. A row number out of range, or a row
// without a widget, gives null, so callers test the result.
QCheckBox *DownloadBatchDialog::rowCheck(int row) const
{
    QListWidgetItem *item = m_trackList->item(row);
    QWidget *widget = item ? m_trackList->itemWidget(item) : nullptr;
    return widget ? widget->findChild<QCheckBox *>(QStringLiteral("chkSelect")) : nullptr;
}

// --- layout ---------------------------------------------------------------------

void DownloadBatchDialog::initTitle()
{
    makeMemberWidgets(120, 120);
    makeFolderWidgets(QSize(250, 25));
}

void DownloadBatchDialog::initCenter()
{
    QWidget *panel = makeMemberBand();
    // As wide as the dialog's inside, and the list as wide as that allows.
    panel->setFixedHeight(55);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(0);
    QVBoxLayout *nameColumn = bandColumn(m_nameLabel, m_vipMark);
    QVBoxLayout *coinColumn = bandColumn(m_djLabel, m_goldLabel);
    panelRow->addWidget(m_avatar);
    panelRow->addSpacing(2);
    panelRow->addLayout(nameColumn);
    panelRow->addSpacing(2);
    panelRow->addLayout(coinColumn);
    panelRow->addSpacing(50);
    panelRow->addWidget(m_chongButton);
    panelRow->addSpacing(2);
    panelRow->addWidget(m_jinBiButton);
    panelRow->addSpacing(2);
    panelRow->addWidget(m_changeUserButton);
    panelRow->addStretch();

    m_chkAll = new QCheckBox(QStringLiteral("全选"));
    connect(m_chkAll, &QCheckBox::stateChanged, this, &DownloadBatchDialog::chkAll_stateChanged);
    auto *hq = new QLabel;
    const QPixmap hqPicture(QStringLiteral(":/sysButton/hq"));
    hq->setPixmap(hqPicture);
    hq->setFixedSize(hqPicture.size());
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addSpacing(17);
    qualityRow->addWidget(m_chkAll);
    qualityRow->addStretch();
    qualityRow->addWidget(hq);
    qualityRow->addWidget(new QLabel(QStringLiteral("超高音质: 320kbps")));
    qualityRow->addWidget(new QLabel(QStringLiteral("格式: mp3")));
    qualityRow->addWidget(new QLabel);
    qualityRow->addSpacing(30);

    m_trackList = new QListWidget;
    // Five pixels wider than the 640 pixel rows that addRow() makes.
    m_trackList->setFixedSize(645, 186);
    auto *listRow = new QHBoxLayout;
    listRow->addSpacing(10);
    listRow->addWidget(m_trackList);

    m_countLabel = new QLabel(QStringLiteral("共选择 0 首"));
    m_costLabel = styled(QStringLiteral("共需: 0 DJ币 和 0 金币"), "color:red;");
    m_balanceLabel = new QLabel(QStringLiteral("还剩下: 0 DJ币 和 0 金币"));
    auto *totalsRow = new QHBoxLayout;
    totalsRow->addSpacing(15);
    totalsRow->addWidget(m_countLabel);
    totalsRow->addStretch();
    totalsRow->addWidget(m_costLabel);
    totalsRow->addStretch();
    totalsRow->addWidget(m_balanceLabel);
    totalsRow->addStretch();


    auto *centre = new QVBoxLayout;
    centre->setContentsMargins(0, -6, 0, 0);
    centre->addWidget(panel, 0, Qt::AlignTop);
    centre->addSpacing(10);
    centre->addLayout(qualityRow);
    centre->addLayout(listRow);
    centre->addLayout(totalsRow);
    centre->addSpacing(15);
    centre->addLayout(makeFolderRow(50));
    centre->addSpacing(5);
    centre->addWidget(styled(QStringLiteral("下载目录请不要直接下载到U盘或移动存储上，否则可能下载不成功。"),
                             "color:#0070c0;margin-left:96px;"),
                      0, Qt::AlignLeft);
    centre->addStretch();

    // Becomes the dialog's own layout, which initBottom() fetches again through layout().
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 0, 6, 6);
    outer->addSpacing(5);
    outer->addLayout(makeTitleRow(QStringLiteral("批量下载")));
    outer->addLayout(centre);
}

void DownloadBatchDialog::initBottom()
{
    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 10, 0, 0);
    // Only the gaps below: the style's spacing between the rows on top of
    // them pushed the second tip onto the dialog's bottom edge.
    bottom->setSpacing(0);
    bottom->addWidget(m_downloadButton, 0, Qt::AlignCenter);
    bottom->addSpacing(10);
    bottom->addWidget(styled(QStringLiteral("温馨提示：1.点击“立即下载”后将会扣除下载所需要的分数，请谨慎操作；"),
                             "color:red;margin-left:150px;"));
    bottom->addSpacing(4);
    bottom->addWidget(styled(QStringLiteral("2.同一首音乐且相同音质在365天内重复下载不再扣分；"),
                             "color:#999999;margin-left:210px;"));
    bottom->addStretch();
    // The layout that initCenter() installed; were this called earlier, the cast would give null.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    outer->addLayout(bottom);
    outer->addStretch();
}

// --- listing and prices -----------------------------------------------------------

void DownloadBatchDialog::setList(QString musicList)
{
    // The argument is the word "part" for the items selected in the shown playlist, the word
    // "all", or a page message that lists the tracks. m_tracks and m_priceIds are filled side by
    // side, so every id asked about has its record here.
    m_tracks.clear();
    if (musicList == QLatin1String("part")) {
        m_priceIds.clear();
        PlayListManager *lists = PlayListManager::instance();
        const PlayListModel *shown = lists ? lists->selectedPlayList() : nullptr;
        const QList<PlayListItem *> selected = shown ? shown->selectedItems() : QList<PlayListItem *>();
        for (const PlayListItem *item : selected) {
            const QString id = item->value(PlayListItem::MusicId);
            // Only decimal ids reach the service.
            if (!ServiceQuery::isDecimalId(id))
                continue;
            // The ids gather as "12,34,"; the last comma is taken off before the query.
            m_priceIds += id + QLatin1Char(',');
            auto music = std::make_unique<Entity_Music>();
            music->musicid = id.toLongLong();
            music->name = item->value(PlayListItem::Name);
            music->upload_url = item->value(PlayListItem::UploadUrl);
            music->playtime = item->value(PlayListItem::PlayTime);
            music->filesize = item->value(PlayListItem::FileSize);
            music->uploadhy = item->value(PlayListItem::UploadHy);
            music->TuiJian = item->value(PlayListItem::TuiJian);
            music->HYhomeID = item->value(PlayListItem::HYhomeID);
            music->ding = item->value(PlayListItem::Ding);
            music->cai = item->value(PlayListItem::Cai);
            music->downdjbi = item->value(PlayListItem::DownDjbi);
            m_tracks.push_back(std::move(music));
            // The record has moved into the vector, so it is reached through back(). The vector's
            // new size is its number, counted from 1 without gaps for skipped items.
            m_tracks.back()->id = qint64(m_tracks.size());
        }
    } else if (musicList == QLatin1String("all")) {
        // Names no tracks: nothing to price.
        m_priceIds.clear();
    } else {
        bool ok = false;
        const QList<PageMessage::Record> records = PageMessage::parse(musicList, &ok);
        m_priceIds.clear();
        if (!ok) {
            toast(QStringLiteral("加载下载数据失败."));
            return;
        }
        for (const PageMessage::Record &record : records) {
            const QString id = PageMessage::text(record, QStringLiteral("a"));
            // Owned from the start, so a record that is skipped below is freed again.
            std::unique_ptr<Entity_Music> music(PageMessage::musicFromRecord(record));
            if (!music || !ServiceQuery::isDecimalId(id))
                continue;
            m_priceIds += id + QLatin1Char(',');
            // Each record starts with this price whatever the message held. What a row shows and
            // the totals add up comes from the price answer instead.
            music->downdjbi = QStringLiteral("10");
            music->djname.clear();
            music->MusicType = 0;
            m_tracks.push_back(std::move(music));
            m_tracks.back()->id = qint64(m_tracks.size());
        }
    }
    // Also reached with "all", with nothing selected, and when no entry had a decimal id: no query
    // is sent.
    if (m_priceIds.isEmpty()) {
        toast(QStringLiteral("加载下载数据失败."));
        return;
    }
    m_priceIds.chop(1);
    // Shown before the query starts, because handleDownloaded() is what hides it again.
    m_overlay->show();
    startPriceQuery(m_priceIds, true, [this](const QList<Entity_Download_Info> &prices) { handleDownloaded(prices); });
    fillMemberBand();
}

// Makes one row from one entry of the price answer. The properties on the check box are the row's
// data: calculateCount() reads the price and the coin, bntDownload_Click() the id and the VIP
// mark, so a renamed property must change in all of these places.
void DownloadBatchDialog::addRow(const Entity_Download_Info &info)
{
    auto *rowWidget = new QWidget;
    rowWidget->setFixedSize(640, 25);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *check = new QCheckBox;
    check->setObjectName(QStringLiteral("chkSelect"));
    check->setFixedSize(402, 30);
    // Code "10" is paid in gold coins and any other code in DJ coins. With code "10" and a price
    // of 5 the row reads "5 金币", and the 5 goes into the gold total.
    const bool gold = info.tuiJian == QLatin1String("10");
    check->setProperty("MusicID", info.ID);
    check->setProperty("vip", isVipOnly(info.tuiJian) ? QStringLiteral("1") : QStringLiteral("0"));
    check->setProperty("BiType", gold ? QStringLiteral("JINBI") : QStringLiteral("DJBI"));
    check->setProperty("Bi", info.downBi);
    auto *vip = new QLabel;
    vip->setFixedSize(23, 12);
    if (isVipOnly(info.tuiJian)) {
        const QPixmap picture = vipPicture(16);
        vip->setPixmap(picture);
        vip->setFixedSize(picture.size());
    }
    auto *hq = new QLabel;
    hq->setPixmap(QPixmap(QStringLiteral(":/sysButton/hq")));
    bool ok = false;
    const int code = info.tuiJian.toInt(&ok, 10);
    auto *work = new QLabel;
    // The pictures run from ico1 to ico13. A code outside that range, or one that is not a number,
    // takes ico1: "7" gives ico7 and "14" gives ico1.
    work->setPixmap(QPixmap(QStringLiteral(":/download/ico%1").arg(ok && code >= 1 && code <= 13 ? code : 1)));
    auto *price = new QLabel(gold ? QStringLiteral("%1 金币").arg(info.downBi) : QStringLiteral("%1 DJ币").arg(info.downBi));
    auto *size = new QLabel(info.FILESIZE + QStringLiteral("MB"));
    row->addSpacing(5);
    row->addWidget(check);
    row->addSpacing(5);
    row->addWidget(vip);
    row->addSpacing(5);
    row->addWidget(hq);
    row->addSpacing(5);
    row->addWidget(work);
    row->addSpacing(5);
    row->addWidget(price);
    row->addSpacing(10);
    row->addWidget(size);
    row->addStretch();
    // Checked before the signal is connected, so a new row sets off no count of its own;
    // handleDownloaded() counts once after the last row.
    check->setChecked(true);
    connect(check, &QCheckBox::stateChanged, this, &DownloadBatchDialog::chkSelect_stateChanged);
    auto *item = new QListWidgetItem(m_trackList);
    item->setSizeHint(rowWidget->sizeHint());
    m_trackList->setItemWidget(item, rowWidget);
    // Done last: the dialog's style sheet, and with it the font that decides where the name is
    // cut, reaches the box only once the row is inside the list.
    showName(check, info.DJNAME);
}

void DownloadBatchDialog::handleDownloaded(const QList<Entity_Download_Info> &prices)
{
    m_overlay->hide();
    for (const Entity_Download_Info &info : prices)
        addRow(info);
    // Checking the box runs chkAll_stateChanged(), which counts. A box that is checked already
    // sends no signal, so the count is then made directly.
    if (m_chkAll->isChecked())
        calculateCount();
    else
        m_chkAll->setChecked(true);
}

void DownloadBatchDialog::chkAll_stateChanged(int state)
{
    // Any state other than these two leaves the rows as they are, and just the totals are made
    // again.
    if (state == Qt::Checked || state == Qt::Unchecked) {
        for (int i = 0; i < m_trackList->count(); ++i) {
            if (QCheckBox *check = rowCheck(i)) {
                // One total at the end, not one per row.
                const bool blocked = check->blockSignals(true);
                check->setChecked(state == Qt::Checked);
                // Puts back the earlier setting rather than plain false, so that a block set from
                // outside would last.
                check->blockSignals(blocked);
            }
        }
    }
    calculateCount();
}

void DownloadBatchDialog::chkSelect_stateChanged(int)
{
    calculateCount();
}

void DownloadBatchDialog::memberShown()
{
    // The remainder is reckoned from the balances on the member band, so it is made again here
    // once there are rows to count.
    if (m_trackList->count() > 0)
        calculateCount();
}

// Adds everything up afresh from the checked rows, so the order in which boxes change does not
// matter. Prices and balances come from properties, not from the shown texts, and a text that is
// no number counts as 0. With 100 DJ and 20 gold coins, two rows at 10 DJ and one at 5 gold give 3
// tracks, a cost of 20 and 5, and a remainder of 80 and 15. A remainder below zero is shown as it
// is.
void DownloadBatchDialog::calculateCount()
{
    int count = 0;
    float djNeed = 0;
    float goldNeed = 0;
    for (int i = 0; i < m_trackList->count(); ++i) {
        const QCheckBox *check = rowCheck(i);
        if (!check || !check->isChecked())
            continue;
        ++count;
        const float price = check->property("Bi").toString().toFloat();
        if (check->property("BiType").toString() == QLatin1String("JINBI"))
            goldNeed += price;
        else
            djNeed += price;
    }
    const float dj = m_djLabel->property("DJBi").toString().toFloat();
    const float gold = m_goldLabel->property("JinBi").toString().toFloat();
    m_countLabel->setText(QStringLiteral("共选择 %1 首").arg(count));
    m_costLabel->setText(QStringLiteral("共需: %1 DJ币 和 %2 金币").arg(shortNumber(djNeed), shortNumber(goldNeed)));
    m_balanceLabel->setText(
        QStringLiteral("还剩下: %1 DJ币 和 %2 金币").arg(shortNumber(dj - djNeed), shortNumber(gold - goldNeed)));
}

// --- the purchase -------------------------------------------------------------------

Entity_Music *DownloadBatchDialog::findMusic(qint64 musicid) const
{
    // The first match wins: when a track is listed twice, both entries of an answer lead to the
    // same record. An id that was not listed gives null.
    for (const auto &music : m_tracks) {
        if (music->musicid == musicid)
            return music.get();
    }
    return nullptr;
}

void DownloadBatchDialog::bntDownload_Click()
{
    // One charging request at a time.
    if (isBusy())
        return;
    // The ids are gathered anew on each run, as the member's answer to the alert below starts this
    // method over again.
    m_purchaseIds.clear();
    // When the folder is not taken the click ends here, before any row is looked at.
    if (!takeDownloadFolder())
        return;
    m_downloadedKeys.clear();
    int count = 0;
    bool vipNeeded = false;
    for (int i = 0; i < m_trackList->count(); ++i) {
        const QCheckBox *check = rowCheck(i);
        if (!check)
            continue;
        const QString id = check->property("MusicID").toString();
        if (!check->isChecked() || id.isEmpty())
            continue;
        // Has to equal the musickey that handleReqDownloadInfo() stores, or a finished download
        // would not be recognised.
        const QString key = id + QStringLiteral("_320k");
        // A track is already there when the table or the queue model holds its key. Keys in
        // m_replacing are exempt and are bought like new ones, which is how the run after a
        // "download again" gets past the alert.
        if (!m_replacing.contains(key) && ((store() && store()->findMusicDownloadLog(key)) || queuedInModel(key))) {
            m_downloadedKeys << key;
            ++count;
        } else {
            // The service takes the ids from the last row to the first.
            m_purchaseIds.prepend(id + QLatin1Char(','));
            // Looks just at tracks about to be bought: a VIP track that is set aside as already
            // there does not call for membership.
            if (check->property("vip").toString() == QLatin1String("1"))
                vipNeeded = true;
        }
    }
    // After a skip the tracks already there simply stay out of m_purchaseIds, and the others are
    // bought without asking again.
    if (!m_downloadedKeys.isEmpty() && !m_skip) {
        Alert_Dialog *alert = newAlert();
        alert->setInfo(QStringLiteral("温馨提示"), QStringLiteral("有%1首音乐已经在下载完成里，是否需要重新下载。").arg(count),
                       QPixmap(QStringLiteral(":/sysButton/alert_error")), 1);
        connect(alert, &Alert_Dialog::OK, this, &DownloadBatchDialog::bntReDownload_Click);
        connect(alert, &Alert_Dialog::SKIP, this, &DownloadBatchDialog::bntSkipDownload_Click);
        // Both answers call bntDownload_Click() themselves, so this run must end after the alert,
        // or the purchase would be asked for a second time.
        runModal(alert);
        return;
    }
    // A skip holds for one run; the next click asks again.
    m_skip = false;
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    // Stops the batch before a request goes out, even if just one of its tracks needs VIP. Without
    // a user record the test is passed over.
    if (vipNeeded && user && user->HYVIP == QLatin1String("0")) {
        showTopUpAlert(QStringLiteral("您还不是VIP会员，不能下载精品、原创、大赛的作品，请先升级VIP会员后再下载。"));
        return;
    }
    if (m_purchaseIds.isEmpty()) {
        toast(QStringLiteral("没有歌曲需要下载。"));
        return;
    }
    // Rows 11, 12 and 13 have become "13,12,11," by now; this takes off the last comma.
    m_purchaseIds.chop(1);
    startAddressRequest(m_purchaseIds, QString(), [this](const PurchaseAnswer &answer) { handleReqDownloadInfo(answer); });
}

void DownloadBatchDialog::bntReDownload_Click()
{
    // Their rows go only once the service has sold them again: a purchase
    // refused or never answered leaves the member's downloads as they were.
    for (const QString &key : qAsConst(m_downloadedKeys)) {
        // The key stays noted until dropReplaced() takes it out, so a new try after a refused
        // purchase does not ask again, and the test keeps it from being noted twice.
        if (!m_replacing.contains(key))
            m_replacing << key;
    }
    bntDownload_Click();
}

void DownloadBatchDialog::dropReplaced(const PurchaseAnswer &answer)
{
    // Picks the old rows to delete: tracks that are named in the answer and that the member agreed
    // to replace. Anything else in m_replacing stays there for a later try.
    QStringList keys;
    for (const Entity_Download_Url &bought : answer.urls) {
        const Entity_Music *music = findMusic(bought.ID);
        const QString key = music ? QStringLiteral("%1_%2").arg(music->musicid).arg(kFormat) : QString();
        // removeAll() tests for the key and takes it out in one step, so a track named twice in
        // the answer is put on the list once. An id that is not ours has an empty key and is
        // passed over.
        if (!key.isEmpty() && m_replacing.removeAll(key) > 0)
            keys << key;
    }
    PurchaseShared::dropDownloadRows(keys);
}

void DownloadBatchDialog::bntSkipDownload_Click()
{
    // Lets the run started below go past the alert, after which that run clears it.
    m_skip = true;
    bntDownload_Click();
}

void DownloadBatchDialog::handleReqDownloadInfo(const PurchaseAnswer &answer)
{
    const bool accepted = acceptAnswer(answer);
    // The remainder follows the balances the answer gave.
    calculateCount();
    if (!accepted)
        return;
    // An accepted answer may still carry no addresses; the dialog then stays open for another try.
    if (answer.urls.isEmpty()) {
        toast(QStringLiteral("添加下载失败，请稍后再试."));
        return;
    }
    DatabaseManager *db = store();
    if (!db)
        return;
    // Has to come before the inserts: the loop below passes over any key the table still holds, so
    // a track to be replaced would otherwise keep its old row.
    dropReplaced(answer);
    // Copies as inserted: a track listed twice must not change its row.
    std::vector<Entity_Music> inserted;
    {
        // One transaction spans the inserts of the whole answer, and its scope ends before the
        // queue model is touched.
        StoreTransaction transaction(db->connection());
        if (!transaction.isActive()) {
            toast(QStringLiteral("添加音乐下载失败."));
            return;
        }
        for (const Entity_Download_Url &bought : answer.urls) {
            Entity_Music *music = findMusic(bought.ID);
            if (!music)
                continue;
            // Address, name and size now come from the answer and replace what the listing gave.
            music->upload_url = bought.downloadURL;
            music->name = bought.DJNAME;
            music->filesize = bought.FILESIZE;
            music->format = kFormat;
            music->musickey = QStringLiteral("%1_%2").arg(music->musicid).arg(kFormat);
            // A key that the table holds already keeps its row, and the track is not counted as
            // added.
            if (db->findMusicDownloadLog(music->musickey))
                continue;
            music->local_url = GlobalVariables::folder_root_music_320k + QLatin1Char('/')
                + DownloadPaths::safeFileName(bought.downloadURL, music->musickey, kFormat);
            // Each key has a cache folder of its own, ending for instance in "/1234_320k".
            music->local_folder = GlobalVariables::folder_root_music_download_cache + QLatin1Char('/') + music->musickey;
            music->status = DownloadStatus::Waiting;
            const Entity_Setting *setting = GlobalVariables::systemSetting;
            // Without a settings record the row is stored with a thread count of 0.
            music->thread_count = setting ? setting->download_thread_count : 0;
            // A refused insert leaves out its own track alone; the loop goes on with the next.
            if (db->insertMusicDownloadLog(music))
                inserted.push_back(*music);
        }
        // Rows join the queue model only once the table holds them.
        if (!transaction.commit())
            inserted.clear();
    }
    if (inserted.empty()) {
        // Every track of the answer was refused, or none was one of ours:
        // the member stays here, and nothing claims a download.
        toast(QStringLiteral("没有歌曲加入下载，请稍后再试。"));
        return;
    }
    DownloadModel *queue = queueModel();
    for (Entity_Music &music : inserted) {
        // Keeps the model at one entry per key. With no queue model the rows are in the table
        // alone.
        if (queue && !queuedInModel(music.musickey))
            queue->add(&music);
    }
    toast(answer.backInfo);
    // Closed before the signal goes out, so the dialog is out of the way when the opener changes
    // to the download tab.
    close();
    emit signal_ChangeToDownloadTab();
}
