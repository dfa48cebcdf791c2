#pragma once

#include <QString>

// A radio station of the service as the station list and the web pages give
// it, and as table "radio" keeps it.
struct Entity_Radio
{
    int RID = 0;           // station id of the service
    QString ZZname;        // station name
    QString imgURL;        // path of the station's picture on the service
    int SCcount = 0;       // members who collected the station
};
