#pragma once

#include <QString>

// One remembered account of the sign-in dialog. The password is plain here
// (it fills the sign-in form) and enciphered in table "users"; never log it.
struct Entity_Account
{
    QString user_name;
    QString password;
};
