#include "database/databasemanager.h"

#include <QSqlQuery>

#include "utility/entity_server.h"
#include "utility/globalvariables.h"

bool DatabaseManager::checkServerExist()
{
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT 1 FROM key_set LIMIT 1")) && q.next();
}

bool DatabaseManager::insertServer(Entity_Server *server, int key_type)
{
    // The address arrives from the service; anything but a base address or
    // a host name would later be joined with track paths and fetched.
    if (!server || !GlobalVariables::isAcceptableServerAddress(server->key_name))
        return false;
    return execute(QStringLiteral("INSERT INTO key_set (key_name, min_n, max_n, key_type) VALUES (?, ?, ?, ?)"),
                   {encipher(server->key_name), server->min_n, server->max_n, key_type});
}

bool DatabaseManager::deleteServer(QString address)
{
    if (address.isEmpty())
        return execute(QStringLiteral("DELETE FROM key_set"));

    // Stored addresses are enciphered with a random byte mixed in, so the
    // rows are matched on their plain text.
    QVariantList ids;
    {
        QSqlQuery q;
        if (!select(q, QStringLiteral("SELECT id, key_name FROM key_set")))
            return false;
        while (q.next()) {
            if (decipher(q.value(1).toString()) == address)
                ids << q.value(0);
        }
    }
    bool ok = true;
    for (const QVariant &id : ids)
        ok = execute(QStringLiteral("DELETE FROM key_set WHERE id = ?"), {id}) && ok;
    return ok;
}

void DatabaseManager::getServerList()
{
    // Built aside and published whole: readers on the GUI thread never see
    // a list that is still being filled.
    QList<Entity_Server *> *lists[5];
    for (auto &list : lists)
        list = new QList<Entity_Server *>;

    QSqlQuery q;
    if (select(q, QStringLiteral("SELECT key_name, min_n, max_n, key_type FROM key_set ORDER BY id ASC"))) {
        while (q.next()) {
            const int type = q.value(3).toInt();
            if (type < GlobalVariables::LowPlay || type > GlobalVariables::HighDownload)
                continue;
            auto *server = new Entity_Server;
            server->key_name = decipher(q.value(0).toString());
            server->min_n = q.value(1).toInt();
            server->max_n = q.value(2).toInt();
            lists[type]->append(server);
        }
    }
    GlobalVariables::replaceServerLists(lists[GlobalVariables::LowPlay], lists[GlobalVariables::HighPlay],
                                        lists[GlobalVariables::LowNoLink], lists[GlobalVariables::HighNoLink],
                                        lists[GlobalVariables::HighDownload]);
}
