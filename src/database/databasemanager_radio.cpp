/*
 * Stores stations in radio and pairs of station and track in radio_skip_music, both keyed by RID.
 * The two inserts test for an existing row inside the statement itself, so callers need no look-up
 * first. The look-ups answer false for a failed query as well as for a missing row.
 */
#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/entity_radio.h"

bool DatabaseManager::checkIsExistRadio(int rid)
{
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM radio WHERE RID = ? LIMIT 1"), {rid}) && q.next();
}

bool DatabaseManager::insertRadioList(Entity_Radio *radio)
{
    if (!radio)
        return false;
    // One statement, so that the station reader's thread and the GUI
    // thread cannot both add the same station.
    return insertedRow(QStringLiteral("INSERT INTO radio (RID, ZZname, imgURL, SCcount) SELECT ?, ?, ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM radio WHERE RID = ?)"),
                       {radio->RID, text(radio->ZZname), text(radio->imgURL), radio->SCcount, radio->RID});
}

// The list and its stations are allocated here and not kept, so the caller has to delete both. A
// failed query gives an empty list, not null, just as a table without stations does.
QList<Entity_Radio *> *DatabaseManager::getRadioList()
{
    auto *list = new QList<Entity_Radio *>;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT RID, ZZname, imgURL, SCcount FROM radio ORDER BY id ASC")))
        return list;
    while (q.next()) {
        auto *radio = new Entity_Radio;
        radio->RID = q.value(0).toInt();
        radio->ZZname = q.value(1).toString();
        radio->imgURL = q.value(2).toString();
        radio->SCcount = q.value(3).toInt();
        list->append(radio);
    }
    return list;
}

// Deletes that station only; no id stands for every station.
bool DatabaseManager::deleteRadio(int rid)
{
    return execute(QStringLiteral("DELETE FROM radio WHERE RID = ?"), {rid});
}

bool DatabaseManager::insertRadioSkipList(int rid, qint64 musicid)
{
    // The pair decides: with (5, 100) stored, a second (5, 100) selects nothing to insert, while
    // (6, 100) is still added.
    return insertedRow(QStringLiteral("INSERT INTO radio_skip_music (RID, MusicID) SELECT ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM radio_skip_music WHERE RID = ? AND MusicID = ?)"),
                       {rid, musicid, rid, musicid});
}

bool DatabaseManager::findRadioSkipMusic(int rid, qint64 musicid)
{
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM radio_skip_music WHERE RID = ? AND MusicID = ? LIMIT 1"), {rid, musicid})
        && q.next();
}
