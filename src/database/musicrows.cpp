#include "database/musicrows.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

#include "playback/entity_music.h"
#include "database/sqlitereader.h"
#include "database/sqlitestatement.h"
#include "playback/playlistitem.h"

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
