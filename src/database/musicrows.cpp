#include "database/musicrows.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "playback/entity_music.h"
#include "database/celltexts.h"
#include "database/sqlitereader.h"
#include "database/sqlitestatement.h"
#include "playback/playlistitem.h"
#include "utility/cores.h"

namespace {

struct Column
{
    const char *name;
    int key;
};

// The twenty music-row columns in table order, with the item key each one
// fills when a row is read.
const Column kColumns[] = {
    {"musicid", PlayListItem::MusicId},
    {"name", PlayListItem::Name},
    {"playtime", PlayListItem::PlayTime},
    {"filesize", PlayListItem::FileSize},
    {"uploadhy", PlayListItem::UploadHy},
    {"downdjbi", PlayListItem::DownDjbi},
    {"TuiJian", PlayListItem::TuiJian},
    {"status", PlayListItem::Status},
    {"upload_url", PlayListItem::UploadUrl},
    {"local_url", PlayListItem::LocalUrl},
    {"local_folder", PlayListItem::LocalFolder},
    {"format", PlayListItem::Format},
    {"Album", PlayListItem::Album},
    {"musickey", PlayListItem::MusicKey},
    {"ding", PlayListItem::Ding},
    {"cai", PlayListItem::Cai},
    {"musictype", PlayListItem::MusicType},
    {"HYhomeID", PlayListItem::HYhomeID},
    {"sortkey", PlayListItem::SortKey},
    {"filelength", PlayListItem::FileLength},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr int kMusicIdColumn = 0;
constexpr int kUploadUrlColumn = 8;
constexpr int kLocalUrlColumn = 9;
constexpr int kMusicKeyColumn = 13;

const QString kSaved = QStringLiteral("saved");

} // namespace

QString MusicRows::selectColumns(const QString &prefix)
{
    QStringList names;
    for (const Column &c : kColumns)
        names << prefix + QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

QString MusicRows::insertColumns()
{
    QStringList names;
    for (int i = 0; i < WriteColumnCount; ++i)
        names << QLatin1String(kColumns[i].name);
    return names.join(QStringLiteral(", "));
}

QString MusicRows::placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

namespace {

// The item of one row's twenty cells, which it takes over.
PlayListItem *itemFromCells(QString *cells, qint64 position)
{
    // A local file's row holds its path and its track key twice each; equal
    // texts share one copy, which lists of many tracks feel.
    if (cells[kLocalUrlColumn] == cells[kUploadUrlColumn])
        cells[kLocalUrlColumn] = cells[kUploadUrlColumn];
    if (cells[kMusicKeyColumn] == cells[kMusicIdColumn])
        cells[kMusicKeyColumn] = cells[kMusicIdColumn];

    // The item packs its texts in key order: set in that order, each one
    // goes after the last instead of moving the others up. Key Url holds the
    // play address again.
    struct Cell
    {
        int key;
        int column;
    };
    static const std::array<Cell, kColumnCount + 1> byKey = [] {
        std::array<Cell, kColumnCount + 1> order{};
        for (int i = 0; i < kColumnCount; ++i)
            order[size_t(i)] = {kColumns[i].key, i};
        order[kColumnCount] = {PlayListItem::Url, kUploadUrlColumn};
        std::sort(order.begin(), order.end(), [](const Cell &a, const Cell &b) { return a.key < b.key; });
        return order;
    }();
    auto *item = new PlayListItem;
    item->setIdNumber(position);
    for (const Cell &cell : byKey) {
        if (cell.key == PlayListItem::Url)
            item->setValue(cell.key, cells[cell.column]);
        else
            item->setValue(cell.key, std::move(cells[cell.column]));
    }
    return item;
}

// The column of the same row a column often repeats: a local file's path
// and key come twice, and the second of each is compared with the first
// before it is made a string.
int repeatedColumn(int column)
{
    return column == kLocalUrlColumn ? kUploadUrlColumn : column == kMusicKeyColumn ? kMusicIdColumn : -1;
}

} // namespace

PlayListItem *MusicRows::readItem(const QSqlQuery &query, int first, qint64 position)
{
    QString cells[kColumnCount];
    for (int i = 0; i < kColumnCount; ++i)
        cells[i] = cellText(query.value(first + i));
    return itemFromCells(cells, position);
}

PlayListItem *MusicRows::readItem(SqliteReader &rows, int first, qint64 position)
{
    QString cells[kColumnCount];
    for (int i = 0; i < kColumnCount; ++i) {
        const int sameAs = repeatedColumn(i);
        cells[i] = rows.text(first + i, sameAs < 0 ? -1 : first + sameAs);
    }
    return itemFromCells(cells, position);
}

namespace {

// Rows read and not yet made items: each cell as SQLite gave it, the bytes
// of the texts one after another in a buffer of the batch's own. Filling
// one is the reading thread's share of the work, so it does no more than
// copy.
struct RowBatch
{
    struct RawCell
    {
        qint64 number;   // an integer, or a real's bits
        size_t offset;   // of a text's bytes
        int size;
        CellTexts::Cell::Type type;
    };

    qint64 firstPosition = 0;
    int rows = 0;
    std::vector<RawCell> cells;
    std::vector<char> bytes;
    size_t usedBytes = 0;
    QVector<PlayListItem *> items;   // made by a helper

    RowBatch(qint64 first, int capacity)
        : firstPosition(first)
        , cells(size_t(capacity) * kColumnCount)
        , bytes(size_t(capacity) * 128)
    {
    }

    void appendRow(const SqliteReader &reader, int first)
    {
        RawCell *raw = cells.data() + size_t(rows) * kColumnCount;
        for (int i = 0; i < kColumnCount; ++i, ++raw) {
            const CellTexts::Cell cell = reader.cell(first + i);
            raw->type = cell.type;
            raw->number = cell.number;
            raw->offset = 0;
            raw->size = 0;
            if (cell.type == CellTexts::Cell::Real) {
                std::memcpy(&raw->number, &cell.real, sizeof raw->number);
            } else if (cell.type == CellTexts::Cell::Text && cell.bytes && cell.size > 0) {
                const size_t size = size_t(cell.size);
                if (usedBytes + size > bytes.size())
                    bytes.resize(qMax(bytes.size() * 2, usedBytes + size));
                std::memcpy(bytes.data() + usedBytes, cell.bytes, size);
                raw->offset = usedBytes;
                raw->size = cell.size;
                usedBytes += size;
            }
        }
        ++rows;
    }

    void makeItems()
    {
        // Rows of one batch share their repeated texts; the next batch
        // starts its own.
        CellTexts texts(kColumnCount);
        items.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            QString rowTexts[kColumnCount];
            for (int i = 0; i < kColumnCount; ++i) {
                const RawCell &raw = cells[size_t(row) * kColumnCount + size_t(i)];
                CellTexts::Cell cell;
                cell.type = raw.type;
                cell.number = raw.number;
                if (raw.type == CellTexts::Cell::Real)
                    std::memcpy(&cell.real, &raw.number, sizeof cell.real);
                cell.bytes = bytes.data() + raw.offset;
                cell.size = raw.size;
                rowTexts[i] = texts.text(i, cell, repeatedColumn(i));
            }
            items << itemFromCells(rowTexts, firstPosition + row);
        }
        // The raw rows are done with: their memory goes back for the next
        // batches to use.
        std::vector<RawCell>().swap(cells);
        std::vector<char>().swap(bytes);
    }
};

// The helper threads that make items of row batches, in the order handed
// in. The reading thread submits batches and at the end collects the items;
// the helpers touch nothing but the batches, under m_lock to take one.
class ItemMakers
{
public:
    explicit ItemMakers(int threads)
        : m_threadCount(threads)
    {
    }
    ~ItemMakers() { stop(); }
    ItemMakers(const ItemMakers &) = delete;
    ItemMakers &operator=(const ItemMakers &) = delete;

    // Hands a batch over; waits while the helpers lag this many behind, so
    // that unmade rows do not pile up.
    void submit(std::unique_ptr<RowBatch> batch)
    {
        std::unique_lock<std::mutex> locker(m_lock);
        if (!m_started) {
            m_started = true;
            try {
                for (int i = 0; i < m_threadCount; ++i)
                    m_threads.emplace_back([this] { run(); });
            } catch (const std::system_error &) {
                // No thread to be had: the ones started, or this thread
                // alone, make the items.
            }
        }
        if (m_threads.empty()) {
            locker.unlock();
            batch->makeItems();
            locker.lock();
            m_batches.push_back(std::move(batch));
            ++m_taken;
            ++m_made;
            return;
        }
        m_changed.wait(locker, [this] { return m_batches.size() - m_made < kMostWaiting; });
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
    }

    // Waits for the helpers and appends every batch's items in order.
    void collect(QList<PlayListItem *> &items)
    {
        stop();
        int total = items.size();
        for (const auto &batch : m_batches)
            total += batch->items.size();
        items.reserve(total);
        for (const auto &batch : m_batches) {
            for (PlayListItem *item : qAsConst(batch->items))
                items.append(item);
        }
        m_batches.clear();
    }

private:
    static constexpr size_t kMostWaiting = 8;

    void stop()
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            m_closed = true;
            m_changed.notify_all();
        }
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    void run()
    {
        for (;;) {
            RowBatch *batch = nullptr;
            {
                std::unique_lock<std::mutex> locker(m_lock);
                m_changed.wait(locker, [this] { return m_taken < m_batches.size() || m_closed; });
                if (m_taken == m_batches.size())
                    return;
                batch = m_batches[m_taken++].get();
            }
            batch->makeItems();
            {
                std::lock_guard<std::mutex> locker(m_lock);
                ++m_made;
                m_changed.notify_all();
            }
        }
    }

    const int m_threadCount;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<RowBatch>> m_batches;   // in the rows' order
    size_t m_taken = 0;                                  // batches a helper took
    size_t m_made = 0;                                   // batches made items
    bool m_closed = false;
    bool m_started = false;
    std::vector<std::thread> m_threads;
};

// Rows read one by one on the reading thread before helpers are worth
// starting, and the rows of a batch after them.
constexpr int kRowsReadHere = 1024;
constexpr int kBatchRows = 1024;

} // namespace

QList<PlayListItem *> MusicRows::readItems(SqliteReader &rows, int first)
{
    QList<PlayListItem *> items;
    // Most lists are short: read here, as a row at a time. (A statement
    // stepped again after its last row would start over.)
    bool more = true;
    while (items.size() < kRowsReadHere && (more = rows.next()))
        items << readItem(rows, first, items.size() + 1);
    if (!more)
        return items;
    const int helpers = qBound(0, usableCores() - 1, 2);
    if (helpers == 0 || rows.columnCount() < first + kColumnCount) {
        while (rows.next())
            items << readItem(rows, first, items.size() + 1);
        return items;
    }

    ItemMakers makers(helpers);
    qint64 position = items.size() + 1;
    std::unique_ptr<RowBatch> batch;
    while (rows.next()) {
        if (!batch)
            batch = std::make_unique<RowBatch>(position, kBatchRows);
        batch->appendRow(rows, first);
        ++position;
        if (batch->rows == kBatchRows)
            makers.submit(std::move(batch));
    }
    if (batch)
        makers.submit(std::move(batch));
    makers.collect(items);
    return items;
}

namespace {

// The numbers of the written columns; false when the item's are not whole
// numbers.
bool writtenNumbers(const PlayListItem &item, const qint64 *musicType, qint64 *musicid, qint64 *musictype)
{
    *musictype = musicType ? *musicType : 0;
    return MusicRows::wholeNumber(item.value(PlayListItem::MusicId), musicid)
        && (musicType || MusicRows::wholeNumber(item.value(PlayListItem::MusicType), musictype));
}

// The text of a written column other than the two numbers.
QString writtenText(const PlayListItem &item, int column)
{
    switch (column) {
    case MusicRows::W_status:
        return kSaved;
    case MusicRows::W_sortkey:
        return QStringLiteral("");
    default:
        return MusicRows::bindText(item.value(kColumns[column].key));
    }
}

} // namespace

bool MusicRows::valuesFromItem(const PlayListItem &item, QVariantList *values, const qint64 *musicType)
{
    qint64 musicid = 0;
    qint64 musictype = 0;
    if (!writtenNumbers(item, musicType, &musicid, &musictype))
        return false;

    QVariantList out;
    out.reserve(WriteColumnCount);
    for (int i = 0; i < WriteColumnCount; ++i) {
        if (i == W_musicid)
            out << musicid;
        else if (i == W_musictype)
            out << musictype;
        else
            out << writtenText(item, i);
    }
    *values = out;
    return true;
}

bool MusicRows::bindItem(SqliteStatement &statement, int first, const PlayListItem &item)
{
    qint64 musicid = 0;
    qint64 musictype = 0;
    if (!writtenNumbers(item, nullptr, &musicid, &musictype))
        return false;
    for (int i = 0; i < WriteColumnCount; ++i) {
        const bool bound = i == W_musicid ? statement.bindInteger(first + i, musicid)
            : i == W_musictype           ? statement.bindInteger(first + i, musictype)
                                         : statement.bindText(first + i, writtenText(item, i));
        if (!bound)
            return false;
    }
    return true;
}

QVariantList MusicRows::valuesFromMusic(const Entity_Music &m)
{
    QVariantList out;
    out.reserve(WriteColumnCount);
    out << m.musicid << bindText(m.name) << bindText(m.playtime) << bindText(m.filesize) << bindText(m.uploadhy)
        << bindText(m.downdjbi) << bindText(m.TuiJian) << kSaved << bindText(m.upload_url) << bindText(m.local_url)
        << bindText(m.local_folder) << bindText(m.format) << QStringLiteral("") << bindText(m.musickey)
        << bindText(m.ding) << bindText(m.cai) << qint64(m.MusicType) << bindText(m.HYhomeID) << QStringLiteral("");
    return out;
}

bool MusicRows::wholeNumber(const QString &text, qint64 *number)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(i == 0 && c == QLatin1Char('-')))
            return false;
    }
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (ok && number)
        *number = n;
    return ok;
}

QString MusicRows::cellText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("") : value.toString();
}

QString MusicRows::bindText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}
