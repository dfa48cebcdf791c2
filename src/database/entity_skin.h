#pragma once

#include <QString>

// A picture skin (table "skin": a name and a picture path) or a colour skin
// (table "colorskin": the picture's resource path and a "#rrggbb" colour).
// A picture of the member's own keeps its thumbnail in skin_path and the
// full picture drawn behind the windows in picture_path; a built-in skin
// has no picture_path (its pictures are resources named after skin_path).
struct Entity_Skin
{
    QString skin_name;
    QString skin_path;
    QString picture_path;
};
