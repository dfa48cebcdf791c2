/*
 * Simulates a favourites store behind a fake service: requests arrive in answer, which looks up
 * the member, takes the next queued plan for the path, and either renders folders and tracks or
 * runs a change through apply. Tests fill and read the same model through the public methods. One
 * non-recursive mutex guards it, taken by the public methods that touch the model and by answer;
 * the private helpers run with it already held and must not call a method that locks. The service
 * must outlive this object, because the destructor still uses it.
 */
#include "fakefavourites.h"

#include <algorithm>

#include "fakeanswers.h"

const char FakeFavourites::kFolders[] = "/qiv_load_folder.asp";
const char FakeFavourites::kPage[] = "/qiv_load_DJ.asp";
const char FakeFavourites::kAdd[] = "/qiv_add_dj.asp";
const char FakeFavourites::kMove[] = "/qiv_move_dj.asp";
const char FakeFavourites::kRemove[] = "/qiv_del_dj.asp";
const char FakeFavourites::kCreate[] = "/qiv_add_folder.asp";
const char FakeFavourites::kRename[] = "/qiv_update_folder.asp";
const char FakeFavourites::kDelete[] = "/qiv_del_folder.asp";
const char FakeFavourites::kClear[] = "/qiv_clear_folder.asp";

namespace {

// The constructor and destructor both walk this table, so a path added here is registered and
// removed together. It also needs a branch in answer or apply, or it just gets the generic success
// text.
const char *const kPaths[] = {FakeFavourites::kFolders, FakeFavourites::kPage,   FakeFavourites::kAdd,
                              FakeFavourites::kMove,    FakeFavourites::kRemove, FakeFavourites::kCreate,
                              FakeFavourites::kRename,  FakeFavourites::kDelete, FakeFavourites::kClear};

QList<qint64> idList(const QString &text)
{
    QList<qint64> ids;
    // Empty parts are skipped, so "5,,7" gives 5 and 7; a part that is not a number becomes 0.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        ids << part.toLongLong();
    return ids;
}

QString usualText(const QString &path)
{
    if (path == QLatin1String(FakeFavourites::kAdd))
        return QStringLiteral("音乐收藏成功.");
    if (path == QLatin1String(FakeFavourites::kMove))
        return QStringLiteral("移动成功.");
    if (path == QLatin1String(FakeFavourites::kRemove))
        return QStringLiteral("删除成功.");
    return QStringLiteral("操作成功.");
}

} // namespace

FakeFavourites::FakeFavourites(FakeService &service)
    : m_service(service)
{
    for (const char *path : kPaths) {
        // The lambda holds a bare this pointer, which is why the class cannot be copied and why
        // the destructor has to take the responders away again.
        m_service.setResponder(QLatin1String(path),
                               [this](const RecordedRequest &request, FakeReply *reply) { return answer(request, reply); });
    }
}

FakeFavourites::~FakeFavourites()
{
    for (const char *path : kPaths)
        m_service.removeResponder(QLatin1String(path));
}

void FakeFavourites::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_members.clear();
    m_plans.clear();
    m_delays.clear();
    m_trackNames.clear();
    m_trackPlays.clear();
    m_trackUploaders.clear();
    m_pageSize = 20;
    m_nextFolderId = 100;
}

void FakeFavourites::setPageSize(int tracks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At least 1, because page divides by this value.
    m_pageSize = qMax(1, tracks);
}

void FakeFavourites::setNextFolderId(qint64 id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextFolderId = id;
}

void FakeFavourites::addFolder(const QString &member, qint64 id, const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Folder folder;
    folder.id = id;
    folder.name = name;
    m_members[member].folders << folder;
}

void FakeFavourites::addTracks(const QString &member, qint64 folderId, int count, qint64 firstId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Member &m = m_members[member];
    // An unknown folder is not an error: the tracks then go to the latest favourites alone. With
    // count 3 and firstId 1000 the folder gets 1000, 1001, 1002, while latest starts with 1002,
    // 1001, 1000. Ids already present are not filtered out.
    Folder *target = folder(m, folderId);
    for (int i = 0; i < count; ++i) {
        if (target)
            target->tracks << firstId + i;
        m.latest.prepend(firstId + i);
    }
}

void FakeFavourites::setTrackName(qint64 id, const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackNames.insert(id, name);
}

QString FakeFavourites::trackName(qint64 id)
{
    // Gives the default name only, not one set by setTrackName. It takes no lock, so page can call
    // it while the mutex is held.
    return QStringLiteral("曲目 %1").arg(id);
}

void FakeFavourites::setTrackPlay(qint64 id, const QString &playPath, const QString &time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackPlays.insert(id, {playPath, time});
}

void FakeFavourites::setTrackUploader(qint64 id, const QString &uploader, const QString &homeId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trackUploaders.insert(id, {uploader, homeId});
}

QList<FakeFavourites::Folder> FakeFavourites::folders(const QString &member) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_members.value(member).folders;
}

QList<qint64> FakeFavourites::tracks(const QString &member, qint64 folderId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // value() returns an empty Member for an unknown name without inserting it, so asking does not
    // change the model.
    const Member m = m_members.value(member);
    for (const Folder &f : m.folders) {
        if (f.id == folderId)
            return f.tracks;
    }
    return {};
}

QList<qint64> FakeFavourites::latest(const QString &member) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_members.value(member).latest;
}

void FakeFavourites::plan(const QString &path, const Plan &plan)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plans[path] << plan;
}

void FakeFavourites::setDelay(const QString &path, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delays.insert(path, delayMs);
}

FakeFavourites::Folder *FakeFavourites::folder(Member &member, qint64 id)
{
    // The loop works on the stored folders, so callers can edit through the pointer. It is good
    // only until the folder list itself changes.
    for (Folder &f : member.folders) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

bool FakeFavourites::answer(const RecordedRequest &request, FakeReply *reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString path = request.path;
    Plan plan;
    plan.delayMs = m_delays.value(path, 0);
    QList<Plan> &queued = m_plans[path];
    // A queued plan replaces the default as a whole, delay included: after setDelay(path, 500), a
    // plan with delayMs 0 is answered without delay. It is used up by this request even if it
    // fails.
    if (!queued.isEmpty())
        plan = queued.takeFirst();
    reply->delayMs = plan.delayMs;
    reply->failure = plan.failure;
    reply->param = plan.param;

    const bool folderList = path == QLatin1String(kFolders);
    // The my-music page asks for the folders with "hyname", the account bar
    // with "HYname"; every other request writes "HYname".
    QString name = request.queryValue(QStringLiteral("HYname"));
    if (folderList && name.isNull())
        name = request.queryValue(QStringLiteral("hyname"));
    // A name not seen before gets an empty member here, so it is answered with empty lists and can
    // create folders.
    Member &member = m_members[name];
    if (folderList) {
        reply->body = this->folderList(member);
        return true;
    }
    if (path == QLatin1String(kPage)) {
        reply->body = page(member, request, plan.omitPages);
        // Truncate without a length cuts at half the body, so 900 bytes give 450. The body has to
        // be built first for its size to be known.
        if (plan.failure == FakeService::Truncate && plan.param <= 0)
            reply->param = reply->body.size() / 2;
        return true;
    }
    // This returns before apply, so the change is not made although backValue may be "1".
    if (plan.noRecord) {
        reply->body = FakeAnswers::document(QByteArray(), QStringLiteral("root"));
        return true;
    }
    // A change is applied only if the client can learn of it: a refusal, or a plan with any
    // failure set, leaves the model as it was. A plan with just a delay still counts as success.
    const bool success = plan.backValue == QLatin1String("1") && plan.failure == 0;
    QString zjid;
    if (success)
        zjid = apply(member, request);
    // apply has to run first because a create returns the new id for this answer; other changes
    // leave it empty. A refusal planned without a text gets the path's usual one, so give it a
    // backInfo.
    reply->body = result(plan.backValue, plan.backInfo.isEmpty() ? usualText(path) : plan.backInfo, zjid,
                         request.queryValue(QStringLiteral("folder_Name")));
    return true;
}

QByteArray FakeFavourites::folderList(const Member &member) const
{
    QList<FakeAnswers::Fields> records;
    for (const Folder &f : member.folders)
        records << FakeAnswers::Fields{{QStringLiteral("ZJID"), QString::number(f.id)},
                                       {QStringLiteral("ZJNAME"), f.name}};
    return FakeAnswers::list(records);
}

QByteArray FakeFavourites::page(const Member &member, const RecordedRequest &request, bool omitPages) const
{
    const QString folderKey = request.queryValue(QStringLiteral("folderID"));
    QList<qint64> ids = member.latest;
    // No folderID means the latest favourites; one that matches no folder gives an empty page, not
    // the latest.
    if (!folderKey.isNull()) {
        ids.clear();
        for (const Folder &f : member.folders) {
            if (f.id == folderKey.toLongLong())
                ids = f.tracks;
        }
    }
    const int pageNumber = qMax(1, request.queryValue(QStringLiteral("page")).toInt());
    // Rounds up: 45 tracks at 20 a page give (45 + 19) / 20 = 3 pages, and an empty list still
    // counts as one. Page 3 then covers indexes 40 to 44, and a page past the end has no records
    // but the same totals.
    const int pages = qMax(1, (ids.size() + m_pageSize - 1) / m_pageSize);
    QList<FakeAnswers::Fields> records;
    for (int i = (pageNumber - 1) * m_pageSize; i < qMin(ids.size(), pageNumber * m_pageSize); ++i) {
        const qint64 id = ids.at(i);
        const QPair<QString, QString> play =
            m_trackPlays.value(id, {QStringLiteral("/dj/%1.mp3").arg(id), QStringLiteral("03:30")});
        const QPair<QString, QString> uploader = m_trackUploaders.value(id, {QStringLiteral("dj"), QString()});
        FakeAnswers::Fields fields{{QStringLiteral("ID"), QString::number(id)},
                                   {QStringLiteral("DJNAME"), m_trackNames.value(id, trackName(id))},
                                   {QStringLiteral("PLAYURL"), play.first},
                                   {QStringLiteral("TIME"), play.second},
                                   {QStringLiteral("FILESIZE"), QStringLiteral("3.2M")},
                                   {QStringLiteral("UPLOADHY"), uploader.first}};
        // Without a home id the element is left out, not sent empty.
        if (!uploader.second.isEmpty())
            fields << qMakePair(QStringLiteral("HYhomeID"), uploader.second);
        records << fields;
    }
    QByteArray content = FakeAnswers::plants(records);
    if (!omitPages)
        content += "<pages><pagecount>" + QByteArray::number(pages) + "</pagecount><recordcount>"
            + QByteArray::number(ids.size()) + "</recordcount></pages>";
    return FakeAnswers::document(content);
}

QByteArray FakeFavourites::result(const QString &backValue, const QString &backInfo, const QString &zjid,
                                  const QString &zjname)
{
    return FakeAnswers::catalog({{QStringLiteral("ZJID"), zjid},
                                 {QStringLiteral("ZJNAME"), zjname},
                                 {QStringLiteral("backValue"), backValue},
                                 {QStringLiteral("backInfo"), backInfo}});
}

QString FakeFavourites::apply(Member &member, const RecordedRequest &request)
{
    const QString path = request.path;
    const qint64 folderId = request.queryValue(QStringLiteral("folderID")).toLongLong();
    const QList<qint64> music = idList(request.queryValue(QStringLiteral("music_ID")));
    if (path == QLatin1String(kAdd)) {
        if (Folder *target = folder(member, folderId)) {
            for (qint64 id : music) {
                // Adding again does not duplicate a track in the folder, but it does move it to
                // the front of latest: {3, 2} becomes {2, 3} after adding 2.
                if (!target->tracks.contains(id))
                    target->tracks << id;
                member.latest.removeAll(id);
                member.latest.prepend(id);
            }
        }
    } else if (path == QLatin1String(kMove)) {
        // The target is looked up before anything is removed, so a move to an unknown folder loses
        // no tracks. Removal covers every folder, the target too, so a track already there goes to
        // its end; latest is untouched.
        Folder *target = folder(member, request.queryValue(QStringLiteral("newFolderID")).toLongLong());
        if (target) {
            for (qint64 id : music) {
                for (Folder &f : member.folders)
                    f.tracks.removeAll(id);
                target->tracks << id;
            }
        }
    } else if (path == QLatin1String(kRemove)) {
        for (qint64 id : music) {
            for (Folder &f : member.folders)
                f.tracks.removeAll(id);
            member.latest.removeAll(id);
        }
    } else if (path == QLatin1String(kCreate)) {
        Folder created;
        // The counter moves on after use, so from 100 the first two folders get 100 and 101. Ids
        // given to addFolder are not checked against it.
        created.id = m_nextFolderId++;
        created.name = request.queryValue(QStringLiteral("folder_Name"));
        member.folders << created;
        return QString::number(created.id);
    } else if (path == QLatin1String(kRename)) {
        if (Folder *target = folder(member, folderId))
            target->name = request.queryValue(QStringLiteral("folder_Name"));
    } else if (path == QLatin1String(kDelete) || path == QLatin1String(kClear)) {
        for (int i = 0; i < member.folders.size(); ++i) {
            if (member.folders.at(i).id != folderId)
                continue;
            // Copied because the folder's own list is removed or cleared next.
            const QList<qint64> dropped = member.folders.at(i).tracks;
            if (path == QLatin1String(kDelete))
                member.folders.removeAt(i);
            else
                member.folders[i].tracks.clear();
            // A track another folder still holds stays a favourite.
            for (qint64 id : dropped) {
                // This runs after the folder was dropped or emptied, or that folder would itself
                // count as a holder. If folders 7 and 8 both hold track 1000, deleting 7 keeps it
                // in latest; deleting 8 as well removes it.
                const bool elsewhere = std::any_of(member.folders.cbegin(), member.folders.cend(),
                                                   [id](const Folder &f) { return f.tracks.contains(id); });
                if (!elsewhere)
                    member.latest.removeAll(id);
            }
            break;
        }
    }
    return QString();
}
