#pragma once

#include <QString>

// The signed-in member. An empty HYname means nobody is signed in.
struct Entity_Userinfo
{
    QString HYname;
    QString HYpwd;
    QString HYemail;          // no answer fills it
    QString HYVIP;
    QString VIPdate;
    QString DJbi;
    QString JinBi;
    QString homeImg;
    QString homeID;
    QString HYzhuchedate;
    QString HYqq;             // no answer fills it
    QString backValue;
    QString backInfo;
    QString DBweixin;
    bool flags = false;
};
