#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/entity_skin.h"

namespace {

QList<Entity_Skin *> *readSkins(QSqlQuery &q)
{
    auto *list = new QList<Entity_Skin *>;
    while (q.next()) {
        auto *skin = new Entity_Skin;
        skin->skin_name = q.value(0).toString();
        skin->skin_path = q.value(1).toString();
        list->append(skin);
    }
    return list;
}

} // namespace

QList<Entity_Skin *> *DatabaseManager::getSkinList()
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT skin_name, skin_path FROM skin ORDER BY id ASC")))
        return new QList<Entity_Skin *>;
    QList<Entity_Skin *> *list = readSkins(q);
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
    return readSkins(q);
}

bool DatabaseManager::insertSkin(QString skin_name, QString skin_path)
{
    return insertedRow(QStringLiteral("INSERT INTO skin (skin_name, skin_path) SELECT ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM skin WHERE skin_path = ?)"),
                       {text(skin_name), text(skin_path), text(skin_path)});
}

bool DatabaseManager::deleteSkin(QString skin_name)
{
    return execute(QStringLiteral("DELETE FROM skin WHERE skin_name = ?"), {text(skin_name)});
}

bool DatabaseManager::deleteSkinByPath(QString skin_path)
{
    return execute(QStringLiteral("DELETE FROM skin WHERE skin_path = ?"), {text(skin_path)});
}
