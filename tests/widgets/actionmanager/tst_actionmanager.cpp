/*
 * Checks the registry of the player's actions: their default texts and shortcuts, the shortcuts
 * read from the settings file, who owns the actions, and the icons taken from the desktop's theme.
 * Every test function and every data row gets a fresh WidgetTestEnv from init(), which cleanup()
 * drops again. Each test builds its own ActionManager, because stored shortcuts have to be in the
 * file before the manager is constructed.
 */
#include <QAction>
#include <QSettings>
#include <QtTest>

#include "../widgettestenv.h"
#include "qmmp.h"
#include "widgets/actionmanager.h"

class tst_ActionManager : public QObject
{
    Q_OBJECT

private slots:
    // cleanup() has emptied the pointer by the time this runs again, so the environments of two
    // rows never exist together.
    void init() { m_env.reset(new WidgetTestEnv); }
    void cleanup() { m_env.reset(); }
    void defaults_data();
    void defaults();
    void shortcutsFromSettings_data();
    void shortcutsFromSettings();
    void registryAndLifetime();
    void themeIcons();

private:
    std::unique_ptr<WidgetTestEnv> m_env;
};

// The ids are written as numbers and not as enumerators, so moving an action to another position
// fails here. Object names are compared letter by letter, including the spelling of
// "repeate_playlist".
void tst_ActionManager::defaults_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("checkable");

    QTest::newRow("play") << 0 << "play" << "&Play" << "X" << false;
    QTest::newRow("play_pause") << 5 << "play_pause" << "&Play/Pause" << "Space" << false;
    QTest::newRow("repeate_playlist") << 7 << "repeate_playlist" << "&Repeat Playlist" << "R" << true;
    QTest::newRow("no_playlist_advance") << 10 << "no_playlist_advance" << "&No Playlist Advance" << "Ctrl+N" << true;
    QTest::newRow("always_on_top") << 15 << "always_on_top" << "Always on Top" << "" << true;
    QTest::newRow("sticky") << 16 << "sticky" << "Put on All Workspaces" << "" << true;
    QTest::newRow("double_size") << 17 << "double_size" << "Double Size" << "Meta+D" << true;
    QTest::newRow("remove_selected") << 21 << "remove_selected" << "&Remove Selected" << "Del" << false;
    QTest::newRow("remove_all") << 22 << "remove_all" << "&Remove All" << "" << false;
    QTest::newRow("remove_duplicates") << 25 << "remove_duplicates" << "Remove duplicates" << "" << false;
    QTest::newRow("invert_selection") << 27 << "invert_selection" << "Invert Selection" << "" << false;
    QTest::newRow("clear_selection") << 28 << "clear_selection" << "&Select None" << "" << false;
    QTest::newRow("next_pl") << 35 << "next_pl" << "&Select Next Playlist" << "Ctrl+PgDown" << false;
    QTest::newRow("about") << 39 << "about" << "&About" << "" << false;
    QTest::newRow("about_qt") << 40 << "about_qt" << "&About Qt" << "" << false;
    QTest::newRow("exit") << 41 << "exit" << "&Exit" << "Ctrl+Q" << false;
}

void tst_ActionManager::defaults()
{
    QFETCH(int, id);
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, checkable);

    ActionManager manager;
    QAction *action = manager.action(id);
    QVERIFY(action);
    QCOMPARE(action->objectName(), objectName);
    QCOMPARE(action->text(), text);
    // The text is parsed into a key sequence first, so key combinations are compared and not their
    // spelling.
    QCOMPARE(action->shortcut(), QKeySequence(shortcut, QKeySequence::NativeText));
    // If the expected text failed to parse and the action had no shortcut either, the comparison
    // above could pass with two empty sequences. This line ties emptiness to the text in the
    // table.
    QCOMPARE(action->shortcut().isEmpty(), shortcut.isEmpty());
    QCOMPARE(action->isCheckable(), checkable);
    // Being children of the manager, the actions are deleted with it; registryAndLifetime() relies
    // on this.
    QCOMPARE(action->parent(), &manager);
}

// The key is the name under the SkinnedShortcuts group, and the id picks the action it must
// affect: "play" is action 0 and "remove_all" is action 22.
void tst_ActionManager::shortcutsFromSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("id");
    QTest::addColumn<QKeySequence>("expected");

    QTest::newRow("another combination") << "play" << QVariant(QStringLiteral("Ctrl+Shift+P")) << 0
                                         << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    // An empty value is not the same as a missing key: a missing one would leave the default X, an
    // empty one takes the shortcut away.
    QTest::newRow("empty value: no shortcut") << "play" << QVariant(QString()) << 0 << QKeySequence();
    QTest::newRow("a key that has none by default") << "remove_all" << QVariant(QStringLiteral("Ctrl+Del")) << 22
                                                    << QKeySequence(Qt::CTRL | Qt::Key_Delete);
}

void tst_ActionManager::shortcutsFromSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, id);
    QFETCH(QKeySequence, expected);
    {
        // The inner block matters: QSettings writes pending changes when it is destroyed, so the
        // value is stored before the manager below reads it.
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SkinnedShortcuts/") + key, stored);
    }
    ActionManager manager;
    QCOMPARE(manager.action(id)->shortcut(), expected);
    // Other actions keep their defaults; the file is only read.
    QCOMPARE(manager.action(41)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    // Had the manager written its defaults back, their keys would be listed here beside the one
    // stored above.
    QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("SkinnedShortcuts/") + key});
}

// The window owns the manager and the manager owns the actions, so the end of the inner block
// takes down the whole chain.
void tst_ActionManager::registryAndLifetime()
{
    // A QPointer turns null when its object is deleted, so it can be tested after the block
    // without touching freed memory.
    QPointer<QAction> play;
    {
        QObject window;
        auto *manager = new ActionManager(&window);
        QCOMPARE(ActionManager::instance(), manager);
        // Valid ids run from 0 to 41. The neighbours on both sides, 42 and -1, must give a null
        // pointer instead of reading outside the list.
        QCOMPARE(manager->actions().size(), 42);
        QCOMPARE(manager->action(42), nullptr);
        QCOMPARE(manager->action(-1), nullptr);
        play = manager->action(ActionManager::PLAY);
        QVERIFY(play);
    }
    // The manager has to withdraw itself from instance() when it is destroyed, or later callers
    // would get a dangling pointer.
    QCOMPARE(ActionManager::instance(), nullptr);
    QVERIFY(play.isNull());
}

// The icons named after the desktop's theme come from the theme the
// desktop has when they are drawn: one the theme holds is there, one it
// lacks is a null icon, and a theme set after the registry was built counts.
void tst_ActionManager::themeIcons()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Qt looks for a theme as a directory of this name under a search path, with an index.theme
    // that lists the icon directories. An icon's name is its file name without the extension.
    const QString theme = root.filePath(QStringLiteral("testtheme"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/actions")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=testtheme\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(theme + QStringLiteral("/16x16/actions/media-playback-start.png")));

    // The search paths and the theme name are global to the process, so they are kept here and put
    // back at the end.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldName = QIcon::themeName();
    ActionManager manager;
    QIcon::setThemeSearchPaths({root.path()});
    QIcon::setThemeName(QStringLiteral("testtheme"));

    const QIcon play = manager.action(ActionManager::PLAY)->icon();
    QVERIFY(!play.isNull());
    // The middle pixel being red proves that the picture came from the theme made above.
    QCOMPARE(play.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // The theme holds a single picture, so both of these stay null; play/pause does not borrow the
    // icon of play.
    QVERIFY(manager.action(ActionManager::PAUSE)->icon().isNull());
    QVERIFY(manager.action(ActionManager::PLAY_PAUSE)->icon().isNull());

    QIcon::setThemeName(oldName);
    QIcon::setThemeSearchPaths(oldPaths);
}

QTEST_MAIN(tst_ActionManager)
#include "tst_actionmanager.moc"
