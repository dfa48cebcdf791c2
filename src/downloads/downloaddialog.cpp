/*
 * Sells and queues one track in one of three qualities. reloadCenter takes the track and asks for
 * its prices, and handleDownloaded turns the answer into up to three quality rows. The download
 * click then splits: the low quality is checked against a daily free count and queued directly,
 * while the other two first ask the service for a paid address. Both ways end in enqueue, which
 * writes the track to the store and the download queue. The steps share m_music, the track being
 * bought, and m_replacing, the key the member agreed to download again.
 */
#include "downloads/downloaddialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "account/accountclock.h"
#include "account/alert_dialog.h"
#include "database/databasemanager.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadpaths.h"
#include "playback/downloadstatus.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/imageview.h"
#include "widgets/picturelimit.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/wrappinglabel.h"

namespace {

using PurchaseShared::queueModel;
using PurchaseShared::queuedInModel;
using PurchaseShared::store;
using PurchaseShared::styled;

constexpr int kPictureTimeoutMs = 10000;

// Text that is not a whole decimal number gives 0, so "" and "12a" both become 0 and a caller
// can't tell them from a real "0".
qint64 number(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// The mark "10" is priced in gold coins and every other mark in DJ coins: a tuiJian of "10" with a
// downBi of 5 reads "扣除 5 金币". This is display text only; the purchase does not use it.
QString coinText(const Entity_Download_Info &info)
{
    return info.tuiJian == QLatin1String("10") ? QStringLiteral("扣除 %1 金币").arg(info.downBi)
                                                : QStringLiteral("扣除 %1 DJ 币").arg(info.downBi);
}

// Marks 1 to 13 have a picture of their own, so "7" gives ":/download/down7". "-1" has one only
// when low is set. The rest, such as "0", "14" or text that is no number, falls back to down0, so
// the result is never empty.
QString badgeFor(const Entity_Download_Info &info, bool low)
{
    bool ok = false;
    const int n = info.tuiJian.toInt(&ok, 10);
    if (ok && n >= 1 && n <= 13)
        return QStringLiteral(":/download/down%1").arg(n);
    if (ok && low && n == -1)
        return QStringLiteral(":/download/down-1");
    return QStringLiteral(":/download/down0");
}

} // namespace

DownloadDialog::DownloadDialog(QWidget *parent)
    : PurchaseDialog(parent), m_pictures(new QNetworkAccessManager(this))
{
    resize(640, 633);
    setStyleSheet(QStringLiteral("font-size:12px;"));
    // initCenter puts the member and folder widgets into its layouts without creating them, so
    // initTitle has to come first.
    initTitle();
    initCenter();
    makeOverlay();
    addComboxData();
    connect(m_downloadButton, &PushButton::clicked, this, &DownloadDialog::bntDownload_Click);
}

// Defined here, where Entity_Music is a complete type, because destroying m_music deletes one.
DownloadDialog::~DownloadDialog() = default;

// --- layout ---------------------------------------------------------------------

void DownloadDialog::initTitle()
{
    makeMemberWidgets(100, 90);
    makeFolderWidgets(QSize(345, 25));
}

// Builds the widgets of one quality row without placing them. Parts a row does not have stay null:
// an empty picture name leaves out the picture, and vipMark false leaves out both the mark and its
// placeholder. Code that walks an Option must therefore test each pointer.
DownloadDialog::Option DownloadDialog::makeOption(const QString &text, const QString &picture, const QString &words,
                                                  bool vipMark)
{
    Option option;
    option.check = new QRadioButton(text);
    if (!picture.isEmpty()) {
        option.picture = new QLabel;
        option.picture->setPixmap(QPixmap(picture));
    }
    if (vipMark) {
        option.vip = new QLabel;
        const QPixmap vip = vipPicture(16);
        option.vip->setPixmap(vip);
        option.vip->setFixedSize(vip.size());
        // The "vip" property carries the answer's VIP-only state from handleDownloaded to
        // bntDownload_Click; "1" means members only. It starts at "0" so that a click before any
        // answer finds a defined value.
        option.vip->setProperty("vip", QStringLiteral("0"));
        // Shown in place of the mark when a track is not VIP-only, so that the columns to its
        // right keep roughly their position.
        option.placeholder = new QLabel;
        option.placeholder->setFixedSize(23, 12);
    }
    option.words = new QLabel(words);
    option.words->setFixedWidth(50);
    option.size = new QLabel;
    option.size->setFixedWidth(80);
    option.price = new QLabel;
    option.price->setFixedWidth(110);
    // Everything starts hidden; handleDownloaded shows just the rows the service has priced.
    for (QWidget *w : {static_cast<QWidget *>(option.check), static_cast<QWidget *>(option.picture),
                       static_cast<QWidget *>(option.vip), static_cast<QWidget *>(option.placeholder),
                       static_cast<QWidget *>(option.words), static_cast<QWidget *>(option.size),
                       static_cast<QWidget *>(option.price)}) {
        if (w) {
            w->setStyleSheet(QStringLiteral("border:none;"));
            w->hide();
        }
    }
    return option;
}

void DownloadDialog::initCenter()
{
    m_options[High] = makeOption(QStringLiteral("高音质"), QStringLiteral(":/sysButton/hq"), QStringLiteral("320kbps"), true);
    m_options[Lossless] =
        makeOption(QStringLiteral("无损音质"), QStringLiteral(":/sysButton/sqico"), QStringLiteral("无损"), true);
    m_options[Low] = makeOption(QStringLiteral("低音质"), QString(), QStringLiteral("64kbps"), false);
    // Connected before any button is checked, so the preselection made in handleDownloaded also
    // reaches the slots.
    connect(m_options[High].check, &QRadioButton::toggled, this, &DownloadDialog::chkHighToggleSlot);
    connect(m_options[Lossless].check, &QRadioButton::toggled, this, &DownloadDialog::chkHigh3ToggleSlot);
    connect(m_options[Low].check, &QRadioButton::toggled, this, &DownloadDialog::chkLowToggleSlot);

    auto *body = new QWidget;
    // Taller than the 600 pixel scroll area it goes into, which is why the dialog scrolls
    // vertically even with a short title.
    body->setMinimumSize(630, 850);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, -6, 0, 0);

    // Member band.
    QWidget *band = makeMemberBand();
    band->setFixedSize(630, 55);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    bandRow->setSpacing(0);
    QVBoxLayout *nameColumn = bandColumn(m_nameLabel, m_vipMark);
    QVBoxLayout *coinColumn = bandColumn(m_djLabel, m_goldLabel);
    bandRow->addSpacing(2);
    bandRow->addWidget(m_avatar);
    bandRow->addSpacing(2);
    bandRow->addLayout(nameColumn);
    bandRow->addSpacing(2);
    bandRow->addLayout(coinColumn);
    bandRow->addSpacing(2);
    bandRow->addWidget(m_chongButton);
    bandRow->addSpacing(2);
    bandRow->addWidget(m_jinBiButton);
    bandRow->addSpacing(2);
    bandRow->addWidget(m_changeUserButton);
    bandRow->addStretch();
    column->addWidget(band, 0, Qt::AlignTop);
    column->addSpacing(10);

    m_titleLabel = new WrappingLabel;
    m_titleLabel->setStyleSheet(QStringLiteral("width:90%;color:#004366;font-size:14px;"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // The body keeps the width it was built with: a long title of the
    // service's takes more lines instead of being cut at both ends, also
    // one without a blank to break at.
    m_titleLabel->setWordWrap(true);
    column->addWidget(m_titleLabel);
    column->addSpacing(10);

    // Quality row.
    m_badgeLabel = new QLabel;
    // The three radio buttons all end up as children of this box, and Qt makes radio buttons with
    // the same parent exclude each other. Moving one to another parent would let two qualities be
    // checked at once.
    auto *box = new QWidget;
    box->setFixedSize(486, 86);
    box->setStyleSheet(QStringLiteral("background-color:#eeeeee;border:1px solid #c5c5c5;"));
    auto *options = new QVBoxLayout(box);
    options->setContentsMargins(5, 5, 5, 5);
    for (int q : {High, Lossless, Low}) {
        const Option &option = m_options[q];
        auto *row = new QHBoxLayout;
        row->addSpacing(5);
        row->addWidget(option.check);
        // The low row has no picture, mark or placeholder. The fixed gap fills their place and
        // keeps null pointers away from addWidget.
        if (q == Low) {
            row->addSpacing(62);
        } else {
            row->addWidget(option.picture);
            row->addWidget(option.vip);
            row->addWidget(option.placeholder);
            row->addSpacing(10);
        }
        row->addWidget(option.words);
        row->addWidget(option.size);
        row->addWidget(option.price);
        row->addStretch();
        options->addLayout(row);
    }
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addSpacing(20);
    qualityRow->addWidget(m_badgeLabel);
    qualityRow->addSpacing(10);
    qualityRow->addWidget(box);
    qualityRow->addStretch();
    column->addLayout(qualityRow);
    column->addSpacing(10);

    column->addLayout(makeFolderRow(30));
    column->addSpacing(3);
    column->addWidget(styled(QStringLiteral("下载目录请不要直接下载到U盘或移动存储上，否则可能下载不成功。"),
                             "color:#0070c0;margin-left:76px;"));
    column->addSpacing(10);

    m_countLabel = new QLabel;
    m_countLabel->hide();
    auto *downloadRow = new QHBoxLayout;
    downloadRow->addStretch();
    downloadRow->addWidget(m_downloadButton, 0, Qt::AlignCenter);
    downloadRow->addSpacing(5);
    downloadRow->addWidget(m_countLabel);
    downloadRow->addStretch();
    column->addLayout(downloadRow);
    column->addSpacing(10);

    m_spectrumLabel = new QLabel;
    column->addWidget(m_spectrumLabel, 0, Qt::AlignCenter);
    column->addSpacing(10);
    column->addWidget(styled(QStringLiteral("温馨提示：1.点击“立即下载”后将会扣除下载所需要的分数，请谨慎操作；"),
                             "color:red;margin-left:50px;"));
    column->addSpacing(4);
    column->addWidget(styled(QStringLiteral("2.同一首音乐且相同音质在365天内重复下载不再扣分；"),
                             "color:#999999;margin-left:110px;"));
    column->addSpacing(4);
    column->addWidget(styled(QStringLiteral("3.低音质为经过压缩处理的64kbps，每天限免费下载10首低音质。"),
                             "color:#999999;margin-left:110px;"));
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setFixedSize(640, 600);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body is taller than the area, and a long title or spectrum picture
    // can push the hints below its edge: Tab stops here so that the arrow and
    // page keys can scroll, and the stop shows its ring as a button's does.
    // A click leaves the focus where it was, as on the green buttons.
    scroll->setObjectName(QStringLiteral("bodyScroll"));
    scroll->setFocusPolicy(Qt::TabFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#bodyScroll { border: 2px solid transparent; }"
                                         "QScrollArea#bodyScroll:focus { border-color: #016bae; }"));
    // The body's layout has to be set before this call, as QScrollArea requires. The area takes
    // ownership of the body and, not being set resizable, does not stretch it to its own size.
    scroll->setWidget(body);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 0, 6, 6);
    outer->addSpacing(5);
    outer->addLayout(makeTitleRow(QStringLiteral("下载提示")));
    outer->addWidget(scroll);
    outer->addStretch();
}

// --- opening and prices -----------------------------------------------------------------

void DownloadDialog::reloadCenter(PlayListItem *item)
{
    if (!item)
        return;
    auto *music = new Entity_Music;
    music->id = number(item->value(PlayListItem::Id));
    music->musicid = number(item->value(PlayListItem::MusicId));
    music->name = item->value(PlayListItem::Name);
    music->playtime = item->value(PlayListItem::PlayTime);
    music->filesize = item->value(PlayListItem::FileSize);
    music->uploadhy = item->value(PlayListItem::UploadHy);
    music->downdjbi = item->value(PlayListItem::DownDjbi);
    music->TuiJian = item->value(PlayListItem::TuiJian);
    music->status = item->value(PlayListItem::Status);
    music->upload_url = item->value(PlayListItem::UploadUrl);
    music->local_url = item->value(PlayListItem::LocalUrl);
    music->local_folder = item->value(PlayListItem::LocalFolder);
    music->format = item->value(PlayListItem::Format);
    music->musickey = item->value(PlayListItem::MusicKey);
    music->ding = item->value(PlayListItem::Ding);
    music->cai = item->value(PlayListItem::Cai);
    music->MusicType = int(number(item->value(PlayListItem::MusicType)));
    music->HYhomeID = item->value(PlayListItem::HYhomeID);
    music->filelength = number(item->value(PlayListItem::FileLength));
    // Ownership of the new object passes to the overload below.
    reloadCenter(music);
}

// Takes ownership of music: the previous track is deleted here and this one when it is replaced or
// the dialog goes, so the caller must pass a heap object and not delete it. With null the price
// query gets an empty id, and the download click does nothing because it tests m_music.
void DownloadDialog::reloadCenter(Entity_Music *music)
{
    // The overlay stays up until handleDownloaded hides it.
    m_overlay->show();
    m_music.reset(music);
    const QString id = m_music ? QString::number(m_music->musicid) : QString();
    startPriceQuery(id, false, [this](const QList<Entity_Download_Info> &prices) { handleDownloaded(prices); });
    fillMemberBand();
}

// Rebuilds the quality rows from the answer. Title, track id and badge are overwritten by each
// entry, so the last one decides. An empty list leaves all rows hidden and loads no spectrum.
void DownloadDialog::handleDownloaded(const QList<Entity_Download_Info> &prices)
{
    m_overlay->hide();
    // Stored before any button is checked: setChecked emits toggled at once, and showCount then
    // searches m_prices for the download count.
    m_prices = prices;
    // The same widgets serve every track, so rows left from the previous one are hidden before the
    // new answer shows its own.
    for (const Option &option : m_options) {
        for (QWidget *w : {static_cast<QWidget *>(option.check), static_cast<QWidget *>(option.picture),
                           static_cast<QWidget *>(option.vip), static_cast<QWidget *>(option.placeholder),
                           static_cast<QWidget *>(option.words), static_cast<QWidget *>(option.size),
                           static_cast<QWidget *>(option.price)}) {
            if (w)
                w->hide();
        }
    }
    m_countLabel->setText(QStringLiteral("0人下载"));
    bool highChosen = false;
    int spectrumId = 0;
    QString spectrumName;
    QString badge;
    for (const Entity_Download_Info &info : prices) {
        m_titleLabel->setText(info.DJNAME);
        spectrumId = info.ID;
        Option *option = nullptr;
        // The service's codes are not in the order of the rows: 0 is high, 2 is lossless and 1 is
        // low. An entry with another code gets no row, though its title and id have already been
        // taken.
        if (info.quality == 0)
            option = &m_options[High];
        else if (info.quality == 2)
            option = &m_options[Lossless];
        else if (info.quality == 1)
            option = &m_options[Low];
        if (!option)
            continue;
        option->check->show();
        if (option->picture)
            option->picture->show();
        if (option->vip) {
            // Reset first, or a mark left by the previous track would make this one VIP-only too.
            option->vip->setProperty("vip", QStringLiteral("0"));
            if (isVipOnly(info.tuiJian)) {
                option->vip->show();
                option->vip->setProperty("vip", QStringLiteral("1"));
            } else {
                option->placeholder->show();
            }
            // Inside the vip test on purpose of effect: only the high and lossless rows have that
            // label, so a low entry never supplies the spectrum picture's name.
            spectrumName = info.pingPuTu;
        }
        option->words->show();
        // A FILESIZE of 9.5 reads "9.5MB/mp3", or "9.5MB/flac" for quality 2.
        option->size->setText(QStringLiteral("%1MB/%2").arg(info.FILESIZE,
                                                          info.quality == 2 ? QStringLiteral("flac") : QStringLiteral("mp3")));
        option->size->show();
        option->price->setText(coinText(info));
        option->price->show();
        badge = badgeFor(info, info.quality == 1);
        // High wins the preselection whatever the order of the entries: coming after low it takes
        // the check over, and coming before it highChosen keeps low from taking it back. Lossless
        // is not preselected, so a track priced only in lossless leaves the choice to the member.
        if (info.quality == 0) {
            option->check->setChecked(true);
            highChosen = true;
        } else if (info.quality == 1 && !highChosen) {
            option->check->setChecked(true);
        }
    }
    m_badgePicture = badge;
    if (!badge.isEmpty()) {
        const QPixmap picture(badge);
        m_badgeLabel->setPixmap(picture);
        m_badgeLabel->setFixedSize(picture.size());
    }
    if (!spectrumName.isEmpty())
        loadTupu(spectrumName, true, spectrumId);
}

// Fetches the spectrum picture and shows it when it arrives. The track id selects the media
// server, high selects which kind of server, and the name is appended to the base address without
// a separator. An id of 0, no server or a failed request ends quietly and leaves the label
// unchanged.
void DownloadDialog::loadTupu(const QString &name, bool high, int trackId)
{
    if (trackId == 0)
        return;
    const QString base =
        GlobalVariables::lookupServer(high ? GlobalVariables::HighDownload : GlobalVariables::LowPlay, trackId);
    if (base.isEmpty())
        return;
    // The text is read as already encoded, so percent escapes in the name are kept and not escaped
    // a second time.
    const QUrl url = QUrl::fromEncoded((base + name).toUtf8());
    // A picture from the media servers only: nothing but http(s) is fetched.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    QNetworkRequest request(url);
    // A stalled transfer is aborted after ten seconds. The abort also emits finished, so the
    // handler below still runs and releases the reply.
    request.setTransferTimeout(kPictureTimeoutMs);
    QNetworkReply *reply = m_pictures->get(request);
    PictureLimit::capDownload(reply);
    // No local loop: the answer arrives like any other event, and the reply
    // goes with the dialog's own manager.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Comes before the error test so that failed replies are released too.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        // Data that cannot be decoded gives a null pixmap, which is dropped just below.
        const QPixmap picture = QPixmap::fromImage(PictureLimit::fromData(reply->readAll()));
        if (picture.isNull())
            return;
        // The label is 20 pixels narrower than the picture, so part of its width is cut off: 600
        // by 200 is shown as 580 by 200. qMax keeps a picture under 20 pixels wide from giving a
        // negative width.
        m_spectrumLabel->setFixedSize(qMax(0, picture.width() - 20), picture.height());
        m_spectrumLabel->setPixmap(picture);
    });
}

// toggled fires for the button being switched off as well as for the one switched on. The checked
// test lets only the latter write the label, so the order of the two signals does not matter.
void DownloadDialog::showCount(Quality quality)
{
    if (!m_options[quality].check->isChecked())
        return;
    // Turns the row back into the service's quality code; it must stay the reverse of the mapping
    // in handleDownloaded.
    const int wanted = quality == High ? 0 : (quality == Lossless ? 2 : 1);
    for (const Entity_Download_Info &info : qAsConst(m_prices)) {
        if (info.quality == wanted)
            m_countLabel->setText(QStringLiteral("(%1人下载)").arg(info.downCount));
    }
}

void DownloadDialog::chkHighToggleSlot()
{
    showCount(High);
}

// Serves the lossless button.
void DownloadDialog::chkHigh3ToggleSlot()
{
    showCount(Lossless);
}

void DownloadDialog::chkLowToggleSlot()
{
    showCount(Low);
}

// --- the purchase ---------------------------------------------------------------------------

bool DownloadDialog::alreadyHave(const QString &musickey) const
{
    return (store() && store()->findMusicDownloadLog(musickey)) || queuedInModel(musickey);
}

// Runs for the button and again from bntReDownload_Click. Each refusal returns before anything is
// charged or queued, and the paid way returns with its request still running;
// handleReqDownloadInfo finishes it.
void DownloadDialog::bntDownload_Click()
{
    // One charging request at a time.
    if (isBusy() || !m_music)
        return;
    if (!takeDownloadFolder())
        return;
    const qint64 musicid = m_music->musicid;
    Target target;
    // The free way: no address is requested from the service, and enqueue works with the
    // upload_url the track already has.
    if (m_options[Low].check->isChecked()) {
        target.format = QStringLiteral("64k");
        target.musickey = QStringLiteral("%1_64k").arg(musicid);
        target.folder = GlobalVariables::folder_root_music_64k;
        // A key equal to m_replacing has already been confirmed. Without that test the rerun after
        // the member's OK would ask the same question again.
        if (target.musickey != m_replacing && alreadyHave(target.musickey)) {
            askReDownload(target.musickey);
            return;
        }
        // Asked last, just before queuing. It only checks the count; enqueue raises it.
        if (!freeQuotaAllows())
            return;
        enqueue(target, false, QString());
        return;
    }
    const bool high = m_options[High].check->isChecked();
    if (!high && !m_options[Lossless].check->isChecked()) {
        toast(QStringLiteral("请选择下载的音乐类型."));
        return;
    }
    const Option &option = m_options[high ? High : Lossless];
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    // The property was set by handleDownloaded for the row now checked, so high and lossless are
    // judged separately.
    if (option.vip->property("vip").toString() == QLatin1String("1") && user
        && user->HYVIP == QLatin1String("0")) {
        showTopUpAlert(QStringLiteral("您还不是VIP会员，不能下载精品、原创、大赛的作品，请先升级VIP会员后再下载。"));
        return;
    }
    target.format = high ? QStringLiteral("320k") : QStringLiteral("flac");
    // Track 123 gives "123_320k" or "123_flac". The same key names the log row, the queue row and
    // the cache folder.
    target.musickey = QStringLiteral("%1_%2").arg(musicid).arg(target.format);
    target.folder = high ? GlobalVariables::folder_root_music_320k : GlobalVariables::folder_root_music_flac;
    if (target.musickey != m_replacing && alreadyHave(target.musickey)) {
        askReDownload(target.musickey);
        return;
    }
    // The request calls lossless "sq", while the key and the file format say "flac"; the two words
    // must not be swapped.
    const QString quality = high ? QStringLiteral("320k") : QStringLiteral("sq");
    // target is captured by value because the answer comes after this function has returned, when
    // the member may have checked another quality. What is queued is what was asked for.
    startAddressRequest(QString::number(musicid), quality,
                        [this, target](const PurchaseAnswer &answer) { handleReqDownloadInfo(answer, target); });
}

// Asks whether to download a held track again. The caller returns afterwards; only OK carries on,
// through bntReDownload_Click.
void DownloadDialog::askReDownload(const QString &musickey)
{
    // Set before the alert runs, since its OK slot reads the key.
    m_reDownloadKey = musickey;
    Alert_Dialog *alert = newAlert();
    alert->setInfo(QStringLiteral("温馨提示"), QStringLiteral("您当前要下载的这首已经在下载完成里，是否需要重新下载这首音乐."),
                   QPixmap(QStringLiteral(":/sysButton/alert_error")), 1);
    connect(alert, &Alert_Dialog::OK, this, &DownloadDialog::bntReDownload_Click);
    runModal(alert);
}

void DownloadDialog::bntReDownload_Click()
{
    if (m_reDownloadKey.isEmpty())
        return;
    // The rows go only once the new download is queued: a purchase the
    // service refuses, or never answers, leaves the member's download as
    // it was.
    m_replacing = m_reDownloadKey;
    // Goes through the whole click again, so the folder, quota and VIP checks still apply. Only
    // the question is skipped, and only if the checked quality still gives the confirmed key.
    bntDownload_Click();
}

// Removes the old rows of a key confirmed for replacement and does nothing for any other. The
// confirmation is used up here, so a later download of the same key asks again. Do not pass
// m_replacing itself: it is cleared before the key is used.
void DownloadDialog::dropReplaced(const QString &musickey)
{
    if (musickey.isEmpty() || musickey != m_replacing)
        return;
    m_replacing.clear();
    PurchaseShared::dropDownloadRows({musickey});
}

// Tells whether today's free count leaves room, and starts a new count when the stored date is not
// today. Without settings nothing can be counted, so the answer is no.
bool DownloadDialog::freeQuotaAllows()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    if (!setting)
        return false;
    const QString today = AccountClock::today().toString(QStringLiteral("yyyy-MM-dd"));
    if (setting->downloadeddate == today) {
        // The count holds downloads already queued, so reaching kFreePerDay refuses the next one.
        if (setting->downloaded64kcount >= kFreePerDay) {
            toast(QStringLiteral("每天只可以下载10首免费低音质歌曲."));
            return false;
        }
        return true;
    }
    // A new day: the date and its count are stored together. The count is
    // otherwise stored only when a download is queued, and a queue that
    // fails to take this one would leave yesterday's count under today's
    // date for the next start.
    setting->downloadeddate = today;
    setting->downloaded64kcount = 0;
    if (store())
        store()->updateScript({{QStringLiteral("downloadeddate"), today}, {QStringLiteral("downloaded64kcount"), 0}});
    return true;
}

// Finishes a paid request. A refused answer stops at acceptAnswer with the track unchanged and
// nothing queued.
void DownloadDialog::handleReqDownloadInfo(const PurchaseAnswer &answer, const Target &target)
{
    if (!acceptAnswer(answer))
        return;
    if (answer.urls.isEmpty()) {
        // Accepted, but nothing to fetch: the balances are the answer's,
        // nothing is queued.
        toast(QStringLiteral("添加下载失败，请稍后再试."));
        return;
    }
    // One id was requested, so only the first address is used.
    const Entity_Download_Url &bought = answer.urls.first();
    // Must be set before enqueue, which builds the local file name from it. musicid stays as it
    // was, while id takes the answer's value.
    m_music->upload_url = bought.downloadURL;
    m_music->name = bought.DJNAME;
    m_music->filesize = bought.FILESIZE;
    m_music->id = bought.ID;
    enqueue(target, true, answer.backInfo);
}

// Common end of the free and the paid way: fills in the track's download fields, stores it, queues
// it and closes the dialog. Needs m_music to be set and its upload_url to be final. backInfo is
// shown only when paid is true.
void DownloadDialog::enqueue(const Target &target, bool paid, const QString &backInfo)
{
    Entity_Music *music = m_music.get();
    music->format = target.format;
    music->musickey = target.musickey;
    music->local_url = target.folder + QLatin1Char('/')
        + DownloadPaths::safeFileName(music->upload_url, target.musickey, target.format);
    // One cache folder per key, so two qualities of the same track do not share their partial
    // data.
    music->local_folder = GlobalVariables::folder_root_music_download_cache + QLatin1Char('/') + target.musickey;
    music->status = DownloadStatus::Waiting;
    Entity_Setting *setting = GlobalVariables::systemSetting;
    music->thread_count = setting ? setting->download_thread_count : 0;
    // Old rows with this key go before the insert; afterwards the removal by key could hit the new
    // row as well.
    dropReplaced(target.musickey);
    // Without a stored row nothing is queued, the free count is not raised and the dialog stays
    // open.
    if (!store() || !store()->insertMusicDownloadLog(music)) {
        toast(QStringLiteral("添加音乐下载失败."));
        return;
    }
    DownloadModel *queue = queueModel();
    if (!paid) {
        if (setting) {
            // Counted only after the insert has succeeded, and written to the store at once so
            // that a restart keeps it.
            ++setting->downloaded64kcount;
            store()->updateSetting_Field(QStringLiteral("downloaded64kcount"),
                                         QString::number(setting->downloaded64kcount));
        }
        if (queue)
            queue->add(music);
        toast(QStringLiteral("成功添加音乐下载."));
    } else {
        // Another quality of the same track is another row.
        if (queue && !queuedInModel(target.musickey))
            queue->add(music);
        toast(backInfo);
    }
    // Reached only when the track has been stored; the signal comes after the dialog has closed.
    close();
    emit signal_ChangeToDownloadTab();
}
