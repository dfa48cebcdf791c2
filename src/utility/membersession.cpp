/*
 * Turns signing in, new details and signing out into whole-record writes: each hands a complete
 * record to write(), whose result decides whether signals go out. Signals follow the copy, so a
 * slot reading the record finds the new values. The data sits behind a global pointer, so reads
 * look it up afresh.
 */
#include "utility/membersession.h"

#include "utility/globalvariables.h"

namespace {

// A field left out of this comparison would have its change taken for no change: write() would
// drop it and no signal would come.
bool sameRecord(const Entity_Userinfo &a, const Entity_Userinfo &b)
{
    return a.HYname == b.HYname && a.HYpwd == b.HYpwd && a.HYemail == b.HYemail && a.HYVIP == b.HYVIP
        && a.VIPdate == b.VIPdate && a.DJbi == b.DJbi && a.JinBi == b.JinBi && a.homeImg == b.homeImg
        && a.homeID == b.homeID && a.HYzhuchedate == b.HYzhuchedate && a.HYqq == b.HYqq
        && a.backValue == b.backValue && a.backInfo == b.backInfo && a.DBweixin == b.DBweixin
        && a.flags == b.flags;
}

} // namespace

MemberSession::MemberSession(QObject *parent)
    : QObject(parent)
{
}

MemberSession *MemberSession::instance()
{
    // Never deleted: readers may hold the record's address up to the exit.
    static MemberSession *const session = new MemberSession;
    // The record is made here too, not just once: a closed store takes it
    // with it, and the next start makes a new one.
    session->record();
    return session;
}

Entity_Userinfo &MemberSession::record()
{
    if (!GlobalVariables::currentUserInfo)
        GlobalVariables::currentUserInfo = new Entity_Userinfo;
    return *GlobalVariables::currentUserInfo;
}

const Entity_Userinfo &MemberSession::member() const
{
    // Stands in while the pointer is null, so a const read need not make a record.
    static const Entity_Userinfo nobody;
    return GlobalVariables::currentUserInfo ? *GlobalVariables::currentUserInfo : nobody;
}

bool MemberSession::isSignedIn() const
{
    return !member().HYname.isEmpty();
}

QString MemberSession::name() const
{
    return member().HYname;
}

bool MemberSession::write(const Entity_Userinfo &next)
{
    Entity_Userinfo &current = record();
    if (sameRecord(current, next))
        return false;
    // Copied into the one record, whose address other parts may hold.
    current = next;
    return true;
}

void MemberSession::signIn(const Entity_Userinfo &next)
{
    if (next.HYname.isEmpty()) {
        qWarning("MemberSession: a member record without a name signs nobody in");
        return;
    }
    // Copied before write() replaces it. Going from A to B emits signedIn(B), then changed(), with
    // no signedOut(A); A with a new balance emits changed() alone.
    const QString before = name();
    if (!write(next))
        return;
    if (before != next.HYname)
        emit signedIn(next.HYname);
    emit changed();
}

void MemberSession::update(const Entity_Userinfo &details)
{
    Entity_Userinfo next = details;
    // With nobody signed in this name is empty: the details are stored, but isSignedIn() stays
    // false.
    next.HYname = name();
    if (write(next))
        emit changed();
}

void MemberSession::signOut()
{
    const Entity_Userinfo &current = member();
    // A copy, since current may refer to the very record write() overwrites.
    const QString before = current.HYname;
    Entity_Userinfo next;
    next.DBweixin = current.DBweixin;
    next.flags = current.flags;
    if (!write(next))
        return;
    if (!before.isEmpty())
        emit signedOut(before);
    emit changed();
}

void MemberSession::announceSignIn(const QString &name)
{
    emit signInAnnounced(name);
}

void MemberSession::announceSignOut(const QString &name)
{
    emit signOutAnnounced(name);
}
