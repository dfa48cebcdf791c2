/*
 * Checks how GlobalVariables::initServiceAddresses() builds the static address strings from
 * built-in defaults, from the Service/ keys of the settings file and from two environment
 * variables. A test first writes its settings or environment, then calls initServiceAddresses(),
 * then compares the strings through the pointers in kAddresses. The strings belong to the whole
 * process and change only when that function runs again, so a check made before the call would see
 * the values of the step before. cleanup() therefore removes the sources and initialises once more
 * after each test.
 */
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "qmmp.h"
#include "utility/globalvariables.h"

namespace {

// Every dj_ member with its host role and path.
struct Address {
    // Points at the static string itself, not at a copy, so each read sees the result of the
    // latest initServiceAddresses().
    const QString *member;
    // The part after "Service/" in the settings key and the argument to serviceBase(); members
    // with the same role share one base.
    const char *role;
    // Starts with a slash and is joined to a base that has none at its end. It may carry a query
    // whose last value is left open.
    const char *path;
};

// Holds addresses of static members, so the table is valid whatever the strings contain at the
// time. A row with a new role also needs that role in the list of everyRoleFromSettings();
// otherwise no setting is written for it and the comparison there fails.
const Address kAddresses[] = {
    {&GlobalVariables::dj_default_load, "content", "/xml/morenPlayList.xml"},
    {&GlobalVariables::dj_servers, "content", "/webServer320-64Path-2015.xml"},
    {&GlobalVariables::dj_update_url, "content", "/update/update-new.xml"},
    {&GlobalVariables::dj_update2_url, "content", "/update2/update-new.xml"},
    {&GlobalVariables::dj_radio_url, "content", "/xml/morenDianTai.xml"},
    {&GlobalVariables::dj_radio_music_url, "content", "/xml/diantai"},
    {&GlobalVariables::dj_download_highsong_url, "content", "/xml/tiyan320.xml"},
    {&GlobalVariables::dj_dj_news_url, "content", "/miniweb/index.htm"},
    {&GlobalVariables::dj_dj_playLow_url, "content", "/loadmp3_JMPath_2015.asp"},
    {&GlobalVariables::dj_dj_playHigh_url, "content", "/loadmp3_JMPath_2015HQ.asp"},
    {&GlobalVariables::dj_update_bkurl, "update_mirror", "/update/update-new.xml"},
    {&GlobalVariables::dj_pcid_url, "union", "/updatePCid.asp"},
    {&GlobalVariables::dj_dj_affiliates_url, "union", "/adduserid.asp"},
    {&GlobalVariables::dj_send_networkcard_url, "union", "/delPCid.asp"},
    {&GlobalVariables::dj_login_url, "member", "/HY_logon.asp"},
    {&GlobalVariables::dj_register_url, "member", "/HY_reg.asp"},
    {&GlobalVariables::dj_download_url, "member", "/download_loadSingle.asp"},
    {&GlobalVariables::dj_downloadmore_url, "member", "/download_loadMore.asp"},
    {&GlobalVariables::dj_dj_download_url, "member", "/download2.asp"},
    {&GlobalVariables::dj_dj_qqlogin_url, "member", "/HY_logon_qq.asp"},
    {&GlobalVariables::dj_dj_weixinlogin_url, "member", "/HY_logon_wx.asp"},
    {&GlobalVariables::dj_collect_url, "favourites", "/qiv_load_folder.asp"},
    {&GlobalVariables::dj_collect_add_url, "favourites", "/qiv_add_folder.asp"},
    {&GlobalVariables::dj_collect_update_url, "favourites", "/qiv_update_folder.asp"},
    {&GlobalVariables::dj_collect_delete_url, "favourites", "/qiv_del_folder.asp"},
    {&GlobalVariables::dj_collect_clear_url, "favourites", "/qiv_clear_folder.asp"},
    {&GlobalVariables::dj_collect_music_url, "favourites", "/qiv_load_DJ.asp"},
    {&GlobalVariables::dj_collect_music_add_url, "favourites", "/qiv_add_dj.asp"},
    {&GlobalVariables::dj_collect_music_move_url, "favourites", "/qiv_move_dj.asp"},
    {&GlobalVariables::dj_collect_music_delete_url, "favourites", "/qiv_del_dj.asp"},
    {&GlobalVariables::dj_sc_gedan_url, "favourites", "/qiv_sc_gedan.asp"},
    {&GlobalVariables::dj_radio_image_url, "image", "/"},
    {&GlobalVariables::dj_dj_image_url, "image", "/Pic48/"},
    {&GlobalVariables::dj_dj_image120_url, "image", "/Pic120/"},
    {&GlobalVariables::dj_radio_sc_url, "score", "/SC_dianTan.asp"},
    {&GlobalVariables::dj_dj_upVote_url, "score", "/music_upVote.asp"},
    {&GlobalVariables::dj_dj_upRenQi_url, "score", "/music_updateTing.asp"},
    {&GlobalVariables::dj_musicinfo_url, "track_info", "/load_play.asp"},
    {&GlobalVariables::dj_chunshaoinfo_url, "track_info", "/play_QSmusicList.asp"},
    {&GlobalVariables::dj_dj_share_url, "track_info", "/fenXiang.asp"},
    {&GlobalVariables::dj_dj_loadVote_url, "track_info", "/music_loadVote.asp"},
    {&GlobalVariables::dj_dj_comment_url, "comment", "/index.asp"},
    {&GlobalVariables::dj_music_comment_url, "comment", "/loadPLxml.asp?musicid="},
    {&GlobalVariables::dj_music_comment_url_add, "comment", "/soft_PLadd.asp?musicID="},
    {&GlobalVariables::dj_dj_upting_url, "listen", "/updateTing.asp"},
    {&GlobalVariables::dj_dj_ting_url, "listen", "/tingList.asp?page=1&musicID="},
    {&GlobalVariables::dj_dj_message_url, "feedback", "/yiJian.asp"},
};

} // namespace

class tst_ServiceAddresses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void defaultsUseServicePorts();
    void everyRoleFromSettings();
    void baseOverridePointsEverythingAtOneHost();
    void cipherKeySetting();

private:
    void writeSettings(const QMap<QString, QString> &values);
    QTemporaryDir m_home;
};

// Redirects the configuration home before a test asks for Qmmp::configFile(), because the tests
// write that file and cleanup() deletes it. Both variables are unset so that values from the
// calling shell cannot replace the defaults.
void tst_ServiceAddresses::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    qunsetenv("SONVI_SERVICE_BASE");
    qunsetenv("SONVI_CIPHER_KEY");
}

// Qt Test runs this after each test function, also after a failed one. The file and the variables
// have to go before the initialisation, or the old values would be loaded again and reach the next
// test.
void tst_ServiceAddresses::cleanup()
{
    QFile::remove(Qmmp::configFile());
    qunsetenv("SONVI_SERVICE_BASE");
    qunsetenv("SONVI_CIPHER_KEY");
    GlobalVariables::initServiceAddresses();
}

// Adds the given keys to the settings file; keys already there would stay, as QSettings merges. A
// key such as "Service/member" lands in the group Service.
void tst_ServiceAddresses::writeSettings(const QMap<QString, QString> &values)
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    // Writes the file out now, so that the status covers the write and initServiceAddresses()
    // finds the values on disk.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

// The built-in hosts are not spelled out here; only scheme, port and path are pinned, so a host
// can change without touching this test.
void tst_ServiceAddresses::defaultsUseServicePorts()
{
    GlobalVariables::initServiceAddresses();
    for (const Address &a : kAddresses) {
        const QUrl url(*a.member);
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("http"), qPrintable(*a.member));
        // QUrl::port() gives -1 when the address names no port. Only the feedback role is expected
        // to name one, and even an explicit :80 on another role would fail.
        const int expectedPort = qstrcmp(a.role, "feedback") == 0 ? 8888 : -1;
        QCOMPARE(url.port(), expectedPort);
        QVERIFY2(a.member->endsWith(QLatin1String(a.path)), qPrintable(*a.member));
    }
    // Readers append directly behind these.
    QVERIFY(GlobalVariables::dj_radio_music_url.endsWith(QLatin1String("/xml/diantai")));
    QVERIFY(GlobalVariables::dj_music_comment_url.endsWith(QLatin1String("?musicid=")));
    // The mirror has to offer the same file under another host: equal paths, different hosts.
    QCOMPARE(QUrl(GlobalVariables::dj_update_url).path(), QUrl(GlobalVariables::dj_update_bkurl).path());
    QVERIFY(QUrl(GlobalVariables::dj_update_url).host() != QUrl(GlobalVariables::dj_update_bkurl).host());
}

// Gives each role its own base and checks that it reaches exactly the members of that role.
void tst_ServiceAddresses::everyRoleFromSettings()
{
    QMap<QString, QString> values;
    const char *roles[] = {"content", "update_mirror", "union", "member", "favourites", "image",
                           "score", "track_info", "comment", "listen", "feedback"};
    for (const char *role : roles)
        values.insert(QStringLiteral("Service/") + QLatin1String(role),
                      QStringLiteral("https://%1.test.invalid:4%2/").arg(QLatin1String(role)).arg(qstrlen(role)));
    writeSettings(values);
    GlobalVariables::initServiceAddresses();

    for (const Address &a : kAddresses) {
        // The same base without the final slash that the settings had. Initialisation must drop
        // it, or the content role would yield ":47//xml/morenPlayList.xml".
        const QString base = QStringLiteral("https://%1.test.invalid:4%2").arg(QLatin1String(a.role)).arg(qstrlen(a.role));
        QCOMPARE(*a.member, base + QLatin1String(a.path));
        QCOMPARE(GlobalVariables::serviceBase(QLatin1String(a.role)), base);
    }
}

void tst_ServiceAddresses::baseOverridePointsEverythingAtOneHost()
{
    // Both entries are there to lose: the environment base has to win over a role setting and over
    // a media host setting.
    writeSettings({{QStringLiteral("Service/member"), QStringLiteral("http://elsewhere.invalid")},
                   {QStringLiteral("Service/media_low_03"), QStringLiteral("http://media.invalid:8080/")}});
    qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:8910/");
    GlobalVariables::initServiceAddresses();

    for (const Address &a : kAddresses)
        QCOMPARE(*a.member, QStringLiteral("http://127.0.0.1:8910") + QLatin1String(a.path));
    for (auto kind : {GlobalVariables::LowPlay, GlobalVariables::HighPlay, GlobalVariables::HighDownload}) {
        const QStringList hosts = GlobalVariables::builtinMediaHosts(kind);
        // The loop below would pass on an empty list without comparing anything.
        QVERIFY(!hosts.isEmpty());
        // Media hosts keep a slash at the end, unlike the base that the addresses above are joined
        // to.
        for (const QString &host : hosts)
            QCOMPARE(host, QStringLiteral("http://127.0.0.1:8910/"));
    }
}

// Walks through the order of precedence: built-in value, then setting, then environment. The
// number may be hexadecimal with 0x or plain decimal.
void tst_ServiceAddresses::cipherKeySetting()
{
    // Taken before a setting or variable is in place, since the last step compares against it.
    const quint64 builtIn = GlobalVariables::cipherKey();
    QVERIFY(builtIn != 0);
    writeSettings({{QStringLiteral("Service/cipher_key"), QStringLiteral("0x1122334455667788")}});
    GlobalVariables::initServiceAddresses();
    QCOMPARE(GlobalVariables::cipherKey(), Q_UINT64_C(0x1122334455667788));
    qputenv("SONVI_CIPHER_KEY", "42");
    GlobalVariables::initServiceAddresses();
    QCOMPARE(GlobalVariables::cipherKey(), Q_UINT64_C(42));
    // The settings file still holds 0x1122334455667788 here. An unreadable variable leads back to
    // the built-in value and not to the setting.
    qputenv("SONVI_CIPHER_KEY", "not a number");
    GlobalVariables::initServiceAddresses();
    QCOMPARE(GlobalVariables::cipherKey(), builtIn);
}

QTEST_GUILESS_MAIN(tst_ServiceAddresses)
#include "tst_serviceaddresses.moc"
