// The playlist and interface options of the INI file: defaults, the values
// written back at exit, and the tag option as the file loader applies it.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../playbacktestsupport.h"
#include "playback/sonviuisettings.h"
#include "player/playlistmodel.h"
#include "qmmp.h"
#include "tonefiles.h"

// Checks how SonviUiSettings and the INI file feed each other. A settings object takes its values
// from the file when it is made and writes them back when it is destroyed, so the tests put each
// object in a block, prepare the file before it and read the file after it. The last test follows
// one option further, through PlayListModel's background loading of a tagged file. All tests share
// one temporary home, and the INI file is removed before each of them.
class tst_UiSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }

    void init()
    {
        // Without this, values written by one test would replace the defaults the next one
        // expects. The result is not checked, as there may be no file yet.
        QFile::remove(Qmmp::configFile());
    }

    void defaultsWrittenAtExit()
    {
        {
            SonviUiSettings settings;
            QCOMPARE(SonviUiSettings::instance(), &settings);
            QVERIFY(settings.useMetadata());
            QVERIFY(settings.autoSavePlayList());
            QVERIFY(settings.restrictFilters().isEmpty());
            QCOMPARE(settings.excludeFilters(), QStringList({"*.cue"}));
            QCOMPARE(settings.format(), QStringLiteral("%p%if(%p&%t, - ,)%t"));
            QCOMPARE(settings.defaultPlayListName(), QStringLiteral("Playlist"));
            QVERIFY(!settings.useClipboard());
        }
        // Once the local object is gone, instance() may give null or an object owned by the
        // application, but not the destroyed one.
        QVERIFY(!SonviUiSettings::instance() || SonviUiSettings::instance()->parent() == QCoreApplication::instance());
        QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
        const QStringList keys = {"PlayList/title_format",   "PlayList/convert_underscore", "PlayList/convert_twenty",
                                  "PlayList/load_metadata",  "PlayList/autosave",          "General/resume_on_startup",
                                  "General/restrict_filters", "General/exclude_filters",   "General/use_default_pl",
                                  "General/default_pl_name", "URLDialog/use_clipboard"};
        // Only the presence of each key is checked here, which shows that untouched defaults are
        // written out too.
        for (const QString &key : keys)
            QVERIFY2(ini.contains(key), qPrintable(key));
        QCOMPARE(ini.value(QStringLiteral("General/exclude_filters")).toStringList(), QStringList({"*.cue"}));
        QCOMPARE(ini.value(QStringLiteral("PlayList/autosave")).toBool(), true);
    }

    void storedValuesKeptAndHandEditsOverwritten()
    {
        {
            QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
            // An empty list that is stored differs from a missing key: it must be read back as
            // empty and not give way to the "*.cue" default.
            ini.setValue(QStringLiteral("General/exclude_filters"), QStringList());
            ini.setValue(QStringLiteral("General/restrict_filters"), QStringList({"*.flac", "*.mp3"}));
            ini.setValue(QStringLiteral("PlayList/autosave"), false);
            // None of the options checked here; it is stored to show that writing the settings
            // back leaves other keys in the file alone.
            ini.setValue(QStringLiteral("Skinned/skin_path"), QStringLiteral(":/default"));
        }
        {
            SonviUiSettings settings;
            QVERIFY(settings.excludeFilters().isEmpty());
            QCOMPARE(settings.restrictFilters(), QStringList({"*.flac", "*.mp3"}));
            QVERIFY(!settings.autoSavePlayList());
            QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
            // Changes the file behind the living object, which still holds the two patterns it
            // read. Its write at the end of the block puts those back, so "*.ogg" is lost.
            ini.setValue(QStringLiteral("General/restrict_filters"), QStringList({"*.ogg"}));
            ini.sync();

            QSignalSpy changed(&settings, &SonviUiSettings::playListSettingsChanged);
            // The file already set this to false, so nothing changes and no signal is sent; the
            // call with true is the first real change.
            settings.setAutoSavePlayList(false);
            QCOMPARE(changed.count(), 0);
            settings.setAutoSavePlayList(true);
            QCOMPARE(changed.count(), 1);
        }
        QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("General/restrict_filters")).toStringList(), QStringList({"*.flac", "*.mp3"}));
        QVERIFY(ini.value(QStringLiteral("General/exclude_filters")).toStringList().isEmpty());
        QCOMPARE(ini.value(QStringLiteral("Skinned/skin_path")).toString(), QStringLiteral(":/default"));
    }

    void tagsNotReadWhenSwitchedOff()
    {
        PlaybackTest::Store store;
        QVERIFY(store.isOpen());
        PlaybackTest::resetSettings();
        {
            QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
            // Written after the reset and before the settings object is made, since the object
            // picks up the option as it is created.
            ini.setValue(QStringLiteral("PlayList/load_metadata"), false);
        }
        QTemporaryDir tree;
        const QString path = tree.filePath(QStringLiteral("tagged.wav"));
        QVERIFY(ToneFiles::writeWav(path, 0.1, 440.0, 0.5, 8000, 1));
        ToneFiles::Tags tags;
        tags.artist = QStringLiteral("DJ Test");
        QVERIFY(ToneFiles::writeTags(path, tags));

        // Deleted only after the model's block has ended, so the option stays in force for as long
        // as the model may be loading.
        auto *settings = new SonviUiSettings(nullptr);
        {
            PlayListModel model(QStringLiteral("value"));
            model.add(path);
            // add() returns before the file is read, so the test waits for the track to arrive.
            QTRY_COMPARE_WITH_TIMEOUT(model.count(), 1, 30000);
            // The key must be absent altogether, not merely empty. The title below comes from the
            // file name, which needs no tags.
            QVERIFY(!model.item(0)->hasValue(Qmmp::ARTIST));
            QCOMPARE(model.item(0)->text(), QStringLiteral("tagged"));
        }
        delete settings;
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(tst_UiSettings)
#include "tst_uisettings.moc"
