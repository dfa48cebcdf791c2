#pragma once

#include <QString>

// One remembered account of the sign-in dialog. The list of accounts carries
// names only; the password is filled in, plain, only for the account the
// member chooses (DatabaseManager::getAccountPassword). It is enciphered in
// table "users"; never log it.
struct Entity_Account
{
    QString user_name;
    QString password;
};
