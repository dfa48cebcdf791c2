#include "database/databasemanager.h"

#include <QSqlQuery>
#include <QStringList>

#include "database/databaseschema.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/playmode.h"

namespace {

const QString kPasswordColumn = QStringLiteral("password");

// The record's fields before any row is read: what the program runs with
// when the store has no settings row.
void applyNoRowValues(Entity_Setting *s)
{
    *s = Entity_Setting();
    s->version = 1;
    s->skin_name = QStringLiteral("-2");
    s->playing_music_type = QStringLiteral("64k");
    s->current_music_type = QStringLiteral("64k");
    s->news_showing = 1;
    s->auto_cache = true;
    s->download_thread_count = 2;
    s->voice_volumn = 50;
    s->mute = 1;
    s->playmode = PlayInOrder;
    s->key_set_ver = QStringLiteral("0");
    s->lasttab = -1000;
    s->lasttab_id = -1000;
    s->lasttab_musicid = -1000;
}

} // namespace

DatabaseManager::LastTab DatabaseManager::getSystemSetting()
{
    LastTab last;
    if (!GlobalVariables::systemSetting)
        GlobalVariables::systemSetting = new Entity_Setting;
    Entity_Setting *s = GlobalVariables::systemSetting;

    QSqlQuery q;
    bool readRow = false;
    if (select(q, QStringLiteral(
                      "SELECT version, currentuser_name, password, autologin, skin_name, eq_name, opacity, "
                      "playing_music_type, login_start, close_exit, news_showing, auto_start, default_player, "
                      "voice_option, option_in, option_out, download_folder, cache_folder, auto_cache, "
                      "auto_cache_size, download_thread_count, voice_volumn, mute, days, playmode, pid, "
                      "key_set_ver, lastlogindate, vipexpirealert, lastvipmentiondate, downloaded64kcount, "
                      "downloadeddate, lasttab, lasttab_id, lasttab_musicid FROM setting"))) {
        // The table is meant to hold one row; should it hold more, the last
        // one read is the one in force.
        while (q.next()) {
            readRow = true;
            auto str = [&q](const char *c) { return q.value(QLatin1String(c)).toString(); };
            auto num = [&q](const char *c) { return q.value(QLatin1String(c)).toInt(); };
            auto flag = [&q](const char *c) { return q.value(QLatin1String(c)).toBool(); };

            s->version = num("version");
            s->currentuser_name = str("currentuser_name");
            s->password = decipher(str("password"));
            s->autologin = num("autologin");
            s->skin_name = str("skin_name");
            s->eq_name = str("eq_name");
            s->opacity = num("opacity");
            s->playing_music_type = str("playing_music_type");
            s->current_music_type = s->playing_music_type;
            s->login_start = flag("login_start");
            s->close_exit = flag("close_exit");
            s->news_showing = num("news_showing");
            s->auto_start = flag("auto_start");
            s->default_player = flag("default_player");
            s->voice_option = flag("voice_option");
            s->option_in = num("option_in");
            s->option_out = num("option_out");
            s->download_folder = str("download_folder");
            s->cache_folder = str("cache_folder");
            s->auto_cache = flag("auto_cache");
            s->auto_cache_size = num("auto_cache_size");
            s->download_thread_count = num("download_thread_count");
            s->voice_volumn = num("voice_volumn");
            s->mute = num("mute");
            s->days = num("days");
            s->playmode = num("playmode");
            s->pid = str("pid");
            s->key_set_ver = str("key_set_ver");
            s->lastlogindate = str("lastlogindate");
            s->vipexpirealert = flag("vipexpirealert");
            s->lastvipmentiondate = str("lastvipmentiondate");
            s->downloaded64kcount = num("downloaded64kcount");
            s->downloadeddate = str("downloadeddate");
            s->lasttab = num("lasttab");
            s->lasttab_id = q.value(QLatin1String("lasttab_id")).toLongLong();
            s->lasttab_musicid = num("lasttab_musicid");

            // The program always opens on the music page; the list and track
            // of the last exit are reopened only when that exit was there.
            if (s->lasttab != 0) {
                s->lasttab = 0;
                s->lasttab_id = 0;
                s->lasttab_musicid = 0;
            }
            // On the music page the id is a local list's.
            last.known = true;
            last.folderId = static_cast<int>(s->lasttab_id);
        }
    }
    if (!readRow) {
        applyNoRowValues(s);
    } else if (last.known && !isLastList(last.folderId)) {
        // A list deleted since (or a row from another copy of the store)
        // would open as an empty list under the default list's name; the
        // default list opens instead, and no row of it is taken for the
        // stored one.
        last.folderId = 0;
        s->lasttab_id = 0;
        s->lasttab_musicid = 0;
    }
    return last;
}

// What the music page can reopen: the default list (0), a range of recent
// plays, or a local list the store still holds.
bool DatabaseManager::isLastList(qint64 folderId)
{
    if (folderId >= -6 && folderId <= 0)
        return true;
    QSqlQuery q;
    return select(q, QStringLiteral("SELECT count(*) FROM folder WHERE id = ?"), {folderId}) && q.next()
           && q.value(0).toInt() > 0;
}

QString DatabaseManager::getSystemSettingField(QString column)
{
    if (!DatabaseSchema::isSettingColumn(column))
        return QString();
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT %1 FROM setting").arg(column)) || !q.next())
        return QString();
    return q.value(0).toString();
}

bool DatabaseManager::updateSetting(Entity_Setting *setting)
{
    if (!setting)
        return false;
    return execute(QStringLiteral("UPDATE setting SET currentuser_name = ?, password = ?, autologin = ?, skin_name = ?"),
                   {text(setting->currentuser_name), encipher(setting->password), setting->autologin,
                    text(setting->skin_name)});
}

bool DatabaseManager::updateSetting_Field(QString column, QString value)
{
    // Only the row's own columns, spelt exactly: "Password" would reach the
    // password column through SQLite's case-blind names and store it plain.
    if (!DatabaseSchema::isSettingColumn(column))
        return false;
    const QString stored = column == kPasswordColumn ? encipher(value) : text(value);
    return execute(QStringLiteral("UPDATE setting SET %1 = ?").arg(column), {stored});
}

bool DatabaseManager::updateSetting_Field(QString column, bool value)
{
    if (!DatabaseSchema::isSettingColumn(column))
        return false;
    return execute(QStringLiteral("UPDATE setting SET %1 = ?").arg(column), {value ? 1 : 0});
}

bool DatabaseManager::updateSetting_Field(QString column, const char *value)
{
    return updateSetting_Field(column, QString::fromUtf8(value));
}

bool DatabaseManager::updateSetting_Field(QString column, int value)
{
    if (!DatabaseSchema::isSettingColumn(column))
        return false;
    if (column == kPasswordColumn)
        return updateSetting_Field(column, QString::number(value));
    return execute(QStringLiteral("UPDATE setting SET %1 = ?").arg(column), {value});
}

bool DatabaseManager::updateScript(const QList<QPair<QString, QVariant>> &columnValues)
{
    if (columnValues.isEmpty())
        return false;
    QStringList assignments;
    QVariantList values;
    for (const auto &cv : columnValues) {
        if (!DatabaseSchema::isSettingColumn(cv.first))
            return false;
        assignments << cv.first + QStringLiteral(" = ?");
        if (cv.first == kPasswordColumn)
            values << encipher(cv.second.toString());
        else if (cv.second.type() == QVariant::String)
            values << text(cv.second.toString());
        else
            values << cv.second;
    }
    return execute(QStringLiteral("UPDATE setting SET %1").arg(assignments.join(QStringLiteral(", "))), values);
}
