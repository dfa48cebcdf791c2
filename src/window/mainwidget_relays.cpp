// The main window's relay slots: each forwards a request of the web view,
// a bar, a page or a dialog to the one object that does the work.

#include "window/mainwidget.h"

#include <QUrl>

#include "service/entity_result.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/playmode.h"
#include "database/entity_folder.h"
#include "player/playbackcontroller.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/dialogowner.h"
#include "service/collectfolders.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"
#include "account/high_songtest_dialog.h"
#include "downloads/m_download_widget3.h"
#include "pages/m_music_widget3.h"
#include "pages/m_radio_widget3.h"
#include "window/mainlefttopwidget.h"
#include "window/mainrightbottomwidget2.h"
#include "window/mainrighttopwidget.h"
#include "window/miniwidget.h"

namespace {

// Looked up afresh at each call, down through the middle widget, with no check for null on the
// way: the left column and its middle widget must exist before a slot or connect function here
// uses it.
M_Music_Widget3 *musicPage(MainLeftWidget *left)
{
    return left->middleWidget()->musicPage();
}

M_Radio_Widget3 *radioPage(MainLeftWidget *left)
{
    return left->middleWidget()->radioPage();
}

} // namespace

// The pointer is the one slot_HighSongTest last stored through DialogOwner::renew. Another opening
// replaces the dialog, so a caller should ask again rather than keep the result.
High_SongTest_Dialog *MainWidget::highSongTestDialog() const
{
    return m_highSongTestDialog.data();
}

// Call it once for each page. Qt does not merge equal connections, so a second call for the same
// page would run every slot twice for one signal, for example announcing one sign-in two times.
void MainWidget::connectMusicPage(M_Music_Widget3 *page)
{
    connect(page, &M_Music_Widget3::signal_ClickAuthor, this, &MainWidget::slot_ClickAuthor);
    connect(page, &M_Music_Widget3::signal_logined, this, &MainWidget::slot_logIned);
    connect(page, &M_Music_Widget3::signal_ForgetPwd, this, &MainWidget::slot_ForgetPassword);
    connect(page, &M_Music_Widget3::signal_userQQLogin, this, &MainWidget::slot_userQQLogin);
    connect(page, &M_Music_Widget3::signal_uploadUserIcon, this, &MainWidget::slot_uploadUserIcon);
    connect(page, &M_Music_Widget3::signal_updateUserInfo, this, &MainWidget::slot_updateUserInfo);
}

// The account signals end in the same window slots as those of the music page, so a sign-in
// started on either page is announced in the same way. The radio signals lead to the web view or
// to the share dialog.
void MainWidget::connectRadioPage(M_Radio_Widget3 *page)
{
    connect(page, &M_Radio_Widget3::signal_ClickAuthor, this, &MainWidget::slot_ClickAuthor);
    connect(page, &M_Radio_Widget3::signal_ClickRadio, this, &MainWidget::slot_ClickRadio);
    connect(page, &M_Radio_Widget3::signal_ClickRadioZuoZhe, this, &MainWidget::slot_ClickRadioZuoZhe);
    // The index is loadRadio without an argument, while slot_ClickRadio passes the ID of one radio
    // to the same name. With this window as the context object, Qt drops the connection when the
    // window is destroyed.
    connect(page, &M_Radio_Widget3::radioIndexWanted, this, [this] { m_rightWidget->webHost()->loadRadio(); });
    connect(page, &M_Radio_Widget3::shareWanted, this, &MainWidget::showShareDialog);
    connect(page, &M_Radio_Widget3::signal_logined, this, &MainWidget::slot_logIned);
    connect(page, &M_Radio_Widget3::signal_ForgetPwd, this, &MainWidget::slot_ForgetPassword);
    connect(page, &M_Radio_Widget3::signal_userQQLogin, this, &MainWidget::slot_userQQLogin);
    connect(page, &M_Radio_Widget3::signal_uploadUserIcon, this, &MainWidget::slot_uploadUserIcon);
    connect(page, &M_Radio_Widget3::signal_updateUserInfo, this, &MainWidget::slot_updateUserInfo);
}

void MainWidget::connectDownloadPage(M_Download_Widget3 *page)
{
    // The mark is fetched from the account bar, so the right column has to be complete before a
    // download page is connected.
    page->setVipMark(m_rightWidget->topWidget()->vipMark());
    // A double click on a finished download plays the shown list; the
    // history goes to the web view.
    connect(page, &M_Download_Widget3::signal_replay, m_leftWidget, &MainLeftWidget::replay);
    connect(page, &M_Download_Widget3::signal_ClickAuthor, this, &MainWidget::slot_ClickAuthor);
    // The request needs nothing from the window, so it goes straight to the web host without a
    // relay slot.
    connect(page, &M_Download_Widget3::signal_loadDownloadRecords, m_rightWidget->webHost(),
            &MainRightMiddleWidget::loadDownloadRecords);
}

// Connected to the owner and not to single dialogs: a dialog's request arrives here as a signal of
// DialogOwner, so these connections don't depend on which dialog is open.
void MainWidget::connectDialogs(DialogOwner *dialogs)
{
    connect(dialogs, &DialogOwner::signal_logIned, this, &MainWidget::slot_logIned);
    connect(dialogs, &DialogOwner::signal_ForgetPwd, this, &MainWidget::slot_ForgetPassword);
    connect(dialogs, &DialogOwner::signal_userQQLogin, this, &MainWidget::slot_userQQLogin);
    connect(dialogs, &DialogOwner::signal_uploadUserIcon, this, &MainWidget::slot_uploadUserIcon);
    connect(dialogs, &DialogOwner::signal_updateUserInfo, this, &MainWidget::slot_updateUserInfo);
    connect(dialogs, &DialogOwner::signal_ChongJi, this, &MainWidget::slot_ChongJi);
    connect(dialogs, &DialogOwner::signal_BuyJinBi, this, &MainWidget::slot_BuyJinBi);
    connect(dialogs, &DialogOwner::signal_ChangeUser, this, &MainWidget::slot_ChangeUser);
    connect(dialogs, &DialogOwner::signal_ChangeToDownloadTab, this, &MainWidget::slot_ChangeToDownloadTab);
    connect(dialogs, &DialogOwner::signal_HasNewVersionUpdate, this, &MainWidget::slot_HasNewVersionUpdate);
    connect(dialogs, &DialogOwner::addMusic, this, &MainWidget::addMusic);
}

// Needs both columns with their bars, the web host and the music page in place, since the pointers
// are read once, here. Requests that need nothing from the window join bar and target directly;
// the later group ends in the window's own slots.
void MainWidget::connectBars()
{
    MainLeftTopWidget *playerBar = m_leftWidget->topWidget();
    MainRightTopWidget *accountBar = m_rightWidget->topWidget();
    MainRightBottomWidget2 *bottomBar = m_rightWidget->bottomWidget();
    MainRightMiddleWidget *web = m_rightWidget->webHost();
    connect(playerBar, &MainLeftTopWidget::authorWanted, web, &MainRightMiddleWidget::loadAuthor);
    connect(playerBar, &MainLeftTopWidget::messageToShow, web, &MainRightMiddleWidget::sendMessage);
    connect(playerBar, &MainLeftTopWidget::commentsCounted, bottomBar, &MainRightBottomWidget2::updatePopCount);
    // The receiver is resolved when connecting, not when the signal comes. A music page put in
    // place of this one later would hear nothing until it is connected too.
    connect(playerBar, &MainLeftTopWidget::favouriteRemoved, musicPage(m_leftWidget),
            &M_Music_Widget3::favouriteRemoved);
    connect(playerBar, &MainLeftTopWidget::favouriteAdded, musicPage(m_leftWidget), &M_Music_Widget3::favouriteAdded);
    connect(accountBar, &MainRightTopWidget::redBagWanted, web, &MainRightMiddleWidget::loadRedbag);
    // qOverload picks the version of loadURL that takes a QString; with an overloaded name, the
    // plain member pointer would be ambiguous and not compile.
    connect(accountBar, &MainRightTopWidget::pageWanted, web, qOverload<QString>(&MainRightMiddleWidget::loadURL));
    connect(bottomBar, &MainRightBottomWidget2::messageToShow, web, &MainRightMiddleWidget::sendMessage);
    // The shrunk window hides the view, and the mini window the whole main
    // window: a page asked for from the left column, a menu or a dialog (the
    // purchase dialogs' top-up) would load unseen.
    connect(web, &MainRightMiddleWidget::pageRequested, this, [this] {
        if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Shrunk)
            clickExpend();
        else if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Mini && m_miniWidget)
            m_miniWidget->expend();
    });

    // What the bars ask of the window itself.
    connect(playerBar, &MainLeftTopWidget::signal_logined, this, &MainWidget::slot_logIned);
    // The player bar, the dialogs and the vipUpgrade signal of the song test dialog share this
    // slot, so all three lead to the same top-up page.
    connect(playerBar, &MainLeftTopWidget::chongJiWanted, this, &MainWidget::slot_ChongJi);
    connect(playerBar, &MainLeftTopWidget::highSongTestWanted, this, &MainWidget::slot_HighSongTest);
    connect(accountBar, &MainRightTopWidget::signal_logined, this, &MainWidget::slot_logIned);
    // slot_ChangeUser relies on this connection: it calls the account bar's Logout and expects the
    // sign-out to come back to the window through slot_logOut.
    connect(accountBar, &MainRightTopWidget::signal_logOut, this, &MainWidget::slot_logOut);
    connect(accountBar, &MainRightTopWidget::signal_uploadUserIcon, this, &MainWidget::slot_uploadUserIcon);
    connect(accountBar, &MainRightTopWidget::signal_updateUserInfo, this, &MainWidget::slot_updateUserInfo);
    connect(accountBar, &MainRightTopWidget::listModeWanted, this, &MainWidget::clickShink);
    connect(accountBar, &MainRightTopWidget::miniModeWanted, this, &MainWidget::clickMini);
    // The account bar, the left header and the mini window all close through commomClose, so a
    // change to what closing does belongs there and not in one of the bars.
    connect(accountBar, &MainRightTopWidget::closeWanted, this, &MainWidget::commomClose);
    connect(accountBar, &MainRightTopWidget::playModeWanted, this, &MainWidget::setPlayMode);
    MainLeftHeaderWidget *header = m_leftWidget->headerWidget();
    // The way back from the shrunk window, the counterpart of listModeWanted above. The web host's
    // pageRequested handler calls the same clickExpend.
    connect(header, &MainLeftHeaderWidget::expandWanted, this, &MainWidget::clickExpend);
    connect(header, &MainLeftHeaderWidget::minimiseWanted, this, &MainWidget::showMinimized);
    connect(header, &MainLeftHeaderWidget::closeWanted, this, &MainWidget::commomClose);
    connect(header, &MainLeftHeaderWidget::miniModeWanted, this, &MainWidget::clickMini);
    connect(header, &MainLeftHeaderWidget::playModeWanted, this, &MainWidget::setPlayMode);
    connect(header, &MainLeftHeaderWidget::accountMenuWanted, this, &MainWidget::showAccountMenu);
    // Goes through the window's own loadURL because that also accepts the plain words iPhone and
    // Android, besides checking real addresses.
    connect(m_leftWidget->middleWidget(), &MainLeftMiddleWidget::appPageWanted, this, &MainWidget::loadURL);
}

// Made anew for each mini window: Qt removes the connections together with the object, so one
// created later has to pass through here before its buttons do anything.
void MainWidget::connectMiniWidget(MiniWidget *mini)
{
    connect(mini, &MiniWidget::closeMini, this, &MainWidget::clickMiniExpend);
    connect(mini, &MiniWidget::previousWanted, this, &MainWidget::pre_Play);
    connect(mini, &MiniWidget::playWanted, this, &MainWidget::play_Play);
    connect(mini, &MiniWidget::nextWanted, this, &MainWidget::next_Play);
    connect(mini, &MiniWidget::playModeWanted, this, &MainWidget::setPlayMode);
    connect(mini, &MiniWidget::closeWanted, this, &MainWidget::commomClose);
    // The player bar shows the volume the member left in the mini window.
    connect(mini, &MiniWidget::volumeChanged, m_leftWidget->topWidget(), &MainLeftTopWidget::showVolume);
    connect(mini, &MiniWidget::favouriteAdded, musicPage(m_leftWidget), &M_Music_Widget3::favouriteAdded);
    // A stored callback, unlike a connection, is not removed when the player bar is destroyed. The
    // QPointer turns null then, and the mini window gets an empty track ID instead of reading a
    // dead object.
    mini->setStartedTrack([bar = QPointer<MainLeftTopWidget>(m_leftWidget->topWidget())] {
        return bar ? bar->currentTrackId() : QString();
    });
}

void MainWidget::showShareDialog(qint64 musicId, QString name)
{
    // The share dialog takes its arguments as a list of strings, the ID first and the name second:
    // ID 42 with the name Song becomes 42, Song as text.
    m_dialogs->open(DialogOwner::Share, this, {QString::number(musicId), name});
}

// --- web-page intake ---------------------------------------------------------------

void MainWidget::addMusic(QString musicList)
{
    // The flag is the sole difference from addMusicWithFolder; both use addMustToPlay, while the
    // two append slots use appendMustToList with the same pair of flags. Dialogs come in here as
    // well, through DialogOwner::addMusic.
    musicPage(m_leftWidget)->addMustToPlay(musicList, false);
}

void MainWidget::addMusicWithFolder(QString musicList)
{
    musicPage(m_leftWidget)->addMustToPlay(musicList, true);
}

void MainWidget::appendMusic(QString musicList)
{
    musicPage(m_leftWidget)->appendMustToList(musicList, false);
}

void MainWidget::appendMusicWithFolder(QString musicList)
{
    musicPage(m_leftWidget)->appendMustToList(musicList, true);
}

void MainWidget::addRadio(QString radioList)
{
    // Switches the left column to the radio tab as a click would, before the page receives the
    // list. The music slots above make no such switch themselves.
    m_leftWidget->middleWidget()->bnt_Radio_Clicked();
    radioPage(m_leftWidget)->addRadio(radioList);
}

void MainWidget::slot_CollectMusic(QString musicList)
{
    musicPage(m_leftWidget)->addCollectMusic(musicList);
}

void MainWidget::slot_CollectRadio(QString radioList)
{
    radioPage(m_leftWidget)->collectRadioAuthor(radioList);
}

void MainWidget::slot_CollectZuoZhe(QString radioList)
{
    radioPage(m_leftWidget)->collectRadioAuthor(radioList);
}

// --- web view pages --------------------------------------------------------------------

void MainWidget::slot_ChongJi()
{
    m_rightWidget->webHost()->loadChongJiDJBi();
}

void MainWidget::slot_BuyJinBi()
{
    m_rightWidget->webHost()->loadChongJiJinbi();
}

void MainWidget::slot_ForgetPassword()
{
    m_rightWidget->webHost()->loadForgetPassword();
}

void MainWidget::slot_uploadUserIcon()
{
    m_rightWidget->webHost()->uploadUserIcon();
}

void MainWidget::slot_updateUserInfo()
{
    m_rightWidget->webHost()->updateUserInfo();
}

void MainWidget::slot_ClickAuthor(QString homeID, QString name)
{
    m_rightWidget->webHost()->loadAuthor(homeID, name);
}

void MainWidget::slot_ClickRadio(QString radioID)
{
    m_rightWidget->webHost()->loadRadio(radioID);
}

void MainWidget::slot_ClickRadioZuoZhe(QString radioID)
{
    m_rightWidget->webHost()->loadRadioZuoZhe(radioID);
}

void MainWidget::loadURL(QString url)
{
    MainRightMiddleWidget *host = m_rightWidget->webHost();
    // The two words must be tested before the address check, which would refuse them for having
    // neither scheme nor host. The comparison is case-sensitive: iPhone opens its page, iphone
    // falls through and is refused.
    if (url == QLatin1String("iPhone")) {
        host->loadIphone();
        return;
    }
    if (url == QLatin1String("Android")) {
        host->load_Android();
        return;
    }
    // Only web pages go into the view: a page or a phone message must not
    // make it open local files or other schemes.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // All three conditions are needed. An address typed without its scheme parses as a relative
    // path, with scheme and host empty, and is refused; so is a file address, by its scheme.
    // Upper-case HTTP passes, because the scheme is compared in lower case.
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The text is an argument and not the format string, so percent escapes in it, such as
        // %20, are logged as they stand.
        qWarning("MainWidget: not a web address, not loaded: %s", qPrintable(url));
        return;
    }
    // The host receives the text as it came in; the parsed QUrl serves the check alone.
    host->loadURL(url);
}

// --- account ------------------------------------------------------------------------------

void MainWidget::slot_userQQLogin(QString json)
{
    m_rightWidget->webHost()->slot_loginUser(json);
}

void MainWidget::slot_logIned(QString userName)
{
    // The window updates no view itself. Each sign-in route, from pages, bars and dialogs, meets
    // here and is passed to the session to announce.
    m_session->announceSignIn(userName);
}

void MainWidget::slot_logOut(QString userName)
{
    // Before any view hears of it: the folders go with the member.
    CollectFolders::drop();
    m_session->announceSignOut(userName);
}

void MainWidget::slot_ChangeUser()
{
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    // With nobody signed in there is no one to change from: the slot ends without opening the
    // sign-in dialog.
    if (!member || member->HYname.isEmpty())
        return;
    // The account bar's own sign-out, not just the window's part of it: it
    // also stores that the old member is signed out (no automatic sign-in,
    // no stored password), so cancelling the sign-in dialog that follows
    // does not bring the old member back at the next start. It ends in
    // slot_logOut.
    const QString name = member->HYname;
    // Works on a copy of the name, so nothing here reads the member record once the sign-out has
    // begun. It must come before the sign-in, or the sign-out would hit the new member.
    m_rightWidget->topWidget()->Logout(name);
    m_rightWidget->topWidget()->login_button_Click();
}

void MainWidget::slot_ChangeToDownloadTab()
{
    m_leftWidget->middleWidget()->bnt_Download_Clicked();
}

void MainWidget::slot_HighSongTest()
{
    // The previous opening's dialog has closed; it goes now rather than
    // with the window.
    auto *dialog = DialogOwner::renew(m_highSongTestDialog, this);
    // Connected at each opening because renew supplies a new dialog each time; the old connection
    // went with the old dialog, so one vipUpgrade loads the page once.
    connect(dialog, &High_SongTest_Dialog::vipUpgrade, this, &MainWidget::slot_ChongJi);
    // Handed over before open, so the dialog has its controller from the moment it is shown.
    dialog->setPlaybackController(m_leftWidget->playbackController());
    dialog->setList(QString());
    dialog->open();
}

// --- left column ---------------------------------------------------------------------------

void MainWidget::pre_Play()
{
    m_leftWidget->playbackController()->previous();
}

void MainWidget::play_Play()
{
    // A toggle, not a plain start: the play/pause shortcut is connected to the same play(), and
    // the PLAY shortcut has to test soundRuns() before calling it.
    m_leftWidget->playbackController()->play();
}

void MainWidget::next_Play()
{
    m_leftWidget->playbackController()->next();
}

void MainWidget::setPlayMode_Sequence()
{
    // When the controller reports the new order through playModeChanged, the shortcut toggles
    // follow: in sequence both are unchecked, shuffled checks the first, repeat-one the second.
    m_leftWidget->playbackController()->setPlayMode(PlayInOrder);
}

void MainWidget::setPlayMode_Random()
{
    m_leftWidget->playbackController()->setPlayMode(PlayShuffled);
}

void MainWidget::setPlayMode_Single()
{
    m_leftWidget->playbackController()->setPlayMode(PlayRepeatOne);
}

void MainWidget::setPlayMode(int mode)
{
    // The bars and the mini window send the mode as a plain int. A value outside the three known
    // modes changes nothing, so the current order stays.
    switch (mode) {
    case PlayInOrder:
        setPlayMode_Sequence();
        break;
    case PlayShuffled:
        setPlayMode_Random();
        break;
    case PlayRepeatOne:
        setPlayMode_Single();
        break;
    default:
        break;
    }
}

void MainWidget::mini_Collect_Click()
{
    // Runs the player bar's own button handler, so collecting from here and from the bar cannot
    // drift apart.
    m_leftWidget->topWidget()->bntCollect_Click();
}

void MainWidget::mini_Download_Click()
{
    m_leftWidget->topWidget()->bntDownload_Click();
}
