/*
 * Runs the dialog that sends local tracks to the phone. The constructor reads the local tracks and
 * the transfer queue from the database and fills one table from each; row n of a table stands for
 * entry n of its list, so the two must change together. Sending writes the chosen tracks to the
 * queue in the database, reads the queue back and starts the server if it is idle. The server's
 * signals then update the progress text or cause another reading of the queue. The dialog owns the
 * tracks in both lists and deletes them when they are replaced or when it closes for good.
 */
#include "transfer/transfermusicdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidgetItem>
#include <QTextDocument>

#include "database/databasemanager.h"
#include "playback/playlistitem.h"
#include "transfer/musicconnecttransferingtablewidget.h"
#include "transfer/musicconnecttransfertablewidget.h"
#include "transfer/musicutils.h"
#include "transfer/phonelink/musicfilesenderserver.h"
#include "transfer/transfermusic_ui.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"
#include "widgets/skinbackground.h"

namespace {

// May be null, so callers test it. It is asked for anew at each use instead of being kept.
DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

// The cell holds the text shortened to width pixels; the tooltip is made from the full text.
QTableWidgetItem *textItem(const QFont &font, const QString &text, int width)
{
    auto *item = new QTableWidgetItem(MusicUtils::Widget::elidedText(font, text, Qt::ElideRight, width));
    item->setToolTip(MusicUtils::Widget::plainTooltip(text));
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// A format other than "320k" or "flac" still gets an item, only without an icon.
QTableWidgetItem *qualityItem(const QString &format)
{
    auto *item = new QTableWidgetItem;
    if (format == QLatin1String("320k"))
        item->setIcon(QIcon(QStringLiteral(":/sysButton/hq")));
    else if (format == QLatin1String("flac"))
        item->setIcon(QIcon(QStringLiteral(":/sysButton/sq")));
    return item;
}

// The text goes under Qt::UserRole + 5, not the display role. The queue's key column is read back
// through the same role, so a change here must also reach slot_send_file_progress() and
// slot_delete_click().
QTableWidgetItem *labelItem(const QString &text)
{
    auto *item = new QTableWidgetItem;
    item->setData(Qt::UserRole + 5, text);
    return item;
}

// A track's size text in megabytes. Local files carry sizes such as
// "129.9 KB" or "1.2 GB"; without their unit read, every track under a
// megabyte or over a gigabyte added nothing. Other texts: every "MB", then
// every "M" removed, the rest read as a number, 0 when it is none.
double sizeInMegabytes(const QString &size)
{
    // The pattern leaves out MB on purpose of the split below: "129.9 KB" matches and gives 129.9
    // / 1024, about 0.13, while "4.5 MB" falls through to the plain number.
    static const QRegularExpression withUnit(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)\\s*(B|KB|GB|TB)$"));
    const QRegularExpressionMatch match = withUnit.match(size.trimmed());
    if (match.hasMatch()) {
        const double value = match.captured(1).toDouble();
        const QString unit = match.captured(2);
        if (unit == QLatin1String("B"))
            return value / (1024.0 * 1024.0);
        if (unit == QLatin1String("KB"))
            return value / 1024.0;
        if (unit == QLatin1String("GB"))
            return value * 1024.0;
        // Only TB is left, as the pattern admits no other unit.
        return value * 1024.0 * 1024.0;
    }
    QString text = size;
    // "MB" has to go before "M": the other way round "4.5 MB" would become "4.5 B", which is no
    // number and would count as 0.
    text.remove(QStringLiteral("MB"));
    text.remove(QStringLiteral("M"));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

TransferMusicDialog::TransferMusicDialog(QWidget *parent)
    : DropShadowDialog(parent)
    , m_ui(new Ui_TransferMusic_UI)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    m_server = MusicFileSenderServer::instance();
    // Without a server the dialog still opens and shows both lists; the other uses of m_server
    // test it too.
    if (m_server) {
        connect(m_server, &MusicFileSenderServer::signal_send_file_finished, this,
                &TransferMusicDialog::slot_send_file_finished);
        connect(m_server, &MusicFileSenderServer::signal_send_file_progress, this,
                &TransferMusicDialog::slot_send_file_progress);
        // A file that failed ends as well: with no next file to show, its
        // row would keep the share it had reached.
        connect(m_server, &MusicFileSenderServer::signal_send_file_failed, this,
                &TransferMusicDialog::slot_send_file_finished);
    }
    connect(m_ui->lstLocalMusic, &QTableWidget::itemClicked, this, &TransferMusicDialog::solt_itemClicked);

    // Both lists pass to the dialog here and must be read before the two calls below, which build
    // one row per entry.
    if (DatabaseManager *db = store()) {
        m_localItems = db->getLocalMusicList();
        m_queueItems = db->getTransferMusicList();
    }
    createAllItems();
    createAllTransferItems();

    connect(m_ui->allSelectedcheckBox, &QCheckBox::clicked, this, &TransferMusicDialog::selectedAllItems);
    connect(m_ui->bntSend, &QPushButton::clicked, this, &TransferMusicDialog::startToTransferWIFIFiles);
    connect(m_ui->lstTransferMusic, &MusicTransferItemTableWidget::signal_delete_click, this,
            &TransferMusicDialog::slot_delete_click);
    connect(m_ui->lstLocalMusic, &MusicFillItemTableWidget::signal_cell_click, this, &TransferMusicDialog::slot_cell_click);

    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    // The white title stands on the skin's band, darkened on a light skin.
    m_ui->background->setPixmap(SkinShade::stretchedWithBand(loadSkinPicture(skinBackgroundPicture(skin)), size(),
                                                             m_ui->backgroundMask->y(), Qt::SmoothTransformation));

    m_ui->bntClose2->setPicName(QStringLiteral(":/sysButton/close"));

    // The storage figures are read once, when the dialog is built; no slot here refreshes them.
    const MusicUtils::Phone::Room room = MusicUtils::Phone::pairedRoom();
    MusicUtils::Phone::showUsage(m_ui->progressBar, room);
    m_ui->lblUsage->setText(MusicUtils::Phone::gigabytesText(room.used()));
    m_ui->lblAva->setText(MusicUtils::Phone::sizeText(room.free));

    setStyleSheet(QStringLiteral("font-size:12px;"));

    // The model is the phone's own text, of any length: what does not fit
    // its label ends in "…" and is whole in the tooltip.
    MusicUtils::Widget::setElidedText(m_ui->lblMobileModel, GlobalVariables::mobile_model,
                                      m_ui->lblMobileModel->width());
}

// m_ui holds only pointers: the widgets are children of the dialog and are destroyed later by the
// base class, so deleting m_ui does not delete them. The tables are emptied before the tracks
// behind their rows go.
TransferMusicDialog::~TransferMusicDialog()
{
    m_ui->lstLocalMusic->clear();
    m_ui->lstTransferMusic->clear();
    qDeleteAll(m_localItems);
    qDeleteAll(m_queueItems);
    delete m_ui;
}

int TransferMusicDialog::exec()
{
    return QDialog::exec();
}

// The comparison is literal, so "stoped" must keep its spelling. Any other status, an empty one
// included, reads as failed.
QString TransferMusicDialog::statusText(const QString &status)
{
    if (status == QLatin1String("saved"))
        return QStringLiteral("等待中");
    if (status == QLatin1String("started"))
        return QStringLiteral("传输中");
    if (status == QLatin1String("stoped"))
        return QStringLiteral("暂停中");
    if (status == QLatin1String("finished"))
        return QStringLiteral("发送成功");
    return QStringLiteral("失败");
}

void TransferMusicDialog::createAllItems()
{
    MusicConnectTransferTableWidget *table = m_ui->lstLocalMusic;
    table->clear();
    // click() and not setChecked(), because only click() emits clicked(), the signal that
    // selectedAllItems() is connected to.
    if (m_ui->allSelectedcheckBox->isChecked())
        m_ui->allSelectedcheckBox->click();
    table->setRowCount(m_localItems.size());
    for (int row = 0; row < m_localItems.size(); ++row) {
        const PlayListItem *track = m_localItems.at(row);
        auto *check = new QTableWidgetItem;
        // The tick of the row, off at first; selectedAllItems() writes the same role.
        check->setData(Qt::UserRole + 1, false);
        table->setItem(row, 0, check);
        table->setItem(row, 1, textItem(font(), track->value(PlayListItem::Name), 265));
        table->setItem(row, 2, qualityItem(track->value(PlayListItem::Format)));
        table->setItem(row, 3, textItem(font(), track->value(PlayListItem::FileSize), 80));
    }
}

void TransferMusicDialog::createAllTransferItems()
{
    MusicConnectTransferingTableWidget *table = m_ui->lstTransferMusic;
    table->clear();
    table->setRowCount(m_queueItems.size());
    for (int row = 0; row < m_queueItems.size(); ++row) {
        const PlayListItem *track = m_queueItems.at(row);
        // Numbers shown to the user start at 1, so row 0 reads "1".
        table->setItem(row, 0, labelItem(QString::number(row + 1)));
        table->setItem(row, 1, textItem(font(), track->value(PlayListItem::Name), 220));
        table->setItem(row, 2, qualityItem(track->value(PlayListItem::Format)));
        table->setItem(row, 3, textItem(font(), track->value(PlayListItem::FileSize), 60));
        table->setItem(row, 4, labelItem(statusText(track->value(PlayListItem::Status))));
        // The key ties the row to its file: progress and deletion find their track by it, not by
        // row number.
        table->setItem(row, 5, labelItem(track->value(PlayListItem::MusicKey)));
    }
}

// Reads the new queue first, then drops the rows, the old tracks and finally swaps the lists.
// Pointers into m_queueItems and cells of the table taken before the call are invalid after it,
// and a remembered row may stand for another file. Without a database the queue becomes empty.
void TransferMusicDialog::reloadQueue()
{
    QList<PlayListItem *> fresh;
    if (DatabaseManager *db = store())
        fresh = db->getTransferMusicList();
    m_ui->lstTransferMusic->clear();
    qDeleteAll(m_queueItems);
    m_queueItems = fresh;
    createAllTransferItems();
}

void TransferMusicDialog::selectedAllItems(bool check)
{
    MusicConnectTransferTableWidget *table = m_ui->lstLocalMusic;
    for (int row = 0; row < table->rowCount(); ++row) {
        // A row may have no item yet, so each cell is tested before it is written.
        if (QTableWidgetItem *cell = table->item(row, 0))
            cell->setData(Qt::UserRole + 1, check);
    }
    if (check) {
        m_ui->allSelectedcheckBox->setText(tr("allcanceled"));
        table->selectAll();
    } else {
        m_ui->allSelectedcheckBox->setText(tr("allselected"));
        table->clearSelection();
        // clearSelection() leaves the current cell as it is; the invalid index drops that as well.
        table->setCurrentIndex(QModelIndex());
    }
    updateSummary();
}

void TransferMusicDialog::slot_cell_click()
{
    updateSummary();
}

// The rows index m_localItems, and value() gives null for a row outside it, which then adds
// nothing to the sum. Tracks of "1.5 GB" and "512 KB" give 1536 + 0.5, shown as 1536.50 MB.
void TransferMusicDialog::updateSummary()
{
    const QList<int> rows = m_ui->lstLocalMusic->getSelectedItems();
    double sum = 0;
    for (int row : rows) {
        if (const PlayListItem *track = m_localItems.value(row))
            sum += sizeInMegabytes(track->value(PlayListItem::FileSize));
    }
    m_ui->lblSummary->setText(QStringLiteral("已选 %0 首歌   |  共 %1 MB").arg(rows.size()).arg(sum, 0, 'f', 2));
}

// Tracks already in the queue lead to a question first. Accepting removes those entries, and
// startFiles() then inserts the tracks afresh; any other answer goes on without the removal. When
// no message box exists, the tracks go straight to startFiles().
void TransferMusicDialog::startToTransferWIFIFiles()
{
    DatabaseManager *db = store();
    if (!db)
        return;
    const QList<PlayListItem *> checked = checkedLocalItems();
    QStringList queued;
    for (PlayListItem *track : qAsConst(checked)) {
        if (db->checkTransferMusicList(track))
            queued << track->value(PlayListItem::MusicId);
    }
    if (!queued.isEmpty() && GlobalVariables::msg_box) {
        MsgBox *box = GlobalVariables::msg_box;
        box->setInfo(QStringLiteral("问题"), QStringLiteral("部分文件已经存在右边列表，你想删除或忽略吗?"),
                     QPixmap(QStringLiteral(":/sysButton/attention")), false);
        box->setText(QStringLiteral("删除"), QStringLiteral("忽略"));
        // The box runs its own event loop: the dialog may be gone after it,
        // and its list may have been read again, so the tracks are taken
        // from the selection anew afterwards.
        QPointer<TransferMusicDialog> self(this);
        const int answer = box->exec();
        if (!self)
            return;
        // The database is looked up again, as the pointer taken before the box may be out of date.
        // The ids go over as one text, such as "12,15,20".
        if (answer == QDialog::Accepted && store())
            store()->deleteTransferMusicLists(queued.join(QLatin1Char(',')));
        startFiles(checkedLocalItems());
        return;
    }
    startFiles(checked);
}

// The pointers are borrowed from m_localItems: the caller must not delete them or keep them once
// that list is replaced.
QList<PlayListItem *> TransferMusicDialog::checkedLocalItems() const
{
    QList<PlayListItem *> checked;
    const QList<int> rows = m_ui->lstLocalMusic->getSelectedItems();
    for (int row : rows) {
        if (PlayListItem *track = m_localItems.value(row))
            checked << track;
    }
    return checked;
}

// Inserts before reloading, so the new rows show at once. SendFile() is called only when the
// server is idle, and also for an empty checked list, so entries already queued can be started
// without choosing a track.
void TransferMusicDialog::startFiles(const QList<PlayListItem *> &checked)
{
    DatabaseManager *db = store();
    if (!db)
        return;
    for (PlayListItem *track : checked)
        db->insertTransferMusicList(track);
    reloadQueue();
    if (m_server && !m_server->isSending())
        m_server->SendFile();
}

// m_progressRow remembers the row of the file under way, which saves a search at each signal. The
// key in that row is compared every time, because a reload may have moved the rows; -1 means the
// row is not known.
void TransferMusicDialog::slot_send_file_progress(QString musickey, int percent)
{
    MusicConnectTransferingTableWidget *table = m_ui->lstTransferMusic;
    // A row past the end has no item and gives a null text, so an outdated m_progressRow counts as
    // a mismatch instead of being read.
    auto keyOf = [table](int row) {
        const QTableWidgetItem *cell = table->item(row, 5);
        return cell ? cell->data(Qt::UserRole + 5).toString() : QString();
    };
    auto find = [&]() {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (keyOf(row) == musickey)
                return row;
        }
        return -1;
    };
    if (m_progressRow >= 0 && keyOf(m_progressRow) != musickey) {
        // Another file is under way: the one before it has ended one way or
        // another, and its row shows how once the queue is read again.
        reloadQueue();
        m_progressRow = -1;
    }
    // The search comes after the reload above, since only the new rows have valid numbers. A key
    // that is not in the queue leaves -1, and the signal is dropped.
    if (m_progressRow < 0)
        m_progressRow = find();
    if (m_progressRow < 0)
        return;
    // For 45 the cell reads "发送45%": %0 is replaced and the last % stays. The text lives in the
    // table only, and the next reload puts the stored status back.
    if (QTableWidgetItem *cell = table->item(m_progressRow, 4))
        cell->setData(Qt::UserRole + 5, QStringLiteral("发送%0%").arg(percent));
}

// Serves success and failure alike, as the outcome is taken from the status in the database. The
// remembered row is dropped because the reload rebuilt the table.
void TransferMusicDialog::slot_send_file_finished()
{
    reloadQueue();
    m_progressRow = -1;
}

void TransferMusicDialog::solt_itemClicked(QTableWidgetItem *)
{
}

void TransferMusicDialog::slot_delete_click(int row, int)
{
    // The rows below the deleted one move up, so a remembered row could point at the wrong file.
    m_progressRow = -1;
    const QTableWidgetItem *cell = m_ui->lstTransferMusic->item(row, 5);
    if (!cell)
        return;
    // Copied before reloadQueue(), which destroys the cell.
    const QString key = cell->data(Qt::UserRole + 5).toString();
    const QString sending = m_server ? m_server->sendingKey() : QString();
    // A null key means that nothing is being sent, or that there is no server. The transfer of
    // this file is stopped before its entry is removed from the database.
    if (!sending.isNull() && sending == key)
        m_server->StopSendFiles();
    if (DatabaseManager *db = store())
        db->deleteTransferMusicList(key);
    reloadQueue();
    // Tested after the reload, so m_queueItems already lacks the deleted track; the server is told
    // only when no entry is left.
    if (m_queueItems.isEmpty() && m_server)
        m_server->queueEmptied();
}

// Connected through its name in setupUi(), so there is no connect() for it in the constructor.
void TransferMusicDialog::on_bntClose2_clicked()
{
    close();
}
