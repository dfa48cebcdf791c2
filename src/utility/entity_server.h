#pragma once

#include <QString>

// One media server: the inclusive range of track ids it serves and its base
// address (plain in memory; enciphered only where it is stored).
struct Entity_Server
{
    int min_n = 0;
    int max_n = 0;
    QString key_name;
};
