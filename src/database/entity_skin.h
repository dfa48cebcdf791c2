#pragma once

#include <QString>

// A picture skin (table "skin": a name and a picture path) or a colour skin
// (table "colorskin": the picture's resource path and a "#rrggbb" colour).
struct Entity_Skin
{
    QString skin_name;
    QString skin_path;
};
