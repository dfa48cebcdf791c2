// The small tables (equaliser presets, skins, radio stations, the vote cache
// and the download folders), each operation on its main path and its error
// path, as one table of named rows; then every track and list operation on
// a store that could not be opened.

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_eq.h"
#include "database/entity_folder.h"
#include "database/entity_radio.h"
#include "database/entity_skin.h"
#include "database/entity_vote.h"
#include "playback/entity_music.h"

using DbTest::Peek;

// An operation on the store, answering its result as text.
using StoreOp = std::function<QString(DatabaseManager &)>;
// Lets a StoreOp travel inside a QVariant, which is how addColumn and QFETCH carry it. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and before the first
// use.
Q_DECLARE_METATYPE(StoreOp)

namespace {

// Turns a bool into text, so that operations with different return types fit the one result
// column.
QString yes(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Takes over the list: the items and the list itself are deleted, so the caller must not touch it
// afterwards, and it must not be null. Callers name T, because it can't be deduced from a lambda
// passed where a std::function is expected.
template<typename T>
QString joined(QList<T *> *list, const std::function<QString(const T *)> &describe)
{
    QStringList out;
    for (const T *item : *list)
        out << describe(item);
    qDeleteAll(*list);
    delete list;
    return out.join(QStringLiteral(" / "));
}

// Also deletes the list and its items. The number in front counts the whole list, while first and
// n choose the part that is printed; n = -1 prints to the end. With first = 7 and nine skins the
// text is "9: " and the last two.
QString skins(QList<Entity_Skin *> *list, int first = 0, int n = -1)
{
    QStringList out;
    for (const Entity_Skin *s : *list)
        out << s->skin_name + QLatin1Char('|') + s->skin_path;
    qDeleteAll(*list);
    delete list;
    return QStringLiteral("%1: %2").arg(out.size()).arg(out.mid(first, n).join(QStringLiteral(" / ")));
}

// Reads the preset without taking it over, so the caller still frees it. Bands 3 to 9 are left out
// of the text; a change to them would not show in these tests.
QString preset(const Entity_EQ *eq)
{
    if (!eq)
        return QStringLiteral("null");
    return QStringLiteral("%1|%2|%3|%4|%5..%6|%7|%8|%9")
        .arg(eq->icon, eq->name)
        .arg(eq->volumn)
        .arg(eq->eq1)
        .arg(eq->eq2)
        .arg(eq->eq10)
        .arg(eq->bass)
        .arg(eq->surround)
        .arg(eq->is_system_eq);
}

// A preset whose volume, bands, bass and surround differ from the seeded ones printed here, so a
// write that reached the row can be seen. is_system_eq and bands 3 to 9 keep the defaults of
// Entity_EQ; the insert test expects that flag to read 0.
Entity_EQ memberPreset(const QString &name)
{
    Entity_EQ eq;
    eq.icon = QStringLiteral("default");
    eq.name = name;
    eq.volumn = -3;
    eq.eq1 = 5;
    eq.eq2 = -20;
    eq.eq10 = 20;
    eq.bass = 2;
    eq.surround = 3;
    return eq;
}

// Derives the other fields from the id: station 5 gets /img/5.jpg and a count of 50, so swapped
// rows or columns show in the text.
Entity_Radio station(int rid, const QString &name)
{
    Entity_Radio r;
    r.RID = rid;
    r.ZZname = name;
    r.imgURL = QStringLiteral("/img/%1.jpg").arg(rid);
    r.SCcount = rid * 10;
    return r;
}

// Lists the stations in the order the manager returns them, with no sorting here, so the expected
// texts also fix that order.
QString stations(DatabaseManager &db)
{
    return joined<Entity_Radio>(db.getRadioList(), [](const Entity_Radio *r) {
        return QStringLiteral("%1|%2|%3|%4").arg(r->RID).arg(r->ZZname, r->imgURL).arg(r->SCcount);
    });
}

// A vote with a different text in most fields, so mixed-up columns would show. Two fields are
// special: tuiJian does not reach the table and reads back empty, and the null n2 is stored as 0.
Entity_Vote vote(const QString &musicid)
{
    Entity_Vote v;
    v.musicid = musicid;
    v.tuiJian = QStringLiteral("not stored");
    v.ding = QStringLiteral("12");
    v.cai = QStringLiteral("3");
    v.renqi = QStringLiteral("400");
    v.download = QStringLiteral("5");
    v.n1 = QStringLiteral("0");
    v.n2 = QString();
    v.n3 = QStringLiteral("9");
    v.update_date = QStringLiteral("2016-03-01");
    return v;
}

// Deletes the vote after printing it and accepts null. tuiJian stands second, so a vote read from
// the store shows two bars in a row after its musicid.
QString voteText(Entity_Vote *v)
{
    if (!v)
        return QStringLiteral("null");
    const QString out = QStringList{v->musicid, v->tuiJian, v->ding, v->cai, v->renqi, v->download,
                                    v->n1, v->n2, v->n3, v->update_date}
                            .join(QLatin1Char('|'));
    delete v;
    return out;
}

// Returns the new row's id, or 0 when nothing was inserted. The 99 would show in the expected ids
// if it were used, but a fresh table hands out 1, 2, 3.
int insertFolder(DatabaseManager &db, const QString &path)
{
    Entity_Folder f;
    f.id = 99;   // never read
    f.folder_name = path;
    return db.insertPsyFolder(&f);
}

// Prints id, path and music count in the manager's order; joined frees the list.
QString psyFolders(DatabaseManager &db)
{
    return joined<Entity_Folder>(db.getPsyFolderList(), [](const Entity_Folder *f) {
        return QStringLiteral("%1|%2|%3").arg(f->id).arg(f->folder_name).arg(f->music_count);
    });
}

} // namespace

// Nearly every test here is a row of data holding small functions, so a new case needs a row and
// no new test function. The store is renewed for each row, which is why ids and counts can be
// written out as constants.
class tst_SmallTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }
    void init()
    {
        QVERIFY(DbTest::startFreshStore(m_db));
    }
    // Drops the manager after each row, so the next one starts with nothing left open.
    void cleanup() { m_db.reset(); }

    // Each row reads as: prepare with setup, run op and compare its text with result, then run
    // after and compare with state. The last pair catches an operation that answers correctly but
    // leaves the wrong rows behind.
    void operations_data()
    {
        QTest::addColumn<StoreOp>("setup");
        QTest::addColumn<StoreOp>("op");
        QTest::addColumn<QString>("result");
        QTest::addColumn<StoreOp>("after");   // the table as read back
        QTest::addColumn<QString>("state");

        // Serves as an empty setup, and in the first folder row also as an operation that does
        // nothing.
        const StoreOp none = [](DatabaseManager &) { return QString(); };
        // Counts through Peek and ignores the manager, so a wrong answer from the manager can't
        // hide a wrong table. A fresh store has 17 presets.
        const StoreOp eqCount = [](DatabaseManager &) {
            return QString::number(Peek(DbTest::dbPath()).count(QStringLiteral("eq_info")));
        };

        // --- equaliser presets
        QTest::newRow("preset list") << none
            << StoreOp([](DatabaseManager &db) {
                   // Cuts the joined names down to fields 0 to 2, the first three presets; the
                   // count of 17 beside it covers the rest.
                   return joined<Entity_EQ>(db.getEQList(), [](const Entity_EQ *e) { return e->name; }).section(QStringLiteral(" / "), 0, 2);
               })
            << "默认 / 俱乐部 / 舞曲" << eqCount << "17";
        QTest::newRow("preset get") << none << StoreOp([](DatabaseManager &db) {
            // getOneEQ hands over a preset to be deleted; the scoped pointer does that once preset
            // has read it.
            QScopedPointer<Entity_EQ> eq(db.getOneEQ(QStringLiteral("舞曲")));
            return preset(eq.data());
        }) << "dance|舞曲|10|10|7..0|1|1|1" << eqCount << "17";
        QTest::newRow("preset get: empty name") << none
            << StoreOp([](DatabaseManager &db) { return preset(db.getOneEQ(QString())); }) << "null" << eqCount << "17";
        // "dance" is the icon of the preset 舞曲, not its name, so this also shows that the icon is
        // not searched.
        QTest::newRow("preset get: unknown name") << none
            << StoreOp([](DatabaseManager &db) { return preset(db.getOneEQ(QStringLiteral("dance"))); }) << "null" << eqCount << "17";
        // The new id is the return value, 18 after the 17 seeded rows, while the record keeps the
        // 3 it came with. The quotes in the name show that it is handled as data on both the write
        // and the read.
        QTest::newRow("preset insert") << none << StoreOp([](DatabaseManager &db) {
            Entity_EQ eq = memberPreset(QStringLiteral("Mine 'loud'"));
            eq._id = 3;
            const int id = db.insertEQ(&eq);
            return QStringLiteral("%1 (record id %2)").arg(id).arg(eq._id);
        }) << "18 (record id 3)" << StoreOp([](DatabaseManager &db) {
            QScopedPointer<Entity_EQ> eq(db.getOneEQ(QStringLiteral("Mine 'loud'")));
            return preset(eq.data());
        }) << "default|Mine 'loud'|-3|5|-20..20|2|3|0";
        // A name that is taken answers 0, and the stored preset keeps its own values instead of
        // taking the new ones.
        QTest::newRow("preset insert: name taken") << none << StoreOp([](DatabaseManager &db) {
            Entity_EQ eq = memberPreset(QStringLiteral("摇滚"));
            return QString::number(db.insertEQ(&eq));
        }) << "0" << StoreOp([](DatabaseManager &db) {
            QScopedPointer<Entity_EQ> eq(db.getOneEQ(QStringLiteral("摇滚")));
            return preset(eq.data());
        }) << "rock|摇滚|10|8|5..11|1|1|1";
        // The name finds the row. Volume, bands, bass and surround change, while icon and
        // is_system_eq stay: the state still says rock and 1 although the record carried other
        // values.
        QTest::newRow("preset update") << none << StoreOp([](DatabaseManager &db) {
            Entity_EQ eq = memberPreset(QStringLiteral("摇滚"));
            eq.icon = QStringLiteral("not written");
            eq.is_system_eq = 0;
            return yes(db.updateEQ(&eq));
        }) << "true" << StoreOp([](DatabaseManager &db) {
            QScopedPointer<Entity_EQ> eq(db.getOneEQ(QStringLiteral("摇滚")));
            return preset(eq.data());
        }) << "rock|摇滚|-3|5|-20..20|2|3|1";
        // True means that the statement ran, not that a row matched. No preset is added either, so
        // the count stays at 17.
        QTest::newRow("preset update: unknown name") << none << StoreOp([](DatabaseManager &db) {
            Entity_EQ eq = memberPreset(QStringLiteral("nobody"));
            return yes(db.updateEQ(&eq));
        }) << "true" << eqCount << "17";
        QTest::newRow("preset exists") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.checkEQExist(QStringLiteral("默认"))); }) << "true" << eqCount << "17";
        // An empty name is answered with false; deleting with an empty name is refused in the same
        // way and removes nothing.
        QTest::newRow("preset exists: empty name") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.checkEQExist(QString())); }) << "false" << eqCount << "17";
        // A seeded preset can be deleted like any other, which takes the count from 17 to 16.
        QTest::newRow("preset delete") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.deleteEQ(QStringLiteral("俱乐部"))); }) << "true" << eqCount << "16";
        QTest::newRow("preset delete: empty name") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.deleteEQ(QString())); }) << "false" << eqCount << "17";

        // --- skins
        const StoreOp skinRows = [](DatabaseManager &) {
            return Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT skin_name, skin_path FROM skin WHERE id > 6 ORDER BY id"))
                .join(QStringLiteral(" / "));
        };
        // The list has one entry more than the table: eight rows and then "customize", which the
        // manager adds and which is absent from the raw rows. Starting at index 7 shows the last
        // row and that extra entry.
        QTest::newRow("skin list") << none
            << StoreOp([](DatabaseManager &db) { return skins(db.getSkinList(), 7); })
            << "9: skin_8|:/skin/skin_8 / customize|:/skin/customize" << skinRows
            << "skin_7|:/skin/skin_7 / skin_8|:/skin/skin_8";
        // The 84 colour skins come from a separate call, and each carries its colour code where
        // other skins carry a path. Two are printed and the count stands for the rest.
        QTest::newRow("colour skin list") << none
            << StoreOp([](DatabaseManager &db) { return skins(db.getColorSkinList(), 0, 2); })
            << "84: :/skin/color1|#e4916f / :/skin/color2|#e7a777" << skinRows
            << "skin_7|:/skin/skin_7 / skin_8|:/skin/skin_8";
        // A path with a quote and Chinese letters has to come back unchanged.
        QTest::newRow("skin insert") << none << StoreOp([](DatabaseManager &db) {
            return yes(db.insertSkin(QStringLiteral("local_2016-03-01 10:00:00"), QStringLiteral("/bg/我的 'pic'.jpg")));
        }) << "true" << skinRows << "skin_7|:/skin/skin_7 / skin_8|:/skin/skin_8 / local_2016-03-01 10:00:00|/bg/我的 'pic'.jpg";
        // The path decides whether a skin is already there: a new name with a stored path is
        // refused.
        QTest::newRow("skin insert: path stored") << none << StoreOp([](DatabaseManager &db) {
            return yes(db.insertSkin(QStringLiteral("new name"), QStringLiteral(":/skin/skin_8")));
        }) << "false" << skinRows << "skin_7|:/skin/skin_7 / skin_8|:/skin/skin_8";
        // The reverse case: the name may repeat as long as the path is new, so two rows called
        // skin_8 result.
        QTest::newRow("skin insert: same name, new path") << none << StoreOp([](DatabaseManager &db) {
            return yes(db.insertSkin(QStringLiteral("skin_8"), QStringLiteral("/bg/8.jpg")));
        }) << "true" << skinRows << "skin_7|:/skin/skin_7 / skin_8|:/skin/skin_8 / skin_8|/bg/8.jpg";
        QTest::newRow("skin delete") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.deleteSkin(QStringLiteral("skin_7"))); }) << "true"
            << skinRows << "skin_8|:/skin/skin_8";
        // Names are compared with letter case, so "Skin_7" matches nothing; the call still answers
        // true and both rows stay.
        QTest::newRow("skin delete: unknown name") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.deleteSkin(QStringLiteral("Skin_7"))); }) << "true"
            << skinRows << "skin_7|:/skin/skin_7 / skin_8|:/skin/skin_8";

        // --- radio stations
        const StoreOp twoStations = [](DatabaseManager &db) {
            Entity_Radio a = station(5, QStringLiteral("电台 'A'"));
            Entity_Radio b = station(9, QStringLiteral("B"));
            db.insertRadioList(&a);
            db.insertRadioList(&b);
            db.insertRadioSkipList(5, 100);
            return QString();
        };
        // Shows the stations as the manager lists them and the skip pairs straight from their
        // table, in the order they were inserted.
        const StoreOp radioState = [](DatabaseManager &db) {
            return stations(db) + QStringLiteral(" skips: ")
                + Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT RID, MusicID FROM radio_skip_music ORDER BY rowid")).join(QLatin1Char(' '));
        };
        // Station 2 comes last although its id is the lowest: the list follows the order of
        // insertion, not the id.
        QTest::newRow("station insert") << twoStations << StoreOp([](DatabaseManager &db) {
            Entity_Radio c = station(2, QStringLiteral("C"));
            return yes(db.insertRadioList(&c));
        }) << "true" << radioState << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 / 2|C|/img/2.jpg|20 skips: 5|100";
        // A stored id is refused, and the station keeps its old name; an insert does not act as an
        // update.
        QTest::newRow("station insert: id stored") << twoStations << StoreOp([](DatabaseManager &db) {
            Entity_Radio again = station(9, QStringLiteral("renamed"));
            return yes(db.insertRadioList(&again));
        }) << "false" << radioState << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 skips: 5|100";
        // Asks about a stored and a missing id in one row, so an answer that is constant would
        // fail.
        QTest::newRow("station exists") << twoStations << StoreOp([](DatabaseManager &db) {
            return yes(db.checkIsExistRadio(9)) + QLatin1Char('/') + yes(db.checkIsExistRadio(10));
        }) << "true/false" << radioState << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 skips: 5|100";
        // Deleting station 5 leaves its skip pair 5|100 in place; the two tables are not cleaned
        // together.
        QTest::newRow("station delete") << twoStations
            << StoreOp([](DatabaseManager &db) { return yes(db.deleteRadio(5)); }) << "true" << radioState
            << "9|B|/img/9.jpg|90 skips: 5|100";
        QTest::newRow("station delete 0: only station 0, none here") << twoStations
            << StoreOp([](DatabaseManager &db) { return yes(db.deleteRadio(0)); }) << "true" << radioState
            << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 skips: 5|100";
        // Track 100 is already skipped for station 5, yet 9|100 is accepted: the pair has to be
        // unique, not the track.
        QTest::newRow("skip insert") << twoStations << StoreOp([](DatabaseManager &db) {
            return yes(db.insertRadioSkipList(9, 100));
        }) << "true" << radioState << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 skips: 5|100 9|100";
        QTest::newRow("skip insert: pair stored") << twoStations << StoreOp([](DatabaseManager &db) {
            return yes(db.insertRadioSkipList(5, 100));
        }) << "false" << radioState << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 skips: 5|100";
        // Track 100 is found under station 5 and not under station 9, so the lookup uses both
        // numbers.
        QTest::newRow("skip find") << twoStations << StoreOp([](DatabaseManager &db) {
            return yes(db.findRadioSkipMusic(5, 100)) + QLatin1Char('/') + yes(db.findRadioSkipMusic(9, 100));
        }) << "true/false" << radioState << "5|电台 'A'|/img/5.jpg|50 / 9|B|/img/9.jpg|90 skips: 5|100";

        // --- vote cache
        const StoreOp oneVote = [](DatabaseManager &db) {
            Entity_Vote v = vote(TrackTest::clockKey());
            db.insertVote(&v);
            return QString();
        };
        // Prints the raw table, which has no column for tuiJian; its text is therefore one field
        // shorter than the one from voteText.
        const StoreOp votes = [](DatabaseManager &) {
            return Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT * FROM music_dingcai ORDER BY rowid")).join(QStringLiteral(" / "));
        };
        QTest::newRow("vote get: empty cache") << none
            << StoreOp([](DatabaseManager &db) { return voteText(db.getVote(7)); }) << "null" << votes << "";
        // True even though there is no row to mark, and none is created.
        QTest::newRow("voted: empty cache") << none
            << StoreOp([](DatabaseManager &db) { return yes(db.Voted(7)); }) << "true" << votes << "";
        QTest::newRow("vote insert") << none << StoreOp([](DatabaseManager &db) {
            Entity_Vote v = vote(TrackTest::clockKey());
            return yes(db.insertVote(&v));
        }) << "true" << votes << "2026121395745|12|3|400|5|0|0|9|2016-03-01";
        // The stored vote stays: ding still reads 12, not the 99 of the second record.
        QTest::newRow("vote insert: track stored") << oneVote << StoreOp([](DatabaseManager &db) {
            Entity_Vote v = vote(TrackTest::clockKey());
            v.ding = QStringLiteral("99");
            return yes(db.insertVote(&v));
        }) << "false" << votes << "2026121395745|12|3|400|5|0|0|9|2016-03-01";
        // The musicid arrives as text and must be a number as a whole. "7 or 1" is refused, not
        // cut down to 7.
        QTest::newRow("vote insert: musicid no number") << none << StoreOp([](DatabaseManager &db) {
            Entity_Vote v = vote(QStringLiteral("7 or 1"));
            return yes(db.insertVote(&v));
        }) << "false" << votes << "";
        // One bad counter refuses the entire record, so no row with gaps is left behind.
        QTest::newRow("vote insert: counter no number") << none << StoreOp([](DatabaseManager &db) {
            Entity_Vote v = vote(QStringLiteral("7"));
            v.renqi = QStringLiteral("lots");
            return yes(db.insertVote(&v));
        }) << "false" << votes << "";
        QTest::newRow("vote get") << oneVote << StoreOp([](DatabaseManager &db) {
            return voteText(db.getVote(Q_INT64_C(2026121395745)));
        }) << "2026121395745||12|3|400|5|0|0|9|2016-03-01" << votes << "2026121395745|12|3|400|5|0|0|9|2016-03-01";
        // Marks the track by setting n1: the stored text goes from 5|0|0|9 to 5|1|0|9 and nothing
        // else changes.
        QTest::newRow("voted") << oneVote << StoreOp([](DatabaseManager &db) {
            return yes(db.Voted(Q_INT64_C(2026121395745)));
        }) << "true" << votes << "2026121395745|12|3|400|5|1|0|9|2016-03-01";
        QTest::newRow("vote delete") << oneVote << StoreOp([](DatabaseManager &db) {
            return yes(db.deleteVote(Q_INT64_C(2026121395745)));
        }) << "true" << votes << "";

        // --- download folders
        const StoreOp threeFolders = [](DatabaseManager &db) {
            insertFolder(db, QStringLiteral("/a"));
            insertFolder(db, QStringLiteral("/b 'quoted'"));
            insertFolder(db, QStringLiteral("/下载"));
            return QString();
        };
        const StoreOp folders = [](DatabaseManager &db) { return psyFolders(db); };
        // The operation does nothing here, so the row checks the listing alone: highest id first.
        QTest::newRow("folders newest first") << threeFolders << none << "" << folders
            << "3|/下载|0 / 2|/b 'quoted'|0 / 1|/a|0";
        // Answers the id of the new row, 4 after the three from setup.
        QTest::newRow("folder insert") << threeFolders
            << StoreOp([](DatabaseManager &db) { return QString::number(insertFolder(db, QStringLiteral("/c"))); }) << "4"
            << folders << "4|/c|0 / 3|/下载|0 / 2|/b 'quoted'|0 / 1|/a|0";
        // A path already stored answers 0 and adds no second row.
        QTest::newRow("folder insert: path stored") << threeFolders
            << StoreOp([](DatabaseManager &db) { return QString::number(insertFolder(db, QStringLiteral("/a"))); }) << "0"
            << folders << "3|/下载|0 / 2|/b 'quoted'|0 / 1|/a|0";
        // Paths are compared as text and not tidied first, so /a and /a/ are two folders.
        QTest::newRow("folder insert: trailing slash is another path") << threeFolders
            << StoreOp([](DatabaseManager &db) { return QString::number(insertFolder(db, QStringLiteral("/a/"))); }) << "4"
            << folders << "4|/a/|0 / 3|/下载|0 / 2|/b 'quoted'|0 / 1|/a|0";
        // Removes just the named row; the others keep their ids, 3 and 1.
        QTest::newRow("folder delete") << threeFolders
            << StoreOp([](DatabaseManager &db) { return yes(db.deletePsyFolder(QStringLiteral("/b 'quoted'"))); }) << "true"
            << folders << "3|/下载|0 / 1|/a|0";
        // /A does not match /a, so letter case counts. The answer is true all the same, as for
        // other deletes that match nothing.
        QTest::newRow("folder delete: unknown path") << threeFolders
            << StoreOp([](DatabaseManager &db) { return yes(db.deletePsyFolder(QStringLiteral("/A"))); }) << "true"
            << folders << "3|/下载|0 / 2|/b 'quoted'|0 / 1|/a|0";
    }
    void operations()
    {
        QFETCH(StoreOp, setup);
        QFETCH(StoreOp, op);
        QFETCH(QString, result);
        QFETCH(StoreOp, after);
        QFETCH(QString, state);
        // The text from setup is dropped. A setup that failed shows up later, as a wrong result or
        // state.
        setup(*m_db);
        // Runs before the table is read back, and a mismatch ends the test here, so a failure
        // names the operation first.
        QCOMPARE(op(*m_db), result);
        QCOMPARE(after(*m_db), state);
    }

    // Each row pairs one call with the answer that stands for "nothing": 0 for counts, ids and
    // list sizes, false for success, empty text for text keys, null for records. Lists must still
    // be real, empty lists, because the helpers use them without a null check.
    void closedStoreGivesEmptyResults_data()
    {
        QTest::addColumn<StoreOp>("op");
        QTest::addColumn<QString>("empty");
        // Makes a new item on every call. The rows that lend a single item hold it in a scoped
        // pointer, so it is freed although the insert fails.
        auto item = [] { return TrackTest::fullItem(QStringLiteral("c")); };
        // Taking the operation as a StoreOp turns the lambda into the type the column was declared
        // with; streamed as a bare lambda it would not match.
        auto row = [](const char *name, StoreOp op, const char *empty) { QTest::newRow(name) << op << QString::fromUtf8(empty); };
        auto b = [](bool v) { return yes(v); };
        auto n = [](qint64 v) { return QString::number(v); };
        // For lists returned by value: the items are deleted, while the list itself goes with the
        // parameter. The size is read first, to be reported after the clean-up.
        auto items = [](QList<PlayListItem *> l) { const int size = l.size(); qDeleteAll(l); return QString::number(size); };
        // For lists returned by pointer, of any item type. Here the list object has to be deleted
        // as well.
        auto size = [](auto *l) { const int s = l->size(); qDeleteAll(*l); delete l; return QString::number(s); };

        // These lambdas run long after this function has returned, so they copy the helpers;
        // capturing by reference would leave them dangling.
        row("getFolderList", [=](DatabaseManager &db) { return size(db.getFolderList()); }, "0");
        row("insertFolder", [=](DatabaseManager &db) { Entity_Folder f; return n(db.insertFolder(&f)); }, "0");
        // Uses a real list name, so that the 0 is owed to the closed store and not to an odd
        // argument.
        row("findFolder", [=](DatabaseManager &db) { return n(db.findFolder(QStringLiteral("默认列表"))); }, "0");
        row("updateFolder", [=](DatabaseManager &db) { return b(db.updateFolder(1, QStringLiteral("x"), 1)); }, "false");
        row("clearFolderMusic", [=](DatabaseManager &db) { return b(db.clearFolderMusic(1)); }, "false");
        row("deleteFolder", [=](DatabaseManager &db) { return b(db.deleteFolder(1)); }, "false");
        row("checkIsExistFolderMusic", [=](DatabaseManager &db) { return b(db.checkIsExistFolderMusic(1, QString())); }, "false");
        row("getFolderMusicList", [=](DatabaseManager &db) { return items(db.getFolderMusicList(1)); }, "0");
        row("getLocalMusicList", [=](DatabaseManager &db) { return items(db.getLocalMusicList()); }, "0");
        // insertFolderMusicList has two forms, one for a list of items and one for a single
        // record; the next row covers the other.
        row("insertFolderMusicList list", [=](DatabaseManager &db) {
            TrackTest::Items l({item()});
            return b(db.insertFolderMusicList(l.list(), 1));
        }, "false");
        // Gives the record a musickey, so that an empty key is not what makes the insert fail.
        row("insertFolderMusicList record", [=](DatabaseManager &db) { Entity_Music m; m.musickey = QStringLiteral("k"); return b(db.insertFolderMusicList(&m, 1)); }, "false");
        // This insert answers text instead of a bool, so its failure is an empty string.
        row("insertLocalMusicList", [=](DatabaseManager &db) { QScopedPointer<PlayListItem> i(item()); return db.insertLocalMusicList(i.data()); }, "");
        row("deleteFolderMusicList", [=](DatabaseManager &db) { return b(db.deleteFolderMusicList(QStringLiteral("k"), 1)); }, "false");
        row("findLocalMusicID", [=](DatabaseManager &db) { return n(db.findLocalMusicID(QStringLiteral("/x"))); }, "0");
        row("getDefaultMusicList", [=](DatabaseManager &db) { return size(db.getDefaultMusicList()); }, "0");
        row("insertMusicDownloadLog", [=](DatabaseManager &db) { Entity_Music m; return b(db.insertMusicDownloadLog(&m)); }, "false");
        row("updateMusicDownloadLogStatus", [=](DatabaseManager &db) { return b(db.updateMusicDownloadLogStatus(QStringLiteral("/x"), QStringLiteral("stop"))); }, "false");
        row("getMusicDownloadedRealSize", [=](DatabaseManager &db) { return n(db.getMusicDownloadedRealSize(QStringLiteral("/x"))); }, "0");
        row("deleteMusicDownloadLog3", [=](DatabaseManager &db) { return b(db.deleteMusicDownloadLog3(QStringList{QStringLiteral("k")})); }, "false");
        row("deleteAllMusicDownloadLog", [=](DatabaseManager &db) { return b(db.deleteAllMusicDownloadLog()); }, "false");
        row("findMusicDownloadLog", [=](DatabaseManager &db) { return b(db.findMusicDownloadLog(QStringLiteral("k"))); }, "false");
        row("getMusicDownloadLogList", [=](DatabaseManager &db) { return items(db.getMusicDownloadLogList()); }, "0");
        row("insertMusicDownloaded", [=](DatabaseManager &db) { QScopedPointer<PlayListItem> i(item()); return b(db.insertMusicDownloaded(i.data())); }, "false");
        row("getMusicDownloadedCount", [=](DatabaseManager &db) { return n(db.getMusicDownloadedCount()); }, "0");
        row("getMusicDownloadedList", [=](DatabaseManager &db) { return items(db.getMusicDownloadedList()); }, "0");
        row("insertMusicRecent", [=](DatabaseManager &db) { QScopedPointer<PlayListItem> i(item()); return b(db.insertMusicRecent(i.data())); }, "false");
        row("getMusicRecentList", [=](DatabaseManager &db) { return items(db.getMusicRecentList(-1)); }, "0");
        row("deleteMusicRecent", [=](DatabaseManager &db) { return b(db.deleteMusicRecent(QStringLiteral("k"), -1)); }, "false");
        row("clearMusicRecent", [=](DatabaseManager &db) { return b(db.clearMusicRecent()); }, "false");
        row("insertLastPlayMusicList", [=](DatabaseManager &db) {
            TrackTest::Items l({item()});
            return b(db.insertLastPlayMusicList(l.list()));
        }, "false");
        row("getLastPlayMusicList", [=](DatabaseManager &db) { return items(db.getLastPlayMusicList()); }, "0");
        row("insertWeekSong", [=](DatabaseManager &db) { return b(db.insertWeekSong(QStringLiteral("1"))); }, "false");
        row("getWeekSongs", [=](DatabaseManager &db) { return n(db.getWeekSongs()); }, "0");
        row("getTransferMusicList", [=](DatabaseManager &db) { return items(db.getTransferMusicList()); }, "0");
        // Compared with null inside the lambda, so "false" means that no item was returned.
        row("getOneTransferMusic", [=](DatabaseManager &db) { return b(db.getOneTransferMusic() != nullptr); }, "false");
        row("insertTransferMusicList", [=](DatabaseManager &db) { QScopedPointer<PlayListItem> i(item()); return db.insertTransferMusicList(i.data()); }, "");
        row("deleteTransferMusicLists", [=](DatabaseManager &db) { return b(db.deleteTransferMusicLists(QStringLiteral("1,2"))); }, "false");
        row("resetStartedTransferMusic", [=](DatabaseManager &db) { return b(db.resetStartedTransferMusic()); }, "false");
        // An open store adds "customize" to its rows. Here the list must be empty, with a size of
        // 0 and not 1.
        row("getSkinList (no customize entry)", [=](DatabaseManager &db) { return size(db.getSkinList()); }, "0");
        row("insertSkin", [=](DatabaseManager &db) { return b(db.insertSkin(QStringLiteral("a"), QStringLiteral("b"))); }, "false");
        row("getRadioList", [=](DatabaseManager &db) { return size(db.getRadioList()); }, "0");
        row("insertRadioList", [=](DatabaseManager &db) { Entity_Radio r; return b(db.insertRadioList(&r)); }, "false");
        row("getEQList", [=](DatabaseManager &db) { return size(db.getEQList()); }, "0");
        // 默认 is among the seeded presets, so on an open store this name would be found.
        row("getOneEQ", [=](DatabaseManager &db) { return b(db.getOneEQ(QStringLiteral("默认")) != nullptr); }, "false");
        row("insertEQ", [=](DatabaseManager &db) { Entity_EQ e = memberPreset(QStringLiteral("x")); return n(db.insertEQ(&e)); }, "0");
        row("getVote", [=](DatabaseManager &db) { return voteText(db.getVote(1)); }, "null");
        row("getPsyFolderList", [=](DatabaseManager &db) { return size(db.getPsyFolderList()); }, "0");
        // Goes through the helper above, which passes on the 0 that also marks a path already
        // stored.
        row("insertPsyFolder", [=](DatabaseManager &db) { return n(insertFolder(db, QStringLiteral("/a"))); }, "0");
    }
    void closedStoreGivesEmptyResults()
    {
        QFETCH(StoreOp, op);
        QFETCH(QString, empty);
        // A manager whose store could not be opened.
        DatabaseManager closed;
        // The call has to return normally as well as give the right text: a crash on the closed
        // store would end the whole run.
        QCOMPARE(op(closed), empty);
    }

private:
    // Stands before the manager so that it is destroyed after it, and the directory outlives the
    // store's user.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
};

// Needs no display; each of these test files builds into a program with its own main.
QTEST_GUILESS_MAIN(tst_SmallTables)
#include "tst_smalltables.moc"
