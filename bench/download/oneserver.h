#pragma once

// Every server list of the program holds one server: the download server
// the benchmark started.

#include <QList>
#include <QString>

#include "utility/entity_server.h"
#include "utility/globalvariables.h"

inline void useOneServer(const QString &base)
{
    const auto list = [&base] {
        auto *servers = new QList<Entity_Server *>;
        auto *server = new Entity_Server;
        server->max_n = 1000000;
        server->key_name = base;
        servers->append(server);
        return servers;
    };
    GlobalVariables::replaceServerLists(list(), list(), list(), list(), list());
}
