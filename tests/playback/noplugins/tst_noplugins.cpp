// The registries with no plug-in installed: nothing found, nothing made, and
// a library lying in the plug-in folder itself (outside the registries' own
// subfolders) is never loaded.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "../playbacktestsupport.h"
#include "playback/general.h"
#include "playback/playlistparser.h"
#include "qmmp.h"

class tst_NoPlugins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
        const QDir plugins(Qmmp::pluginsPath());
        QVERIFY(plugins.exists(QStringLiteral("stray_general.so")));
        QVERIFY(!plugins.exists(QStringLiteral("General")));
        QVERIFY(!plugins.exists(QStringLiteral("PlayListFormats")));
    }

    void noneFound()
    {
        QVERIFY(!PlayListParser::findByPath(QStringLiteral("/music/set.m3u")));
        QVERIFY(!PlayListParser::findByPath(QStringLiteral("/music/set.sonvilist")));
        QVERIFY(PlayListParser::formats().isEmpty());

        General::create(nullptr);
        General::create(nullptr);
        QVERIFY(General::factories().isEmpty());
        QVERIFY(QCoreApplication::instance()->property("sonviTestObjectsMade").toStringList().isEmpty());
        QVERIFY(QCoreApplication::instance()->property("sonviTestPluginsMade").toStringList().isEmpty());
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(tst_NoPlugins)
#include "tst_noplugins.moc"
