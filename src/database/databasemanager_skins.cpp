/*
 * Reads and writes the skin and colorskin tables through the class's select, execute and
 * insertedRow helpers. The two list methods share readSkins and answer a failed query with an
 * empty list, not with null. A row of skin is told apart by its skin_path, which both inserts
 * refuse to store twice. The methods that write to skin raise s_skinsRevision before their
 * statement runs, so a new number tells that a write was tried, not that a row changed.
 */
#include "database/databasemanager.h"

#include <QFileInfo>
#include <QSqlQuery>

#include "database/entity_skin.h"

namespace {

// Rows of skin_name, skin_path and (when asked for) picture_path.
QList<Entity_Skin *> *readSkins(QSqlQuery &q, bool withPicture)
{
    // The list and its rows are separate heap objects, and deleting the list does not delete the
    // rows. Nothing here keeps a pointer to them, so both are the caller's to free.
    auto *list = new QList<Entity_Skin *>;
    while (q.next()) {
        auto *skin = new Entity_Skin;
        skin->skin_name = q.value(0).toString();
        skin->skin_path = q.value(1).toString();
        // The query of getColorSkinList has two columns, so there is no value 2 to read for it.
        if (withPicture)
            skin->picture_path = q.value(2).toString();
        list->append(skin);
    }
    return list;
}

} // namespace

QList<Entity_Skin *> *DatabaseManager::getSkinList()
{
    QSqlQuery q;
    // After a failed query the list lacks the "customize" tile too, since that is added below and
    // is not a row of the table.
    if (!select(q, QStringLiteral("SELECT skin_name, skin_path, picture_path FROM skin ORDER BY id ASC")))
        return new QList<Entity_Skin *>;
    QList<Entity_Skin *> *list = readSkins(q, true);
    // The chooser's last tile, which adds a picture of the member's own.
    auto *customize = new Entity_Skin;
    customize->skin_name = QStringLiteral("customize");
    customize->skin_path = QStringLiteral(":/skin/customize");
    list->append(customize);
    return list;
}

QList<Entity_Skin *> *DatabaseManager::getColorSkinList()
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT skin_name, skin_path FROM colorskin ORDER BY id ASC")))
        return new QList<Entity_Skin *>;
    return readSkins(q, false);
}

// One count for the whole class, atomic so that threads can raise and read it without a lock.
std::atomic<quint64> DatabaseManager::s_skinsRevision{0};

bool DatabaseManager::insertSkin(QString skin_name, QString skin_path)
{
    ++s_skinsRevision;
    // The check and the insert are one statement, so no other write can come between them. The
    // path is bound twice, as the value and for the check; the name is not checked, so two rows
    // may share one.
    return insertedRow(QStringLiteral("INSERT INTO skin (skin_name, skin_path) SELECT ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM skin WHERE skin_path = ?)"),
                       {text(skin_name), text(skin_path), text(skin_path)});
}

bool DatabaseManager::insertSkin(QString skin_name, QString skin_path, QString picture_path)
{
    ++s_skinsRevision;
    return insertedRow(QStringLiteral("INSERT INTO skin (skin_name, skin_path, picture_path) SELECT ?, ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM skin WHERE skin_path = ?)"),
                       {text(skin_name), text(skin_path), text(picture_path), text(skin_path)});
}

bool DatabaseManager::deleteSkin(QString skin_name)
{
    ++s_skinsRevision;
    // Names are not kept unique, so this can remove several rows; deleteSkinByPath picks by the
    // path instead.
    return execute(QStringLiteral("DELETE FROM skin WHERE skin_name = ?"), {text(skin_name)});
}

bool DatabaseManager::deleteSkinByPath(QString skin_path)
{
    ++s_skinsRevision;
    return execute(QStringLiteral("DELETE FROM skin WHERE skin_path = ?"), {text(skin_path)});
}

QString DatabaseManager::getSkinPicture(QString skin_path)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT picture_path FROM skin WHERE skin_path = ? ORDER BY id LIMIT 1"),
                {text(skin_path)})
        || !q.next())
        return QString();
    // A row whose picture_path is NULL gives an empty string, just as an unknown path does.
    return q.value(0).toString();
}

bool DatabaseManager::isSkinFileOfAnother(QString file, QString skin_path)
{
    QSqlQuery q;
    return select(q,
                  QStringLiteral("SELECT 1 FROM skin WHERE skin_path <> ? AND (skin_path = ? OR picture_path = ?) "
                                 "LIMIT 1"),
                  {text(skin_path), text(file), text(file)})
        && q.next();
}

void DatabaseManager::pairStoredSkinPictures()
{
    ++s_skinsRevision;
    QSqlQuery q;
    // The built-in skins are resources (":/skin/..."); every other row is a
    // picture of the member's own.
    if (!select(q, QStringLiteral("SELECT id, skin_path FROM skin WHERE (picture_path IS NULL OR picture_path = '') "
                                  "AND skin_path NOT LIKE ':%'")))
        return;
    QList<QPair<qint64, QString>> pairs;
    while (q.next()) {
        // Such a picture was saved beside its thumbnail, under the
        // thumbnail's file name without the one "thumbnail_" the import put
        // in front of it.
        const QString thumbnail = q.value(1).toString();
        // Only the front of the file name is cut, so a folder named "thumbnail_" is left alone.
        // For "/a/thumbnail_x.png" the path has 18 characters and the name 15, so 10 characters go
        // from position 3 and "/a/x.png" remains. A name without that front is taken as the
        // picture itself.
        const QString name = QFileInfo(thumbnail).fileName();
        QString picture = thumbnail;
        if (name.startsWith(QLatin1String("thumbnail_")))
            picture.remove(thumbnail.size() - name.size(), int(qstrlen("thumbnail_")));
        pairs << qMakePair(q.value(0).toLongLong(), picture);
    }
    // The pairs were gathered first so that the read can be closed here, before the same table is
    // updated.
    q.finish();
    for (const auto &pair : qAsConst(pairs))
        execute(QStringLiteral("UPDATE skin SET picture_path = ? WHERE id = ?"), {pair.second, pair.first});
}
