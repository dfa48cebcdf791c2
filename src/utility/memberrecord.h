#pragma once

#include "utility/entity_userinfo.h"

// Empties what a sign-in filled into the member record, so that every part
// that reads it sees nobody signed in. The account bar and the member
// dialog both sign out through it, so they forget the same fields.
inline void clearMemberRecord(Entity_Userinfo *user)
{
    user->HYname.clear();
    user->HYpwd.clear();
    user->HYVIP.clear();
    user->VIPdate.clear();
    user->DJbi.clear();
    user->JinBi.clear();
    user->homeImg.clear();
    user->homeID.clear();
    user->HYzhuchedate.clear();
}
