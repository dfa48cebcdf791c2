/*
 * Opens the comments page of one track and serves the requests its script makes through the
 * bridge. Questions about the member are answered at once from PageMember, which is given the
 * view, while a track to add is passed on unchanged as a signal.
 */
#include "web/comment_dialog.h"

#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "webview/dorevapi.h"
#include "service/pagemessage.h"
#include "webview/servicehosts.h"
#include "webview/webview.h"
#include "webview/webviewsetup.h"
#include "web/pagemember.h"

Comment_Dialog::Comment_Dialog(qint64 id, QWidget *parent)
    : WebPageDialog(QStringLiteral("评论"), parent)
    , m_musicId(id)
{
    m_bridge = new DorevApi(this);
    // Wired before loadPage() below, so that the first page's clearing already finds the slot that
    // attaches the bridge.
    connect(m_webView, &WebView::windowObjectCleared, this, &Comment_Dialog::attachWindowObject);
    connect(m_bridge, &DorevApi::signal_loadUser, this, &Comment_Dialog::slot_loadUser);
    connect(m_bridge, &DorevApi::signal_loadUserHomeID, this, &Comment_Dialog::slot_loadUserHomeID);
    connect(m_bridge, &DorevApi::addMusic, this, &Comment_Dialog::slot_addMusicToList);

    // A negative id loads no page; 0 still does.
    if (id >= 0)
        loadPage(QUrl(GlobalVariables::dj_dj_comment_url + QStringLiteral("?id=") + QString::number(id),
                      QUrl::TolerantMode));
}

Comment_Dialog::~Comment_Dialog() = default;

void Comment_Dialog::attachWindowObject()
{
    WebViewSetup::attachBridge(m_webView, m_bridge);
}

QString Comment_Dialog::slot_loadUser(QString)
{
    return PageMember::name(m_webView);
}

QString Comment_Dialog::slot_loadUserHomeID(QString)
{
    return PageMember::field(m_webView, &Entity_Userinfo::homeID);
}

void Comment_Dialog::slot_addMusicToList(QString music_json)
{
    emit transferAddMusic(music_json);
}
