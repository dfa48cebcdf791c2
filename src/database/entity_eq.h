#pragma once

#include <QString>

// An equaliser preset of table "eq_info". Built-in presets have
// is_system_eq 1 and cannot be deleted by the member.
struct Entity_EQ
{
    int _id = 0;
    QString icon;          // picture name in the dialog's list
    QString name;          // unique; the setting eq_name names the preset in force
    int volumn = 0;        // preamplification, -12 to 12
    int eq1 = 0;           // band gains, lowest band first, -20 to 20
    int eq2 = 0;
    int eq3 = 0;
    int eq4 = 0;
    int eq5 = 0;
    int eq6 = 0;
    int eq7 = 0;
    int eq8 = 0;
    int eq9 = 0;
    int eq10 = 0;
    int bass = 0;          // balance slider position; stored only
    int surround = 0;      // surround slider position; stored only
    int is_system_eq = 0;
};
