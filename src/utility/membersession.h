#pragma once

#include <QObject>
#include <QString>

#include "utility/entity_userinfo.h"

// Who is signed in, and the one writer of the member record.
//
// The record itself stays where every reader finds it,
// GlobalVariables::currentUserInfo; instance() makes it when it is missing
// (the start-up asks early) and the session is the only code that changes
// it. Views read the record and subscribe to
// the signals rather than being told by hand.
//
// signedIn(name) comes when a member is signed in where nobody or another
// member was; signedOut(name) when the member named is signed out;
// changed() after every write that changed something, sign-in and
// sign-out included, so that a view showing balances or the VIP mark needs
// that one signal. A write that changes nothing emits nothing.
//
// Those three follow the record. What the views act on (the account bar
// showing the member, the favourites fetched again, the service's sign-out
// page) follows the member's own acts instead, which the window announces
// through announceSignIn() and announceSignOut(): a member who signs in
// again by hand is told again although the record may not change, and the
// automatic sign-in at start, which the account bar makes and shows by
// itself, writes the record without an announcement, so that no other view
// fetches what the bar fetches already.
//
// Threads: the GUI thread only; pool jobs hand their answers back to it.
class MemberSession : public QObject
{
    Q_OBJECT
public:
    // The program's one session, made on first use; it lives as long as
    // the program.
    static MemberSession *instance();

    // The record as it is now (empty when nobody is signed in).
    const Entity_Userinfo &member() const;
    bool isSignedIn() const;
    QString name() const;

    // Signs the member of an accepted answer in: the record becomes a copy
    // of it. A record without a name signs nobody in and is refused.
    void signIn(const Entity_Userinfo &record);
    // New details of the member signed in (balances, VIP state, password):
    // everything but the name is taken from record.
    void update(const Entity_Userinfo &record);
    // Forgets what a sign-in filled in: every field but DBweixin and the
    // flag, which describe this computer's link rather than the member.
    void signOut();

    // A sign-in the member made by hand (a sign-in or registration dialog,
    // a page), after its record is written, and a sign-out, after the
    // record is emptied: each emits its signal every time, whatever the
    // record holds, and writes nothing.
    void announceSignIn(const QString &name);
    void announceSignOut(const QString &name);

signals:
    void signedIn(const QString &name);
    void signedOut(const QString &name);
    void changed();
    void signInAnnounced(const QString &name);
    void signOutAnnounced(const QString &name);

private:
    explicit MemberSession(QObject *parent = nullptr);
    Entity_Userinfo &record();
    // Writes next into the record; true when something differed.
    bool write(const Entity_Userinfo &next);
};
