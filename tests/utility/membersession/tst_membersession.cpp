/*
 * Drives the one shared MemberSession through sign-in, update, sign-out and announcements, and
 * checks both the record it keeps and the signals it sends. The record is the object behind
 * GlobalVariables::currentUserInfo, so state carries over between cases and init() has to empty it
 * before each one. A case usually brings the session to its starting state first and only then
 * creates a Spies, so that the recorded order holds just the steps under test. Writing the record
 * and announcing an act are separate calls with separate signals, and the last cases hold them
 * apart.
 */
#include <QSignalSpy>
#include <QtTest>

#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"

namespace {

// Equal arguments give equal records, which the "nothing changed" cases rely on. The password
// follows the name ("bob" gets "pw-bob"), so two members differ in more than their name.
Entity_Userinfo member(const QString &name, const QString &vip = QStringLiteral("0"))
{
    Entity_Userinfo u;
    u.HYname = name;
    u.HYpwd = QStringLiteral("pw-") + name;
    u.HYVIP = vip;
    u.VIPdate = QStringLiteral("2027-01-01");
    u.DJbi = QStringLiteral("12");
    u.JinBi = QStringLiteral("34");
    u.homeImg = QStringLiteral("http://127.0.0.1/pic.png");
    u.homeID = QStringLiteral("5150");
    u.HYzhuchedate = QStringLiteral("2014-05-06");
    u.backValue = QStringLiteral("1");
    u.backInfo = QStringLiteral("welcome");
    return u;
}

// The three signals of one session, in the order they came.
struct Spies
{
    explicit Spies(MemberSession *s)
        : in(s, &MemberSession::signedIn), out(s, &MemberSession::signedOut), changed(s, &MemberSession::changed)
    {
        // The lambdas have the session as their context object, not this struct, so they would
        // stay connected after the struct is gone. The prefixes tell written changes ("in:",
        // "out:") from announcements ("told in:", "told out:").
        QObject::connect(s, &MemberSession::signedIn, s, [this](const QString &n) { order << "in:" + n; });
        QObject::connect(s, &MemberSession::signedOut, s, [this](const QString &n) { order << "out:" + n; });
        QObject::connect(s, &MemberSession::changed, s, [this] { order << QStringLiteral("changed"); });
        QObject::connect(s, &MemberSession::signInAnnounced, s, [this](const QString &n) { order << "told in:" + n; });
        QObject::connect(s, &MemberSession::signOutAnnounced, s, [this](const QString &n) { order << "told out:" + n; });
    }
    // Without this, the next signal would append to a destroyed list. It cuts every connection
    // from the session to itself, so two Spies must not be alive at the same time: the first to go
    // would silence the other.
    ~Spies() { QObject::disconnect(MemberSession::instance(), nullptr, MemberSession::instance(), nullptr); }
    QSignalSpy in;
    QSignalSpy out;
    QSignalSpy changed;
    QStringList order;
};

} // namespace

class tst_MemberSession : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. Sign-out leaves DBweixin
    // and flags as they were, so the blank record assigned afterwards is what clears them.
    void init()
    {
        // Start each case with nobody signed in and no signal heard.
        MemberSession::instance()->signOut();
        *GlobalVariables::currentUserInfo = Entity_Userinfo();
    }

    // With the shared pointer null, reading must still work and report nobody signed in, and
    // signing in must leave a record in place. Deleting the old record invalidates addresses taken
    // earlier, so other cases fetch the pointer afresh.
    void makesTheSharedRecordWhenMissing()
    {
        delete GlobalVariables::currentUserInfo;
        GlobalVariables::currentUserInfo = nullptr;
        MemberSession *session = MemberSession::instance();
        QVERIFY(!session->isSignedIn());
        QVERIFY(session->member().HYname.isEmpty());

        session->signIn(member(QStringLiteral("bob")));
        QVERIFY(GlobalVariables::currentUserInfo);
        QCOMPARE(GlobalVariables::currentUserInfo->HYname, QStringLiteral("bob"));
        // Compares addresses, not contents: member() hands out the shared record itself.
        QVERIFY(&session->member() == GlobalVariables::currentUserInfo);
    }

    void signInChangeSignOut()
    {
        MemberSession *session = MemberSession::instance();
        // Parts keep the record's address: it must stay the same one.
        const Entity_Userinfo *held = GlobalVariables::currentUserInfo;
        Spies spies(session);

        session->signIn(member(QStringLiteral("bob")));
        QCOMPARE(spies.order, QStringList({"in:bob", "changed"}));
        QVERIFY(session->isSignedIn());
        QCOMPARE(session->name(), QStringLiteral("bob"));
        QCOMPARE(held->DJbi, QStringLiteral("12"));
        QCOMPARE(held->backInfo, QStringLiteral("welcome"));

        // New balances of the same member: a change, not a new sign-in.
        Entity_Userinfo details = session->member();
        details.DJbi = QStringLiteral("5");
        details.HYVIP = QStringLiteral("1");
        session->update(details);
        QCOMPARE(spies.order, QStringList({"in:bob", "changed", "changed"}));
        QCOMPARE(held->DJbi, QStringLiteral("5"));
        QCOMPARE(held->HYVIP, QStringLiteral("1"));

        // An update never changes who is signed in.
        details.HYname = QStringLiteral("mallory");
        details.JinBi = QStringLiteral("0");
        session->update(details);
        // The new name is dropped while the rest of the same update is taken: HYname stays "bob"
        // and JinBi goes from "34" to "0".
        QCOMPARE(held->HYname, QStringLiteral("bob"));
        QCOMPARE(held->JinBi, QStringLiteral("0"));
        QCOMPARE(spies.in.count(), 1);

        session->signOut();
        // Only the last two entries are compared, since the update before this has added to the
        // list as well.
        QCOMPARE(spies.order.mid(spies.order.size() - 2), QStringList({"out:bob", "changed"}));
        QVERIFY(!session->isSignedIn());
        // Sign-out empties the record in place, so the address held since the start still points
        // at the live record.
        QVERIFY(held == GlobalVariables::currentUserInfo);
        QVERIFY(held->HYpwd.isEmpty());
        QVERIFY(held->DJbi.isEmpty());
        QVERIFY(held->homeID.isEmpty());
        QVERIFY(held->backInfo.isEmpty());
    }

    void anotherMemberReplacesTheFirst()
    {
        MemberSession *session = MemberSession::instance();
        session->signIn(member(QStringLiteral("bob")));
        Spies spies(session);
        session->signIn(member(QStringLiteral("carol"), QStringLiteral("1")));
        // Replacing bob sends no "out:bob"; listeners hear only the new name and the change.
        QCOMPARE(spies.order, QStringList({"in:carol", "changed"}));
        QCOMPARE(session->member().HYVIP, QStringLiteral("1"));

        // The same member again with new details is a change only.
        Entity_Userinfo again = member(QStringLiteral("carol"), QStringLiteral("0"));
        session->signIn(again);
        QCOMPARE(spies.order, QStringList({"in:carol", "changed", "changed"}));
        QCOMPARE(session->member().HYVIP, QStringLiteral("0"));
    }

    // DBweixin and flags survive a sign-out, while the name is cleared.
    void signOutKeepsThisComputersLink()
    {
        MemberSession *session = MemberSession::instance();
        Entity_Userinfo linked = member(QStringLiteral("bob"));
        linked.DBweixin = QStringLiteral("1");
        linked.flags = true;
        session->signIn(linked);
        session->signOut();
        QCOMPARE(session->member().DBweixin, QStringLiteral("1"));
        QVERIFY(session->member().flags);
        QVERIFY(session->member().HYname.isEmpty());
    }

    void nothingChangedNothingSaid_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("the same record signed in again") << QStringLiteral("same sign-in");
        QTest::newRow("an update with the same details") << QStringLiteral("same update");
        QTest::newRow("a record without a name") << QStringLiteral("nameless");
        QTest::newRow("signing out twice") << QStringLiteral("second sign-out");
    }
    void nothingChangedNothingSaid()
    {
        QFETCH(QString, step);
        MemberSession *session = MemberSession::instance();
        const Entity_Userinfo bob = member(QStringLiteral("bob"));
        session->signIn(bob);
        // The first sign-out happens before the spies exist, so that only the second one is
        // listened to.
        if (step == QLatin1String("second sign-out"))
            session->signOut();
        // A copy is needed, because member() refers to the live record and would otherwise be
        // compared with itself.
        const Entity_Userinfo before = session->member();

        Spies spies(session);
        if (step == QLatin1String("same sign-in")) {
            session->signIn(bob);
        } else if (step == QLatin1String("same update")) {
            // Passes the session its own record, so update() has to cope with source and target
            // being the same object.
            session->update(session->member());
        } else if (step == QLatin1String("nameless")) {
            Entity_Userinfo nobody = bob;
            nobody.HYname.clear();
            // Has to come before the call that warns. The text must match exactly, and the test
            // fails if the warning never comes.
            QTest::ignoreMessage(QtWarningMsg, "MemberSession: a member record without a name signs nobody in");
            session->signIn(nobody);
        } else {
            session->signOut();
        }
        QCOMPARE(spies.order, QStringList());
        // For the nameless record this means bob stays signed in: such a record is refused and
        // does not act as a sign-out.
        QCOMPARE(session->member().HYname, before.HYname);
        QCOMPARE(session->member().HYpwd, before.HYpwd);
        QCOMPARE(session->member().DJbi, before.DJbi);
    }

    // What the views act on follows the member's acts, not the record: the
    // same member signing in again is told again though nothing changed,
    // and a record written without an announcement (the automatic sign-in)
    // tells the views nothing.
    void announcementsFollowActsNotTheRecord_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("act");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("the same member signs in again by hand, twice")
            << "bob" << "announce in" << QStringList({"told in:bob", "told in:bob"});
        QTest::newRow("the automatic sign-in writes the record only")
            << "" << "sign in" << QStringList({"in:bob", "changed"});
        QTest::newRow("a sign-out written and announced")
            << "bob" << "sign out, announce out" << QStringList({"out:bob", "changed", "told out:bob"});
        // The announcement takes the name as an argument, so bob can still be named when the
        // record no longer holds him. Repeats are not merged: two calls give two signals.
        QTest::newRow("a sign-out announced after the record was emptied, twice")
            << "" << "announce out" << QStringList({"told out:bob", "told out:bob"});
    }
    void announcementsFollowActsNotTheRecord()
    {
        QFETCH(QString, before);
        QFETCH(QString, act);
        QFETCH(QStringList, heard);
        MemberSession *session = MemberSession::instance();
        const Entity_Userinfo bob = member(QStringLiteral("bob"));
        // An empty "before" leaves the session as init() made it, with nobody signed in.
        if (!before.isEmpty())
            session->signIn(bob);
        const Entity_Userinfo record = session->member();

        Spies spies(session);
        if (act == QLatin1String("announce in")) {
            session->announceSignIn(QStringLiteral("bob"));
            session->announceSignIn(QStringLiteral("bob"));
        } else if (act == QLatin1String("sign in")) {
            session->signIn(bob);
        } else if (act == QLatin1String("sign out, announce out")) {
            session->signOut();
            session->announceSignOut(QStringLiteral("bob"));
        } else {
            session->announceSignOut(QStringLiteral("bob"));
            session->announceSignOut(QStringLiteral("bob"));
        }
        QCOMPARE(spies.order, heard);
        // An announcement writes nothing.
        if (act.startsWith(QLatin1String("announce"))) {
            QCOMPARE(session->member().HYname, record.HYname);
            QCOMPARE(session->member().HYpwd, record.HYpwd);
            QCOMPARE(session->member().DJbi, record.DJbi);
        }
    }
};

QTEST_GUILESS_MAIN(tst_MemberSession)
#include "tst_membersession.moc"
