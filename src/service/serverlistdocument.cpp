/*
 * Deletes the server records along with their document, and counts those of one list type by a
 * full scan.
 */
#include "service/serverlistdocument.h"

#include "utility/entity_server.h"

ServerListDocument::~ServerListDocument()
{
    for (const auto &entry : qAsConst(servers))
        delete entry.second;
}

int ServerListDocument::count(int listType) const
{
    int n = 0;
    for (const auto &entry : servers) {
        if (entry.first == listType)
            ++n;
    }
    return n;
}
