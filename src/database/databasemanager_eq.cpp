/*
 * Stores equalizer presets in the eq_info table and reads them back, using the name as the key for
 * look-up, update and delete. Both readers select the same column list and pass each row to one
 * helper, which builds a heap object the caller then owns. Inserting skips a name already present.
 */
#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/entity_eq.h"

namespace {

// The order matters: readPreset() takes values by position, so a column added or moved here must
// be matched there.
const QString kColumns = QStringLiteral(
    "_id, icon, name, volumn, eq1, eq2, eq3, eq4, eq5, eq6, eq7, eq8, eq9, eq10, bass, surround, is_system_eq");

// The query must already stand on a row, as after a next() that returned true.
Entity_EQ *readPreset(const QSqlQuery &q)
{
    auto *eq = new Entity_EQ;
    eq->_id = q.value(0).toInt();
    eq->icon = q.value(1).toString();
    eq->name = q.value(2).toString();
    eq->volumn = q.value(3).toInt();
    int *bands[] = {&eq->eq1, &eq->eq2, &eq->eq3, &eq->eq4, &eq->eq5, &eq->eq6, &eq->eq7, &eq->eq8, &eq->eq9, &eq->eq10};
    // Bands fill columns 4 to 13: i = 0 reads column 4 into eq1, i = 9 reads column 13 into eq10,
    // and bass follows at 14.
    for (int i = 0; i < 10; ++i)
        *bands[i] = q.value(4 + i).toInt();
    eq->bass = q.value(14).toInt();
    eq->surround = q.value(15).toInt();
    eq->is_system_eq = q.value(16).toInt();
    return eq;
}

} // namespace

// Never null: a failed select gives an empty list, just as an empty table does.
QList<Entity_EQ *> *DatabaseManager::getEQList()
{
    auto *list = new QList<Entity_EQ *>;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT %1 FROM eq_info ORDER BY _id ASC").arg(kColumns)))
        return list;
    while (q.next())
        list->append(readPreset(q));
    return list;
}

Entity_EQ *DatabaseManager::getOneEQ(QString name)
{
    if (name.isEmpty())
        return nullptr;
    QSqlQuery q;
    // Should several rows share the name, the lowest _id wins.
    if (!select(q, QStringLiteral("SELECT %1 FROM eq_info WHERE name = ? ORDER BY _id LIMIT 1").arg(kColumns), {name})
        || !q.next())
        return nullptr;
    return readPreset(q);
}

int DatabaseManager::insertEQ(Entity_EQ *eq)
{
    if (!eq)
        return 0;
    QVariant rowId;
    // Sixteen values fill the row and a seventeenth, the name again, feeds the NOT EXISTS test.
    // The entity's own _id is not written.
    if (!insertedRow(QStringLiteral("INSERT INTO eq_info (icon, name, volumn, eq1, eq2, eq3, eq4, eq5, eq6, eq7, eq8, eq9, "
                                    "eq10, bass, surround, is_system_eq) "
                                    "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? "
                                    "WHERE NOT EXISTS (SELECT 1 FROM eq_info WHERE name = ?)"),
                     {text(eq->icon), text(eq->name), eq->volumn, eq->eq1, eq->eq2, eq->eq3, eq->eq4, eq->eq5, eq->eq6,
                      eq->eq7, eq->eq8, eq->eq9, eq->eq10, eq->bass, eq->surround, eq->is_system_eq, text(eq->name)},
                     &rowId))
        return 0;
    return rowId.toInt();
}

// Leaves icon and is_system_eq as stored.
bool DatabaseManager::updateEQ(Entity_EQ *eq)
{
    if (!eq)
        return false;
    // Matched and written by the same name: a preset is never renamed here.
    return execute(QStringLiteral("UPDATE eq_info SET name = ?, volumn = ?, eq1 = ?, eq2 = ?, eq3 = ?, eq4 = ?, eq5 = ?, "
                                  "eq6 = ?, eq7 = ?, eq8 = ?, eq9 = ?, eq10 = ?, bass = ?, surround = ? WHERE name = ?"),
                   {text(eq->name), eq->volumn, eq->eq1, eq->eq2, eq->eq3, eq->eq4, eq->eq5, eq->eq6, eq->eq7, eq->eq8,
                    eq->eq9, eq->eq10, eq->bass, eq->surround, text(eq->name)});
}

// Removes every row with the name, whatever its is_system_eq.
bool DatabaseManager::deleteEQ(QString name)
{
    if (name.isEmpty())
        return false;
    return execute(QStringLiteral("DELETE FROM eq_info WHERE name = ?"), {name});
}

bool DatabaseManager::checkEQExist(QString name)
{
    if (name.isEmpty())
        return false;
    QSqlQuery q;
    // A failed select also answers false.
    return select(q, QStringLiteral("SELECT 1 FROM eq_info WHERE name = ? LIMIT 1"), {name}) && q.next();
}
