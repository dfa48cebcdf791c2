#pragma once

#include <QString>

// The service's answer to a one-shot action (favourites, folders, votes,
// listen counts, a posted comment). backValue "1" means the action went
// through; backInfo is the service's text for the member.
struct Entity_Result
{
    QString ZJID;       // favourite-folder id; the new folder's id after a create
    QString ZJNAME;     // favourite-folder name
    QString backValue;
    QString backInfo;
};
