#include "web/ting_dialog.h"

#include "utility/globalvariables.h"

Ting_Dialog::Ting_Dialog(qint64 musicId, QWidget *parent)
    : WebPageDialog(QStringLiteral("正在听"), parent)
    , m_musicId(musicId)
{
    // The address ends in the query key of the track id.
    if (musicId >= 0)
        loadPage(QUrl(GlobalVariables::dj_dj_ting_url + QString::number(musicId), QUrl::TolerantMode));
}

Ting_Dialog::~Ting_Dialog() = default;
