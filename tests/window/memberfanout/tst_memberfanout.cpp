// Who hears of a member in the real window: the automatic sign-in at start
// is the account bar's alone (one fetch of the favourites folders), a
// member signing in again by hand refreshes as the first time did, and each
// view that shows the member follows the session's announcements, not the
// record.

#include <QtTest>

#include <QPushButton>

#include <memory>

#include "../windowtestsupport.h"
#include "account/welcomewidget.h"
#include "fakeanswers.h"
#include "fakefavourites.h"
#include "fakeradio.h"
#include "pages/m_music_widget3.h"
#include "poolwait.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/membersession.h"
#include "widgets/dialogowner.h"
#include "web/mainrightmiddlewidget.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"

namespace {

const QString kMember = QStringLiteral("bob");
const QString kLoginPath = QStringLiteral("/HY_logon.asp");
const QString kLogoutPage = QStringLiteral("/HY_exitLogon.asp");

} // namespace

class tst_MemberFanout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void automaticSignInIsTheAccountBarsAlone();
    void sameMemberAgainRefreshesAgain();
    void viewsFollowTheAnnouncements_data();
    void viewsFollowTheAnnouncements();

private:
    FakeService &service() { return m_env->service(); }
    MainRightTopWidget *bar() const { return m_window->rightWidget()->topWidget(); }
    MainLeftMiddleWidget *strip() const { return m_window->leftWidget()->middleWidget(); }
    M_Music_Widget3 *musicPage() const { return strip()->musicPage(); }
    bool pageShowsSignIn() const { return musicPage()->signInBlock()->isVisibleTo(musicPage()); }
    int requestCount(const QString &path) const { return m_env->service().requestsFor(path).size(); }
    // The favourites requests so far (the member's picture, a download of
    // its own, left out), sorted.
    QStringList favouritesRequests() const;
    Entity_Userinfo memberRecord() const;

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<FakeFavourites> m_favourites;
    std::unique_ptr<MainWidget> m_window;
};

void tst_MemberFanout::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    m_favourites.reset(new FakeFavourites(service()));
}

void tst_MemberFanout::init()
{
    WindowTest::resetSettings();
    m_favourites->reset();
    m_favourites->addFolder(kMember, 11, QStringLiteral("默认歌单"));
    m_favourites->addTracks(kMember, 11, 3, 500);
    service().setFile(QStringLiteral("/pic/bob.png"), FakeRadio::picture(Qt::darkCyan, 40), "image/png");
    service().setRoute(kLoginPath,
                       FakeAnswers::catalog({{QStringLiteral("backValue"), QStringLiteral("1")},
                                             {QStringLiteral("backInfo"), QStringLiteral("欢迎回来")},
                                             {QStringLiteral("HYname"), kMember},
                                             {QStringLiteral("HYpwd"), QStringLiteral("secret")},
                                             {QStringLiteral("HYVIP"), QStringLiteral("0")},
                                             {QStringLiteral("homeImg"), memberRecord().homeImg},
                                             {QStringLiteral("homeID"), QStringLiteral("777")}}));
    service().clearFailures();
    service().clearRequests();
}

void tst_MemberFanout::cleanup()
{
    QVERIFY(PoolWait::drained());
    m_window.reset();
    MemberSession::instance()->signOut();
    // No automatic sign-in in the next window unless its test asks.
    Entity_Setting *setting = GlobalVariables::systemSetting;
    setting->currentuser_name.clear();
    setting->password.clear();
    setting->autologin = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WelcomeWidget *>(w))
            w->hide();
    }
}

Entity_Userinfo tst_MemberFanout::memberRecord() const
{
    Entity_Userinfo record;
    record.HYname = kMember;
    record.HYpwd = QStringLiteral("secret");
    record.HYVIP = QStringLiteral("0");
    record.homeImg = m_env->service().baseUrl() + QStringLiteral("/pic/bob.png");
    record.homeID = QStringLiteral("777");
    return record;
}

QStringList tst_MemberFanout::favouritesRequests() const
{
    QStringList paths;
    for (const RecordedRequest &request : m_env->service().requests()) {
        if (request.path.startsWith(QLatin1String("/qiv_")))
            paths << request.path;
    }
    paths.sort();
    return paths;
}

void tst_MemberFanout::automaticSignInIsTheAccountBarsAlone()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    setting->currentuser_name = kMember;
    setting->password = QStringLiteral("secret");
    setting->autologin = 1;
    // The answer waits until the favourites tab shows its sign-in notice:
    // a page that were told of this sign-in would fetch the folders too.
    service().holdNext(kLoginPath);
    m_window = WindowTest::makeWindow();
    QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
    QVERIFY(pageShowsSignIn());

    service().releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(bar()->isShowingMember(), 30000);
    QVERIFY(PoolWait::drained());
    QCOMPARE(MemberSession::instance()->name(), kMember);
    QCOMPARE(requestCount(QString::fromLatin1(FakeFavourites::kFolders)), 1);
    QCOMPARE(requestCount(QString::fromLatin1(FakeFavourites::kPage)), 0);
    QVERIFY(pageShowsSignIn());
    QVERIFY(!service().requestsFor(kLogoutPage).size());
}

void tst_MemberFanout::sameMemberAgainRefreshesAgain()
{
    m_window = WindowTest::makeWindow();
    QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
    MemberSession::instance()->signIn(memberRecord());
    service().clearRequests();

    m_window->slot_logIned(kMember);
    QVERIFY(PoolWait::drained());
    QVERIFY(bar()->isShowingMember());
    QVERIFY(!pageShowsSignIn());
    const QStringList first = favouritesRequests();
    QVERIFY2(first.contains(QString::fromLatin1(FakeFavourites::kFolders)), qPrintable(first.join(' ')));

    // The same member through a dialog again: the record does not change,
    // what the first sign-in fetched is fetched again.
    service().clearRequests();
    emit m_window->dialogs()->signal_logIned(kMember);
    QVERIFY(PoolWait::drained());
    QCOMPARE(favouritesRequests(), first);
    QVERIFY(bar()->isShowingMember());
    QVERIFY(!pageShowsSignIn());
}

void tst_MemberFanout::viewsFollowTheAnnouncements_data()
{
    // What a view shows after the record alone is written, after the
    // sign-in is announced, and after the sign-out is written and announced.
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("account bar") << 0 << QStringList({"nobody", "member", "nobody"});
    QTest::newRow("my-music page, favourites tab") << 1 << QStringList({"notice", "tracks", "notice"});
    QTest::newRow("web view, sign-out pages asked for") << 2 << QStringList({"0", "0", "1"});
}

void tst_MemberFanout::viewsFollowTheAnnouncements()
{
    QFETCH(int, view);
    QFETCH(QStringList, shown);
    m_window = WindowTest::makeWindow();
    QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
    service().clearRequests();
    const auto probe = [this, view]() -> QString {
        switch (view) {
        case 0:
            return bar()->isShowingMember() ? QStringLiteral("member") : QStringLiteral("nobody");
        case 1:
            return pageShowsSignIn() ? QStringLiteral("notice") : QStringLiteral("tracks");
        default:
            return QString::number(requestCount(kLogoutPage));
        }
    };

    MemberSession *session = MemberSession::instance();
    session->signIn(memberRecord());
    QVERIFY(PoolWait::drained());
    QCOMPARE(probe(), shown.at(0));

    session->announceSignIn(kMember);
    QTRY_COMPARE_WITH_TIMEOUT(probe(), shown.at(1), 30000);
    QVERIFY(PoolWait::drained());

    session->signOut();
    session->announceSignOut(kMember);
    QTRY_COMPARE_WITH_TIMEOUT(probe(), shown.at(2), 30000);
}

QTEST_MAIN(tst_MemberFanout)
#include "tst_memberfanout.moc"
