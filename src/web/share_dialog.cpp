/*
 * Opens the share page for one track, naming it in the address; a negative id loads nothing.
 */
#include "web/share_dialog.h"

#include "utility/globalvariables.h"

Share_Dialog::Share_Dialog(qint64 musicId, QString name, QWidget *parent)
    : WebPageDialog(QStringLiteral("分享"), parent)
    , m_musicId(musicId)
    , m_name(name)
{
    if (musicId >= 0) {
        // Encoding keeps the name from splitting the query: id 12 and "A&B" give
        // "?id=12&DJname=A%26B".
        const QString address = GlobalVariables::dj_dj_share_url + QStringLiteral("?id=") + QString::number(musicId)
            + QStringLiteral("&DJname=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
        loadPage(QUrl(address, QUrl::TolerantMode));
    }
}

Share_Dialog::~Share_Dialog() = default;
