/*
 * Drives the options dialog through its own controls and compares three places after a save: the
 * toast, the column in the settings row and the in-memory copy. The usual path is to build a
 * SettingDialog, which reads the in-memory copy, change a field, call save and read the results
 * back. A test that writes the row itself must reload the copy with getSystemSetting before it
 * builds the dialog. The tests share one store and one scratch folder, so cleanup puts the row,
 * the copy, the folder tree and the autostart entry back after each data row.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include "../support/dialogtestsupport.h"
#include "../../support/readability.h"
#include "dialogs/autostart.h"
#include "dialogs/settingdialog.h"
#include "downloads/engine/downloadscheduler.h"
#include "utility/configfile.h"

using namespace DialogTest;

// The options dialog against the real store: what it shows, what each
// control stores (column and in-memory copy), the checks of the cache size,
// the folders and the thread count, the session autostart entry, the INI
// file's output keys, the folder choosers, and a store that refuses the
// write.
class tst_Options : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, with init and cleanup around each
    // data row. freshStoreDefaults comes first and so sees the store before resetRow has ever
    // written to it.
    void initTestCase();
    void init();
    void cleanup();
    void freshStoreDefaults();
    void eachTabShowsItsWholeBox();
    void titleReadableOnEverySkin_data();
    void titleReadableOnEverySkin();
    void eachControlIsStored_data();
    void eachControlIsStored();
    void cacheSizeCheck_data();
    void cacheSizeCheck();
    void threadCountStoredAsTyped_data();
    void threadCountStoredAsTyped();
    void trailingSlash_data();
    void trailingSlash();
    void unusableFolderSavesNothing_data();
    void unusableFolderSavesNothing();
    void newsValue_data();
    void newsValue();
    void failingStoreChangesNothing();
    void autostartFollowsTheStoredValue();
    void autostartEntryQuoting_data();
    void autostartEntryQuoting();
    void outputKeysUntouched();
    void folderChooser_data();
    void folderChooser();
    void folderChooserOpensAtTheFieldsFolder_data();
    void folderChooserOpensAtTheFieldsFolder();
    void dialogDeletedWhileChoosingAFolder_data();
    void dialogDeletedWhileChoosingAFolder();
    void folderTreeMadeUnderTheNewFolder();
    void enterInAFieldSaves_data();
    void enterInAFieldSaves();

private:
    void save(SettingDialog &dialog);
    // Puts the stored row and the in-memory copy back to the defaults.
    void resetRow();

    std::unique_ptr<WebTest::Environment> m_env;
    // Lies inside the environment's own folder. Files made there outlive a data row, so tests that
    // need a missing folder use a name of their own.
    QString m_scratch;
};

void tst_Options::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    m_scratch = m_env->path() + QStringLiteral("/scratch");
    QVERIFY(QDir().mkpath(m_scratch));
}

void tst_Options::init()
{
    hideToast();
}

// Writes are allowed again first. If a check fails while the store is refusing them, the test
// returns early and resetRow's update would be refused too, spoiling the tests that follow.
void tst_Options::cleanup()
{
    allowWrites(QStringLiteral("setting"));
    resetRow();
}

// The order matters: the row is written, the in-memory copy is loaded from it, and the folder tree
// is then made from that copy. A save may have left an autostart entry, so that goes last; the
// result of the removal is not looked at, since there is often none.
void tst_Options::resetRow()
{
    QVERIFY(store()->updateScript({{QStringLiteral("login_start"), 0},
                                   {QStringLiteral("close_exit"), 0},
                                   {QStringLiteral("news_showing"), 2},
                                   {QStringLiteral("auto_start"), 0},
                                   {QStringLiteral("default_player"), 0},
                                   {QStringLiteral("download_folder"), QString()},
                                   {QStringLiteral("cache_folder"), QString()},
                                   {QStringLiteral("auto_cache"), 1},
                                   {QStringLiteral("auto_cache_size"), 0},
                                   {QStringLiteral("download_thread_count"), 2}}));
    store()->getSystemSetting();
    GlobalVariables::createFolders();
    QFile::remove(XdgAutostart::entryPath());
}

// The old toast is hidden before the click, so a text read afterwards belongs to this save and not
// to an earlier one.
void tst_Options::save(SettingDialog &dialog)
{
    hideToast();
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
}

void tst_Options::freshStoreDefaults()
{
    SettingDialog dialog;
    QVERIFY(dialog.minimizeButton()->isChecked());
    QVERIFY(!dialog.exitButton()->isChecked());
    QVERIFY(!dialog.autoPlayBox()->isChecked());
    QVERIFY(!dialog.defaultPlayerBox()->isChecked());
    QVERIFY(dialog.autoCacheButton()->isChecked());
    // The same size that the check puts in place of a bad entry, as the rows of cacheSizeCheck
    // show.
    QCOMPARE(dialog.cacheSizeEdit()->text(), QStringLiteral("5120"));
    QCOMPARE(dialog.threadCountEdit()->text(), QStringLiteral("2"));
    // The store's folder columns are empty; the fields show the folders the
    // tree uses for them.
    QCOMPARE(settingColumn(QStringLiteral("download_folder")).toString(), QString());
    QCOMPARE(settingColumn(QStringLiteral("cache_folder")).toString(), QString());
    QCOMPARE(dialog.downloadFolderEdit()->text(), setting()->download_folder);
    QCOMPARE(dialog.cacheFolderEdit()->text(), setting()->cache_folder);
    QCOMPARE(settingColumn(QStringLiteral("news_showing")).toInt(), 2);
    QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("设置选项"));
    QCOMPARE(dialog.size(), QSize(560, 400));
    QCOMPARE(dialog.tabs()->count(), 3);
}

// The dialog keeps its fixed size, so each tab's group box must fit what
// the title and the button row leave: its frame whole, every control in it
// inside the frame.
void tst_Options::eachTabShowsItsWholeBox()
{
    const auto style = Readability::programStyle();
    SettingDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        QWidget *page = dialog.tabs()->currentWidget();
        // Layout requests are posted, not sent. Delivering them now makes the page just chosen lay
        // itself out before it is measured; otherwise the geometry could be that from before the
        // change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<QGroupBox *> boxes = page->findChildren<QGroupBox *>();
        // One box to a tab is part of the rule, as the checks below look at the first one alone.
        QCOMPARE(boxes.size(), 1);
        const QGroupBox *box = boxes.first();
        // A widget's geometry is given in its parent's coordinates, so this comparison needs the
        // box to sit directly on the page.
        QVERIFY2(page->rect().contains(box->geometry()),
                 qPrintable(QStringLiteral("tab %1: box %2,%3 %4x%5 in a page of %6x%7")
                                .arg(tab)
                                .arg(box->x())
                                .arg(box->y())
                                .arg(box->width())
                                .arg(box->height())
                                .arg(page->width())
                                .arg(page->height())));
        for (const QWidget *control : box->findChildren<QWidget *>()) {
            // For the same reason only direct children are compared: a widget nested deeper has a
            // geometry relative to another parent. Hidden controls are passed over, since their
            // place does not matter.
            if (control->isVisibleTo(box) && control->parentWidget() == box)
                QVERIFY2(box->rect().contains(control->geometry()),
                         qPrintable(QStringLiteral("tab %1: %2 leaves the box").arg(tab).arg(control->metaObject()->className())));
        }
    }
}

void tst_Options::titleReadableOnEverySkin_data()
{
    // A value that starts with ":" or "/" is used as a path. The last two rows give bare names,
    // from which the test paints a picture.
    QTest::addColumn<QString>("skin");
    // True where the band must come out darker than the skin's plain colour, false where that
    // colour must be left alone.
    QTest::addColumn<bool>("shaded");
    QTest::newRow("pale yellow") << ":/skin/color4" << true;
    QTest::newRow("middle grey") << ":/skin/color8" << true;
    QTest::newRow("dark colour") << ":/skin/color11" << false;
    // The member's own picture, moved or deleted since it was chosen.
    QTest::newRow("own picture gone") << "/nowhere/thumbnail_gone 图片.png" << true;
    // The member's own pictures with transparency, written by the test.
    QTest::newRow("own picture, clear") << "clear" << true;
    QTest::newRow("own picture, half see-through white") << "half white" << true;
}

// The dialog's title band is the skin's picture: white captions stand out
// from it whatever skin the member chose, and a dark skin is drawn as it is.
void tst_Options::titleReadableOnEverySkin()
{
    QFETCH(QString, skin);
    QFETCH(bool, shaded);
    const QString stored = setting()->skin_name;
    // Puts the skin back on each way out, including the early return of a failed check.
    const auto restore = qScopeGuard([stored] { setting()->skin_name = stored; });
    // "clear" becomes clear.png in the scratch folder, fully transparent, and "half white" becomes
    // white with an alpha of 128. From here on skin is a full path for these rows as well.
    if (!skin.startsWith(QLatin1Char(':')) && !skin.startsWith(QLatin1Char('/'))) {
        QImage own(400, 300, QImage::Format_ARGB32);
        own.fill(skin == QLatin1String("clear") ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 128));
        skin = m_scratch + QStringLiteral("/") + skin + QStringLiteral(".png");
        QVERIFY(own.save(skin));
    }
    setting()->skin_name = skin;
    // A picture that cannot be loaded counts as white, the dialog's body.
    const QImage skinPicture(skin + QStringLiteral("_big"));
    // The test saves its own pictures without the "_big" ending, so they do not load here and
    // plain is white. Their shaded rows then ask for a ground with a lightness below 255.
    const QColor plain = skinPicture.isNull() ? QColor(Qt::white) : skinPicture.pixelColor(0, 0);

    SettingDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    QLabel *title = dialog.titleLabel();
    // The title's place is turned into dialog coordinates, because the grabbed picture starts at
    // the dialog's corner and not at the title's.
    const QRect titleArea(title->mapTo(&dialog, QPoint(0, 0)), title->size());
    // The band level with the title, past it (the title row's stretch).
    const QColor ground = shot.pixelColor(dialog.width() / 2, titleArea.center().y());
    // Nothing under the dialog shows through its band.
    QCOMPARE(ground.alpha(), 255);
    // The first check compares pure white with the ground colour, the second the pixels really
    // drawn in the title's area. A caption painted in another colour could pass the first and fail
    // the second.
    QVERIFY2(Readability::contrast(Qt::white, ground) >= 3.0, qPrintable(ground.name()));
    QVERIFY2(Readability::strongestContrast(shot, ground, titleArea) >= 3.0, qPrintable(ground.name()));
    if (shaded)
        QVERIFY2(ground.lightness() < plain.lightness(), qPrintable(ground.name() + QLatin1Char('/') + plain.name()));
    else
        QCOMPARE(ground.name(), plain.name());
}

// Each stored value differs from the one resetRow writes, for example 3 threads against 2, so a
// save that did nothing cannot pass. The "%1" in the folder rows stands for the scratch folder,
// not known while the rows are built.
void tst_Options::eachControlIsStored_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("exit on close") << "exit" << "close_exit" << QVariant(1);
    QTest::newRow("auto play") << "autoPlay" << "auto_start" << QVariant(1);
    QTest::newRow("default player") << "defaultPlayer" << "default_player" << QVariant(1);
    QTest::newRow("manual cache") << "manualCache" << "auto_cache" << QVariant(0);
    QTest::newRow("cache size") << "cacheSize" << "auto_cache_size" << QVariant(1000);
    QTest::newRow("threads") << "threads" << "download_thread_count" << QVariant(3);
    QTest::newRow("cache folder") << "cacheFolder" << "cache_folder" << QVariant(QStringLiteral("%1/cache"));
    QTest::newRow("download folder") << "downloadFolder" << "download_folder"
                                     << QVariant(QStringLiteral("%1/下载 目录"));
}

void tst_Options::eachControlIsStored()
{
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    // Numbers stay as they are; only a text is given the scratch folder, so "%1/cache" becomes a
    // full path.
    if (stored.type() == QVariant::String)
        stored = stored.toString().arg(m_scratch);

    SettingDialog dialog;
    // The last branch takes "downloadFolder" and any name that matches nothing above it, so a new
    // control needs its own branch before that.
    if (control == QLatin1String("exit"))
        dialog.exitButton()->click();
    else if (control == QLatin1String("autoPlay"))
        dialog.autoPlayBox()->click();
    else if (control == QLatin1String("defaultPlayer"))
        dialog.defaultPlayerBox()->click();
    else if (control == QLatin1String("manualCache"))
        dialog.manualCacheButton()->click();
    else if (control == QLatin1String("cacheSize"))
        dialog.cacheSizeEdit()->setText(QStringLiteral("1000"));
    else if (control == QLatin1String("threads"))
        dialog.threadCountEdit()->setText(QStringLiteral("3"));
    else if (control == QLatin1String("cacheFolder"))
        dialog.cacheFolderEdit()->setText(stored.toString());
    else
        dialog.downloadFolderEdit()->setText(stored.toString());
    save(dialog);

    QCOMPARE(toastText(), QStringLiteral("设置成功保存."));
    // Compared as text, so the type the database hands back for a number does not matter: 1 reads
    // "1" either way.
    QCOMPARE(settingColumn(column).toString(), stored.toString());
    const Entity_Setting *s = setting();
    // The flags are cast to int because a bool in a QVariant turns into "true", which would never
    // equal the stored "1".
    const QMap<QString, QVariant> memory{{QStringLiteral("close_exit"), int(s->close_exit)},
                                         {QStringLiteral("auto_start"), int(s->auto_start)},
                                         {QStringLiteral("default_player"), int(s->default_player)},
                                         {QStringLiteral("auto_cache"), int(s->auto_cache)},
                                         {QStringLiteral("auto_cache_size"), s->auto_cache_size},
                                         {QStringLiteral("download_thread_count"), s->download_thread_count},
                                         {QStringLiteral("cache_folder"), s->cache_folder},
                                         {QStringLiteral("download_folder"), s->download_folder}};
    // A column missing from the map gives an empty text and fails here, so a new row needs an
    // entry in the map too.
    QCOMPARE(memory.value(column).toString(), stored.toString());
}

// The rows take 512 and 5120 as good and 100 and 6000 as bad; a bad entry, like a text or 0, turns
// into 5120. The "mid-edit" rows save while the field has not reported the end of editing, so the
// save has to make the check itself.
void tst_Options::cacheSizeCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("finished");  // editing finished before the save
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("100") << "100" << true << "5120" << 5120;
    QTest::newRow("6000") << "6000" << true << "5120" << 5120;
    QTest::newRow("abc") << "abc" << true << "5120" << 5120;
    QTest::newRow("0") << "0" << true << "5120" << 5120;
    QTest::newRow("512 stays") << "512" << true << "512" << 512;
    QTest::newRow("5120 stays") << "5120" << true << "5120" << 5120;
    QTest::newRow("100 mid-edit") << "100" << false << "5120" << 5120;
    QTest::newRow("abc mid-edit") << "abc" << false << "5120" << 5120;
    QTest::newRow("700 mid-edit") << "700" << false << "700" << 700;
}

void tst_Options::cacheSizeCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, finished);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    SettingDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.manualCacheButton()->click();
    dialog.cacheSizeEdit()->setText(typed);
    if (finished) {
        // setText does not emit editingFinished, so the test emits it to set off the field's own
        // check, which must correct the text before any save.
        emit dialog.cacheSizeEdit()->editingFinished();
        QCOMPARE(dialog.cacheSizeEdit()->text(), shown);
    }
    save(dialog);
    // Field, column and memory must agree after the save: "100" typed mid-edit has to be seen as
    // 5120 in each of them.
    QCOMPARE(dialog.cacheSizeEdit()->text(), shown);
    QCOMPARE(settingColumn(QStringLiteral("auto_cache_size")).toInt(), stored);
    QCOMPARE(setting()->auto_cache_size, stored);
}

// What is stored and what runs are two numbers: "9" is kept as 9 but runs 5 downloads, and an
// empty field is kept as 0 but runs 1.
void tst_Options::threadCountStoredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("running");
    QTest::newRow("9") << "9" << 9 << 5;
    QTest::newRow("empty") << "" << 0 << 1;
    QTest::newRow("not a number") << "x" << 0 << 1;
    QTest::newRow("3") << "3" << 3 << 3;
}

void tst_Options::threadCountStoredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(int, running);
    SettingDialog dialog;
    dialog.threadCountEdit()->setText(typed);
    save(dialog);
    QCOMPARE(settingColumn(QStringLiteral("download_thread_count")).toInt(), stored);
    QCOMPARE(setting()->download_thread_count, stored);
    // The scheduler never runs fewer than one or more than five.
    QCOMPARE(DownloadScheduler::threadLimit(), running);
}

// The column keeps the text as typed, while the in-memory copy loses one slash at most: "%1/dl//"
// is held as "%1/dl/".
void tst_Options::trailingSlash_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inMemory");
    QTest::newRow("one") << "%1/dl/" << "%1/dl";
    QTest::newRow("two") << "%1/dl//" << "%1/dl/";
    QTest::newRow("none") << "%1/dl" << "%1/dl";
}

void tst_Options::trailingSlash()
{
    QFETCH(QString, typed);
    QFETCH(QString, inMemory);
    typed = typed.arg(m_scratch);
    SettingDialog dialog;
    dialog.downloadFolderEdit()->setText(typed);
    save(dialog);
    QCOMPARE(settingColumn(QStringLiteral("download_folder")).toString(), typed);
    QCOMPARE(setting()->download_folder, inMemory.arg(m_scratch));
}

// Two reasons to refuse a folder: the path is relative, or a plain file stands where a folder
// would have to be. The deeper row puts the file two levels above the folder asked for.
void tst_Options::unusableFolderSavesNothing_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("folder");
    QTest::newRow("relative download folder") << true << "music/dl";
    QTest::newRow("relative cache folder") << false << "cache";
    QTest::newRow("download folder under a file") << true << "%1/a-file/dl";
    QTest::newRow("cache folder under a file") << false << "%1/a-file/deeper/cache";
    QTest::newRow("the file itself") << true << "%1/a-file";
}

void tst_Options::unusableFolderSavesNothing()
{
    QFETCH(bool, download);
    QFETCH(QString, folder);
    folder = folder.arg(m_scratch);
    // An ordinary file, so that no folder can be made at its path or below it. It is opened anew
    // for each row, which just empties it.
    QFile file(m_scratch + QStringLiteral("/a-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QString before = setting()->download_folder;
    SettingDialog dialog;
    // A second, valid change goes along with the bad folder. It must be dropped as well: the count
    // staying at 2 shows that the save is all or nothing.
    dialog.threadCountEdit()->setText(QStringLiteral("4"));
    (download ? dialog.downloadFolderEdit() : dialog.cacheFolderEdit())->setText(folder);
    save(dialog);
    QCOMPARE(toastText(), QStringLiteral("目录不可用."));
    QCOMPARE(settingColumn(QStringLiteral("download_thread_count")).toInt(), 2);
    QCOMPARE(setting()->download_thread_count, 2);
    QCOMPARE(setting()->download_folder, before);
    // A relative path taken at its word would have made a folder below the working directory.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("music/dl"))));
    // Saved from the first tab, the refusal shows the folder it means.
    QLineEdit *field = download ? dialog.downloadFolderEdit() : dialog.cacheFolderEdit();
    QVERIFY(dialog.tabs()->currentWidget()->isAncestorOf(field));
}

// The value comes from the row and not from a control: the dialog carries 2 and 3 through a save
// unchanged and turns 7 and -1 into 0.
void tst_Options::newsValue_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("stored");
    QTest::newRow("2 stays") << 2 << 2;
    QTest::newRow("3 stays") << 3 << 3;
    QTest::newRow("7 becomes 0") << 7 << 0;
    QTest::newRow("-1 becomes 0") << -1 << 0;
}

void tst_Options::newsValue()
{
    QFETCH(int, loaded);
    QFETCH(int, stored);
    QVERIFY(store()->updateScript({{QStringLiteral("news_showing"), loaded}}));
    // The dialog works from the in-memory copy, so the changed row has to be loaded before it is
    // built; the folders are then set up again from the loaded values.
    store()->getSystemSetting();
    GlobalVariables::createFolders();
    SettingDialog dialog;
    // Saved twice, so a value that changed again on the second save would be noticed.
    save(dialog);
    save(dialog);
    QCOMPARE(settingColumn(QStringLiteral("news_showing")).toInt(), stored);
    QCOMPARE(setting()->news_showing, stored);
}

void tst_Options::failingStoreChangesNothing()
{
    // With login_start at 1 a successful save writes an autostart entry. A missing entry at the
    // end therefore shows that the refused save stopped before that step.
    QVERIFY(store()->updateScript({{QStringLiteral("login_start"), 1}}));
    store()->getSystemSetting();
    GlobalVariables::createFolders();
    // A copy by value, since setting() points at the live object that a save changes.
    const Entity_Setting before = *setting();
    const QString newFolder = m_scratch + QStringLiteral("/never");

    SettingDialog dialog;
    dialog.exitButton()->click();
    dialog.threadCountEdit()->setText(QStringLiteral("4"));
    dialog.downloadFolderEdit()->setText(newFolder);
    // Writes are refused only now, after the setup above has stored its own value.
    QVERIFY(failWrites(QStringLiteral("setting")));
    save(dialog);

    QCOMPARE(toastText(), QStringLiteral("设置保存失败."));
    QCOMPARE(setting()->close_exit, before.close_exit);
    QCOMPARE(setting()->download_thread_count, before.download_thread_count);
    QCOMPARE(setting()->download_folder, before.download_folder);
    // The folder tree still hangs under the old folder; a save that switched the paths before it
    // wrote the row would fail here.
    QCOMPARE(GlobalVariables::folder_root_music, before.download_folder + QStringLiteral("/music"));
    QVERIFY(!QFileInfo::exists(newFolder));
    QVERIFY(!QFileInfo::exists(XdgAutostart::entryPath()));
    allowWrites(QStringLiteral("setting"));
    QCOMPARE(settingColumn(QStringLiteral("close_exit")).toInt(), 0);
}

void tst_Options::autostartFollowsTheStoredValue()
{
    const QString entry = XdgAutostart::entryPath();
    // Makes sure the entry lies in the test's environment before anything is saved, so the real
    // session's autostart folder is not touched.
    QVERIFY(entry.startsWith(m_env->path()));
    // The sequence covers making the entry, removing it, making it again after a removal and
    // removing it once more.
    for (int loginStart : {1, 0, 1, 0}) {
        QVERIFY(store()->updateScript({{QStringLiteral("login_start"), loginStart}}));
        store()->getSystemSetting();
        SettingDialog dialog;
        save(dialog);
        QCOMPARE(QFileInfo::exists(entry), loginStart == 1);
        QCOMPARE(settingColumn(QStringLiteral("login_start")).toInt(), loginStart);
    }
    // Removing an entry that is not there reports nothing.
    SettingDialog dialog;
    save(dialog);
    QCOMPARE(toastText(), QStringLiteral("设置成功保存."));
}

// Two layers of escaping show in the expected texts. Inside the quotes a double quote, backtick,
// dollar sign or backslash gets a backslash, then each backslash is doubled for the file. One
// backslash thus ends as four, and a quote is preceded by two. A line break passes the second
// layer only and becomes a backslash and "n". A percent sign is doubled, as a single one starts a
// field code.
void tst_Options::autostartEntryQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/sonviplayer" << "\"/usr/bin/sonviplayer\"";
    QTest::newRow("blank and percent") << "/opt/my apps/100%/sonvi" << "\"/opt/my apps/100%%/sonvi\"";
    QTest::newRow("reserved") << "/a\"b`c$d" << "\"/a\\\\\"b\\\\`c\\\\$d\"";
    QTest::newRow("backslash") << "/a\\b" << "\"/a\\\\\\\\b\"";
    QTest::newRow("newline") << "/a\nb" << "\"/a\\nb\"";
}

void tst_Options::autostartEntryQuoting()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(XdgAutostart::execValue(program), exec);

    // Used without a dialog, so the program path can be any text and need not be the running
    // test's.
    XdgAutostart autostart(program);
    QVERIFY(autostart.apply(true));
    QFile entry(XdgAutostart::entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // Read as raw lines, because a parser such as QSettings would undo the escaping that is being
    // checked.
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    // The list is searched for a whole line, so text added after the closing quote would fail.
    QVERIFY(lines.contains(QStringLiteral("Exec=") + exec));
    // Nothing but the entry's own file is left behind.
    QCOMPARE(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sonviplayer.desktop")});
    entry.close();
    QVERIFY(autostart.apply(false));
    QVERIFY(!QFileInfo::exists(XdgAutostart::entryPath()));
}

void tst_Options::outputKeysUntouched()
{
    // The empty text stands for a file with no current_plugin key at all, which the save must not
    // add.
    for (const QString &plugin : {QStringLiteral("wasapi"), QStringLiteral("pulse"), QString()}) {
        {
            // The inner block matters: the QSettings destructor writes the file, and outputLines
            // below reads that file directly.
            QSettings ini(ConfigFile::path(), QSettings::IniFormat);
            ini.remove(QStringLiteral("Output"));
            ini.remove(QStringLiteral("WASAPI"));
            if (!plugin.isEmpty())
                ini.setValue(QStringLiteral("Output/current_plugin"), plugin);
            // Set in each round, so the Output section exists even when there is no plugin key.
            ini.setValue(QStringLiteral("Output/sink"), QStringLiteral("fakesink"));
        }
        // Returns the section's bytes, from "[Output]" up to the line break before the next
        // section, or to the end of the file when it is the last. Comparing bytes also catches a
        // changed order or a rewritten value, which reading key by key would miss.
        auto outputLines = []() {
            QFile file(ConfigFile::path());
            if (!file.open(QIODevice::ReadOnly))
                return QByteArray("unreadable");
            const QByteArray all = file.readAll();
            const int start = all.indexOf("[Output]");
            // The search starts one past the section's own bracket, so the end found belongs to a
            // later section. -1 means there is none, and mid then takes the rest.
            const int end = all.indexOf("\n[", start + 1);
            return start < 0 ? QByteArray() : all.mid(start, end < 0 ? -1 : end - start);
        };
        const QByteArray before = outputLines();
        SettingDialog dialog;
        save(dialog);
        QCOMPARE(outputLines(), before);
        QSettings ini(ConfigFile::path(), QSettings::IniFormat);
        QVERIFY(!ini.contains(QStringLiteral("WASAPI/device")));
        QCOMPARE(ini.contains(QStringLiteral("Output/current_plugin")), !plugin.isEmpty());
    }
}

void tst_Options::folderChooser_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("choose");
    QTest::newRow("download, chosen") << true << true;
    QTest::newRow("download, cancelled") << true << false;
    QTest::newRow("cache, chosen") << false << true;
    QTest::newRow("cache, cancelled") << false << false;
}

void tst_Options::folderChooser()
{
    QFETCH(bool, download);
    QFETCH(bool, choose);
    const QString chosen = m_scratch + QStringLiteral("/picked");
    QVERIFY(QDir().mkpath(chosen));
    SettingDialog dialog;
    QLineEdit *field = download ? dialog.downloadFolderEdit() : dialog.cacheFolderEdit();
    // A text that can be told from both the chosen folder and the default, so a cancel that
    // cleared or reset the field would show.
    field->setText(QStringLiteral("/typed/before"));
    QString caption;
    // The click does not return while the chooser is open, so the answer is given by the second
    // function, which gets the open chooser. The result says whether one appeared.
    const bool opened = answerModal<QFileDialog>(
        [&]() { QTest::mouseClick(download ? dialog.downloadFolderButton() : dialog.cacheFolderButton(), Qt::LeftButton); },
        [&](QFileDialog *files) {
            caption = files->windowTitle();
            if (choose) {
                // Typed, as the member may: the dialog's listing fills in
                // later and cannot be waited for here.
                auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                // "fileNameEdit" is the object name in Qt's own file dialog. A native chooser has
                // no such child, and the check would fail.
                QVERIFY(name);
                name->setText(chosen);
                // accept is protected in QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(files, "accept");
            } else {
                files->reject();
            }
        });
    QVERIFY(opened);
    QCOMPARE(caption, QStringLiteral("请选择文件夹"));
    QCOMPARE(field->text(), choose ? chosen : QStringLiteral("/typed/before"));
    // Nothing is stored until a save.
    QCOMPARE(settingColumn(download ? QStringLiteral("download_folder") : QStringLiteral("cache_folder")).toString(),
             QString());
}

// A field's folder is used only when it is an absolute path that exists. An empty field, a missing
// folder and a relative path lead to the music folder instead.
void tst_Options::folderChooserOpensAtTheFieldsFolder_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("field");   // "scratch" stands for the test's folder
    QTest::addColumn<bool>("atField");    // else the music folder
    QTest::newRow("download, folder in use") << true << "scratch/in use" << true;
    QTest::newRow("cache, folder in use") << false << "scratch/in use" << true;
    QTest::newRow("download, empty") << true << "" << false;
    QTest::newRow("download, folder missing") << true << "scratch/never made" << false;
    QTest::newRow("cache, relative") << false << "in use" << false;
}

void tst_Options::folderChooserOpensAtTheFieldsFolder()
{
    QFETCH(bool, download);
    QFETCH(QString, field);
    QFETCH(bool, atField);
    // Made for each row, so the relative "in use" is refused for being relative and not because
    // the scratch folder lacks such an entry.
    QVERIFY(QDir().mkpath(m_scratch + QStringLiteral("/in use")));
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The music folder may be missing in a new environment, and the chooser has to be able to open
    // there.
    QVERIFY(QDir().mkpath(music));
    // "scratch/in use" becomes a full path here; the empty and the relative text hold no "scratch"
    // and stay as they are.
    field.replace(QStringLiteral("scratch"), m_scratch);
    SettingDialog dialog;
    (download ? dialog.downloadFolderEdit() : dialog.cacheFolderEdit())->setText(field);
    QString opened;
    QVERIFY(answerModal<QFileDialog>(
        [&]() { QTest::mouseClick(download ? dialog.downloadFolderButton() : dialog.cacheFolderButton(), Qt::LeftButton); },
        [&](QFileDialog *files) {
            // Noted while the chooser is open, since it is gone once the click has returned.
            opened = files->directory().absolutePath();
            files->reject();
        }));
    QCOMPARE(opened, atField ? field : music);
}

void tst_Options::dialogDeletedWhileChoosingAFolder_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download folder") << true;
    QTest::newRow("cache folder") << false;
}

// The options go while a folder chooser is open over them: the chooser goes
// with them, and nothing is left to read or to store.
void tst_Options::dialogDeletedWhileChoosingAFolder()
{
    QFETCH(bool, download);
    // QPointers turn null when their object is deleted, whoever deletes it, which is what the
    // checks at the end read.
    QPointer<SettingDialog> dialog = new SettingDialog;
    QPushButton *button = download ? dialog->downloadFolderButton() : dialog->cacheFolderButton();
    QPointer<QFileDialog> chooser;
    QVERIFY(answerModal<QFileDialog>([&]() { QTest::mouseClick(button, Qt::LeftButton); },
                                     [&](QFileDialog *files) {
                                         chooser = files;
                                         // Deletes the options from inside the chooser's event
                                         // loop. The click handler goes on after that loop with
                                         // its dialog gone, so it must notice this before it
                                         // touches a field.
                                         delete dialog.data();
                                     }));
    QVERIFY(!dialog);
    QVERIFY(!chooser);
    QCOMPARE(settingColumn(download ? QStringLiteral("download_folder") : QStringLiteral("cache_folder")).toString(),
             QString());
}

void tst_Options::folderTreeMadeUnderTheNewFolder()
{
    const QString folder = m_scratch + QStringLiteral("/new/downloads");
    // The folder must be missing at the start, or the checks below would prove nothing about the
    // save. Its parent "new" has to be made with it.
    QVERIFY(!QFileInfo::exists(folder));
    SettingDialog dialog;
    dialog.downloadFolderEdit()->setText(folder);
    save(dialog);
    QCOMPARE(toastText(), QStringLiteral("设置成功保存."));
    for (const char *sub : {"/music", "/music/64k", "/music/320k", "/music/flac", "/music/device"})
        QVERIFY2(QFileInfo(folder + QLatin1String(sub)).isDir(), sub);
    // The path the rest of the program uses has to follow as well, not just the folders on disk.
    QCOMPARE(GlobalVariables::folder_root_music_64k, folder + QStringLiteral("/music/64k"));
}

// Enter in any text field is the dialog's "保存", on every tab: never a
// folder chooser, and never nothing because the chooser of another tab is
// the one Enter would press.
void tst_Options::enterInAFieldSaves_data()
{
    // The field is named and not passed, as the dialog does not exist yet. A typed text that
    // starts with "/" is put behind the scratch folder by the test.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");

    QTest::newRow("cache folder") << QStringLiteral("cache folder") << QStringLiteral("/typed-cache")
                                  << QStringLiteral("cache_folder");
    QTest::newRow("cache size") << QStringLiteral("cache size") << QStringLiteral("2048")
                                << QStringLiteral("auto_cache_size");
    QTest::newRow("download folder") << QStringLiteral("download folder") << QStringLiteral("/typed-downloads")
                                     << QStringLiteral("download_folder");
    QTest::newRow("thread count") << QStringLiteral("thread count") << QStringLiteral("3")
                                  << QStringLiteral("download_thread_count");
}

void tst_Options::enterInAFieldSaves()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, column);

    SettingDialog dialog;
    const QMap<QString, QLineEdit *> fields{{QStringLiteral("cache folder"), dialog.cacheFolderEdit()},
                                           {QStringLiteral("cache size"), dialog.cacheSizeEdit()},
                                           {QStringLiteral("download folder"), dialog.downloadFolderEdit()},
                                           {QStringLiteral("thread count"), dialog.threadCountEdit()}};
    QLineEdit *edit = fields.value(field);
    // A name that is not in the map gives null and stops the row here.
    QVERIFY(edit);
    dialog.manualCacheButton()->setChecked(true);
    dialog.show();
    // A widget reports hasFocus only in the active window, so the window is activated and waited
    // for before the field is given the focus.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Finds the tab that holds the field and brings it to the front, as a field on a hidden page
    // cannot take the keyboard.
    for (int tab = 0; tab < dialog.tabs()->count(); ++tab) {
        if (dialog.tabs()->widget(tab)->isAncestorOf(edit))
            dialog.tabs()->setCurrentIndex(tab);
    }
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // A folder field's text must be one the program can use.
    const QString text = typed.startsWith(QLatin1Char('/')) ? m_scratch + typed : typed;
    // The typed text replaces the selection; without it the keys would be added to what the field
    // already shows, such as "3" next to the stored "2".
    edit->selectAll();
    QTest::keyClicks(edit, text);

    // No chooser is expected. Should one open, it is rejected, so the key press returns and the
    // test fails at the next check and does not hang.
    const bool chooserOpened = answerModal<QFileDialog>([&]() { QTest::keyClick(edit, Qt::Key_Return); },
                                                        [](QFileDialog *chooser) { chooser->reject(); });
    QVERIFY(!chooserOpened);
    QTRY_COMPARE(toastText(), QStringLiteral("设置成功保存."));
    QCOMPARE(settingColumn(column).toString(), text);
    // Enter saves but leaves the dialog open, as a dialog's default handling of the key could also
    // have closed it.
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(tst_Options)
#include "tst_options.moc"
