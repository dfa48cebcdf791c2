#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <utility>


#include <sys/stat.h>
#include <unistd.h>

#include "../../pipewatchdog.h"
#include "../support/dialogtestsupport.h"
#include "filesizelimit.h"
#include "readability.h"
#include "tabchain.h"
#include "database/entity_skin.h"
#include "dialogs/changeskin_dialog.h"
#include "widgets/skinbackground.h"
#include "widgets/pushbutton.h"

using namespace DialogTest;

// The skin chooser against the real store and background folder: the
// tiles and the mark, choosing, the quiet flag, the opacity, importing a
// picture (scaled, refused when unusable), and deleting one of the member's
// own by its path.
class tst_Skins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tilesAndMark();
    void choosing();
    void quietFlagSendsNothing();
    void clickOnTheListsCurrentRowChoosesIt_data();
    void clickOnTheListsCurrentRowChoosesIt();
    void pageChangeChoosesNothing_data();
    void pageChangeChoosesNothing();
    void opacity_data();
    void opacity();
    void captionsReadable();
    void tabButtonsFocusRingShows_data();
    void tabButtonsFocusRingShows();
    void scrollBarsLookAsElsewhere();
    void scrollBarOnlyForTilesOutOfSight_data();
    void scrollBarOnlyForTilesOutOfSight();
    void importScales_data();
    void importScales();
    void importSameNameTwice();
    void importOpensWhereThereArePictures_data();
    void importOpensWhereThereArePictures();
    void unusablePictureRefused_data();
    void unusablePictureRefused();
    void picturesThatCannotBeStoredLeaveNothing_data();
    void picturesThatCannotBeStoredLeaveNothing();
    void deleteOfferedOnlyForOwnSkins();
    void deleteTheOwnSkinInUse();
    void deleteKeepsFilesAnotherSkinHolds();
    void ownSkinsKeepTheirOwnFiles_data();
    void ownSkinsKeepTheirOwnFiles();

private:
    // Imports file through the picture chooser; the folder it opened in.
    QString import(ChangeSkin_Dialog &chooser, const QString &file);
    QString picture(const QString &name, const QSize &size, const char *format = "PNG",
                    const QColor &colour = QColor(0x30, 0x80, 0xc0));
    QList<Entity_Skin> rows() const;
    // Own skins of plain pictures, each a tile before the import tile.
    void addOwnSkins(int count);

    std::unique_ptr<WebTest::Environment> m_env;
    QString m_pictures;
};

void tst_Skins::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    m_pictures = m_env->path() + QStringLiteral("/own pictures");
    QVERIFY(QDir().mkpath(m_pictures));
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

void tst_Skins::init()
{
    hideToast();
    runSql(QStringLiteral("DELETE FROM skin WHERE skin_name LIKE 'local_%'"));
    setting()->skin_name = QStringLiteral(":/skin/skin_3");
    setting()->opacity = 10;
    QDir background(GlobalVariables::folder_root_images_background);
    for (const QString &name : background.entryList(QDir::Files))
        background.remove(name);
}

QString tst_Skins::picture(const QString &name, const QSize &size, const char *format, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = m_pictures + QLatin1Char('/') + name;
    return image.save(path, format) ? path : QString();
}

QString tst_Skins::import(ChangeSkin_Dialog &chooser, const QString &file)
{
    QString folder;
    const int importRow = chooser.pictureList()->count() - 1;
    answerModal<QFileDialog>([&]() { chooser.pictureList()->setCurrentRow(importRow); },
                             [&](QFileDialog *files) {
                                 folder = files->directory().absolutePath();
                                 auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                 if (file.isEmpty() || !name) {
                                     files->reject();
                                     return;
                                 }
                                 name->setText(file);
                                 QMetaObject::invokeMethod(files, "accept");
                             });
    return folder;
}

QList<Entity_Skin> tst_Skins::rows() const
{
    QList<Entity_Skin> out;
    const std::unique_ptr<QList<Entity_Skin *>> list(store()->getSkinList());
    for (const Entity_Skin *skin : qAsConst(*list))
        out << *skin;
    qDeleteAll(*list);
    return out;
}

void tst_Skins::tilesAndMark()
{
    ChangeSkin_Dialog chooser;
    QVERIFY(chooser.isHidden());
    QCOMPARE(chooser.size(), QSize(353, 252));
    QCOMPARE(chooser.pictureList()->count(), 9);  // eight skins and the import tile
    QListWidgetItem *marked = chooser.markedItem();
    QVERIFY(marked);
    QCOMPARE(chooser.pictureList()->row(marked), 2);
    QCOMPARE(chooser.colourList()->count(), 84);
    QCOMPARE(chooser.pages()->currentIndex(), 0);
    QVERIFY(chooser.pictureButton()->isSelected());
    QCOMPARE(chooser.opacitySlider()->value(), 10);
    QCOMPARE(chooser.opacityLabel()->text(), QStringLiteral("10%"));

    QTest::mouseClick(chooser.colourButton(), Qt::LeftButton);
    QCOMPARE(chooser.pages()->currentIndex(), 2);
    QVERIFY(chooser.colourButton()->isSelected());
    QVERIFY(!chooser.pictureButton()->isSelected());
}

// The chooser's background is dark: the ring of a tab button reached by
// Tab stands out from it, on the selected and the unselected tab alike.
void tst_Skins::tabButtonsFocusRingShows_data()
{
    QTest::addColumn<bool>("colours");   // the colours tab, else the pictures tab
    QTest::newRow("pictures tab, selected") << false;
    QTest::newRow("colours tab, not selected") << true;
}

void tst_Skins::tabButtonsFocusRingShows()
{
    QFETCH(bool, colours);
    ChangeSkin_Dialog chooser;
    PushButton *tab = colours ? chooser.colourButton() : chooser.pictureButton();
    QVERIFY(TabChain::openWithFocus(&chooser));
    QVERIFY(TabChain::moveTo(tab));
    const QImage picture = chooser.grab().toImage();
    const QPoint middleLeft = tab->mapTo(&chooser, QPoint(0, tab->height() / 2));
    const QColor ground = picture.pixelColor(middleLeft - QPoint(3, 0));
    const QColor ring = picture.pixelColor(middleLeft + QPoint(1, 0));
    QVERIFY2(Readability::contrast(ground, ring) >= 3.0,
             qPrintable(QStringLiteral("ring %1 on %2").arg(ring.name(), ground.name())));
}

void tst_Skins::choosing()
{
    ChangeSkin_Dialog chooser;
    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    QSignalSpy colours(&chooser, &ChangeSkin_Dialog::skinColorClicked);
    chooser.opacitySlider()->setValue(20);
    setting()->opacity = 10;

    chooser.pictureList()->setCurrentRow(4);
    QCOMPARE(skins.size(), 1);
    QCOMPARE(skins.first().first().toString(), QStringLiteral(":/skin/skin_5"));
    QCOMPARE(chooser.pictureList()->row(chooser.markedItem()), 4);
    QCOMPARE(setting()->opacity, 20);

    chooser.colourList()->setCurrentRow(6);
    QCOMPARE(colours.size(), 1);
    QCOMPARE(colours.first().first().toString(), QStringLiteral(":/skin/color7"));

    // The import tile, cancelled: no mark moved, nothing sent.
    setting()->opacity = 3;
    import(chooser, QString());
    QCOMPARE(skins.size(), 1);
    QCOMPARE(chooser.pictureList()->row(chooser.markedItem()), 4);
    QCOMPARE(setting()->opacity, 3);
}

// The member compares: a picture, a colour, the same picture again (or a
// colour, a picture, the same colour). The first choice is still its list's
// current row when it is clicked the second time.
void tst_Skins::clickOnTheListsCurrentRowChoosesIt_data()
{
    QTest::addColumn<bool>("pictureFirst");
    QTest::newRow("picture, colour, picture") << true;
    QTest::newRow("colour, picture, colour") << false;
}

void tst_Skins::clickOnTheListsCurrentRowChoosesIt()
{
    QFETCH(bool, pictureFirst);
    ChangeSkin_Dialog chooser;
    // What the main window does with a choice: it becomes the stored skin.
    connect(&chooser, &ChangeSkin_Dialog::skinClicked, this, [](const QString &path) { setting()->skin_name = path; });
    connect(&chooser, &ChangeSkin_Dialog::skinColorClicked, this,
            [](const QString &name) { setting()->skin_name = name; });
    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    QSignalSpy colours(&chooser, &ChangeSkin_Dialog::skinColorClicked);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));

    const auto click = [&](bool picture) {
        QTest::mouseClick(picture ? chooser.pictureButton() : chooser.colourButton(), Qt::LeftButton);
        QListWidget *list = picture ? chooser.pictureList() : chooser.colourList();
        const int row = picture ? 4 : 6;
        QTRY_VERIFY(list->isVisible());
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    click(pictureFirst);
    click(!pictureFirst);
    QCOMPARE(skins.size() + colours.size(), 2);
    click(pictureFirst);

    QCOMPARE(skins.size() + colours.size(), 3);
    QCOMPARE(setting()->skin_name, pictureFirst ? QStringLiteral(":/skin/skin_5") : QStringLiteral(":/skin/color7"));
    QCOMPARE(chooser.pictureList()->row(chooser.markedItem()), 4);

    // A click on the skin in force sends it no second time.
    click(pictureFirst);
    QCOMPARE(skins.size() + colours.size(), 3);
}

// The member clicks a tile of one page, which takes the focus, and turns
// to the other page: the focus moves to that page's list, and only looking
// at it chooses nothing.
void tst_Skins::pageChangeChoosesNothing_data()
{
    QTest::addColumn<bool>("fromPictures");
    QTest::newRow("pictures to colours") << true;
    QTest::newRow("colours to pictures") << false;
}

void tst_Skins::pageChangeChoosesNothing()
{
    QFETCH(bool, fromPictures);
    ChangeSkin_Dialog chooser;
    chooser.show();
    chooser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&chooser));
    if (!fromPictures)
        QTest::mouseClick(chooser.colourButton(), Qt::LeftButton);
    QListWidget *from = fromPictures ? chooser.pictureList() : chooser.colourList();
    const QRect rect = from->visualItemRect(from->item(4));
    QTest::mouseClick(from->viewport(), Qt::LeftButton, {}, rect.center());
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());

    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    QSignalSpy colours(&chooser, &ChangeSkin_Dialog::skinColorClicked);
    QTest::mouseClick(fromPictures ? chooser.colourButton() : chooser.pictureButton(), Qt::LeftButton);
    QListWidget *to = fromPictures ? chooser.colourList() : chooser.pictureList();
    QTRY_VERIFY(to->isVisible());
    QTRY_VERIFY(to->hasFocus());

    QCOMPARE(skins.size() + colours.size(), 0);
    QCOMPARE(to->currentRow(), -1);
}

void tst_Skins::quietFlagSendsNothing()
{
    ChangeSkin_Dialog chooser;
    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    QSignalSpy colours(&chooser, &ChangeSkin_Dialog::skinColorClicked);
    chooser.ignoreSelection = true;
    chooser.pictureList()->setCurrentRow(1);
    chooser.colourList()->setCurrentRow(1);
    chooser.ignoreSelection = false;
    QCOMPARE(skins.size() + colours.size(), 0);
    QCOMPARE(chooser.pictureList()->row(chooser.markedItem()), 2);
}

void tst_Skins::opacity_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << 0 << "0%";
    QTest::newRow("37") << 37 << "37%";
    QTest::newRow("50") << 50 << "50%";
    QTest::newRow("above the range") << 80 << "50%";
}

void tst_Skins::opacity()
{
    QFETCH(int, value);
    QFETCH(QString, label);
    ChangeSkin_Dialog chooser;
    QSignalSpy sent(&chooser, &ChangeSkin_Dialog::skinOpacity);
    chooser.opacitySlider()->setValue(value);
    QCOMPARE(chooser.opacityLabel()->text(), label);
    QCOMPARE(sent.last().first().toInt(), qMin(value, 50));
}

// The chooser paints a dark picture behind its captions: under the
// program's style sheet they stand out from it.
void tst_Skins::captionsReadable()
{
    const auto plainAgain = Readability::programStyle();
    QVERIFY(!qApp->styleSheet().isEmpty());
    ChangeSkin_Dialog chooser;
    QLabel *caption = nullptr;
    for (QLabel *label : chooser.findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("透明度："))
            caption = label;
    }
    QVERIFY(caption);
    const QImage picture = chooser.grab().toImage();
    for (QLabel *label : {caption, chooser.opacityLabel()}) {
        const QRect area(label->mapTo(&chooser, QPoint()), label->size());
        // The label's top row is the picture behind it; its text is below.
        const QColor ground = picture.pixelColor(area.left() + 1, area.top());
        const double best = Readability::strongestContrast(picture, ground, area);
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: contrast %2").arg(label->text()).arg(best)));
    }
}

// The picture page holds more tiles than it shows: its scroll bar is drawn
// as the program draws every scroll bar of its own, not as a bare frame
// through which the chooser's picture shows.
void tst_Skins::addOwnSkins(int count)
{
    for (int i = 0; i < count; ++i) {
        const QString file = picture(QStringLiteral("own%1.png").arg(i), QSize(200, 100));
        QVERIFY(store()->insertSkin(QStringLiteral("local_own%1").arg(i), file));
    }
}

void tst_Skins::scrollBarsLookAsElsewhere()
{
    const auto plainAgain = Readability::programStyle();
    // A fourth row of tiles, out of sight until scrolled to.
    addOwnSkins(4);
    ChangeSkin_Dialog chooser;
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QScrollBar *bar = chooser.pictureList()->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);

    // The same scroll bar with nothing but the program's style sheet.
    QWidget plain;
    plain.resize(bar->size() + QSize(20, 20));
    QScrollBar reference(Qt::Vertical, &plain);
    reference.setGeometry(QRect(QPoint(10, 10), bar->size()));
    reference.setRange(bar->minimum(), bar->maximum());
    reference.setPageStep(bar->pageStep());
    reference.setSingleStep(bar->singleStep());
    reference.setValue(bar->value());

    const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn.size(), expected.size());
    int transparent = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            transparent += qAlpha(drawn.pixel(x, y)) < 255 ? 1 : 0;
    }
    QCOMPARE(transparent, 0);
    QVERIFY(drawn == expected);
}

void tst_Skins::scrollBarOnlyForTilesOutOfSight_data()
{
    QTest::addColumn<int>("ownSkins");
    QTest::addColumn<bool>("bar");

    // Four tiles a row, three rows in sight.
    QTest::newRow("built-in skins and the import tile") << 0 << false;
    QTest::newRow("three full rows") << 3 << false;
    QTest::newRow("a fourth row") << 4 << true;
}

void tst_Skins::scrollBarOnlyForTilesOutOfSight()
{
    QFETCH(int, ownSkins);
    QFETCH(bool, bar);
    addOwnSkins(ownSkins);
    ChangeSkin_Dialog chooser;
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QListWidget *list = chooser.pictureList();
    QCOMPARE(list->count(), 9 + ownSkins);
    QListWidgetItem *last = list->item(list->count() - 1);
    QTRY_VERIFY(!list->visualItemRect(last).isEmpty());
    // The scroll bar shows or hides on a queued call once the layout is done.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(list->verticalScrollBar()->isVisible(), bar);
    // Every tile can be brought into sight whole.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QVERIFY2(list->viewport()->rect().contains(list->visualItemRect(last)),
             qPrintable(QStringLiteral("%1 in %2").arg(list->visualItemRect(last).bottom()).arg(list->viewport()->height())));
}

void tst_Skins::importScales_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("2000 x 1000") << QSize(2000, 1000) << "wide.png" << QSize(1280, 640) << QSize(69, 34);
    QTest::newRow("800 x 600") << QSize(800, 600) << "small.jpg" << QSize(800, 600) << QSize(69, 51);
    QTest::newRow("tall 300 x 4000") << QSize(300, 4000) << "tall.png" << QSize(300, 4000) << QSize(69, 920);
}

void tst_Skins::importScales()
{
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(QSize, full);
    QFETCH(QSize, thumbnail);
    const QString file = picture(name, size, name.endsWith(QLatin1String("jpg")) ? "JPG" : "PNG");
    QVERIFY(!file.isEmpty());

    ChangeSkin_Dialog chooser;
    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    const QString opened = import(chooser, file);
    QCOMPARE(opened, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));

    const QString background = GlobalVariables::folder_root_images_background;
    const QString thumbPath = background + QStringLiteral("/thumbnail_") + name;
    QCOMPARE(skins.size(), 1);
    QCOMPARE(skins.first().first().toString(), thumbPath);
    QCOMPARE(QImage(background + QLatin1Char('/') + name).size(), full);
    const QSize thumb = QImage(thumbPath).size();
    QVERIFY2(qAbs(thumb.width() - thumbnail.width()) <= 1 && qAbs(thumb.height() - thumbnail.height()) <= 1,
             qPrintable(QStringLiteral("%1x%2").arg(thumb.width()).arg(thumb.height())));
    const QList<Entity_Skin> stored = rows();
    QCOMPARE(stored.size(), 10);
    QCOMPARE(stored.at(8).skin_path, thumbPath);
    QVERIFY(stored.at(8).skin_name.startsWith(QLatin1String("local_")));
    QCOMPARE(stored.at(8).skin_name.size(), int(qstrlen("local_yyyy-MM-dd hh:mm:ss")));
}

void tst_Skins::importOpensWhereThereArePictures_data()
{
    QTest::addColumn<bool>("picturesFolder");
    QTest::addColumn<bool>("musicFolder");
    QTest::newRow("pictures folder") << true << true;
    QTest::newRow("no pictures folder") << false << true;
    QTest::newRow("neither") << false << false;
}

void tst_Skins::importOpensWhereThereArePictures()
{
    QFETCH(bool, picturesFolder);
    QFETCH(bool, musicFolder);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    QVERIFY(pictures.startsWith(QDir::homePath()) && music.startsWith(QDir::homePath()));
    for (const auto &folder : {std::make_pair(pictures, picturesFolder), std::make_pair(music, musicFolder)})
        QVERIFY(folder.second ? QDir().mkpath(folder.first) : QDir(folder.first).removeRecursively());
    ChangeSkin_Dialog chooser;
    const QString opened = import(chooser, QString());
    // The other tests import from the pictures folder.
    QVERIFY(QDir().mkpath(pictures));
    // Not the working folder, which is wherever the program was started
    // from.
    QCOMPARE(opened, picturesFolder ? pictures : musicFolder ? music : QDir::homePath());
}

void tst_Skins::importSameNameTwice()
{
    ChangeSkin_Dialog chooser;
    import(chooser, picture(QStringLiteral("same.png"), QSize(400, 300)));
    import(chooser, picture(QStringLiteral("same.png"), QSize(600, 200)));
    const QString background = GlobalVariables::folder_root_images_background;
    QCOMPARE(QImage(background + QStringLiteral("/same.png")).size(), QSize(600, 200));
    QCOMPARE(QImage(background + QStringLiteral("/thumbnail_same.png")).size(), QSize(69, 23));
    QCOMPARE(rows().size(), 10);
}

void tst_Skins::unusablePictureRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a picture") << "text";
    QTest::newRow("side above 16384") << "huge";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to an endless device") << "device";
}

void tst_Skins::unusablePictureRefused()
{
    QFETCH(QString, kind);
    QString file;
    if (kind == QLatin1String("huge")) {
        file = picture(QStringLiteral("huge.png"), QSize(ChangeSkin_Dialog::kLargestSide + 1, 2));
    } else if (kind == QLatin1String("pipe")) {
        file = m_pictures + QStringLiteral("/pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        file = m_pictures + QStringLiteral("/zero.png");
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else {
        file = m_pictures + QStringLiteral("/bad.png");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text")) {
            out.write("not a picture at all");
        } else {
            QFile whole(picture(QStringLiteral("whole.png"), QSize(300, 200)));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            out.write(whole.read(40));
        }
    }
    QVERIFY(!file.isEmpty());

    PipeWatchdog watchdog(file, kind == QLatin1String("pipe"));

    ChangeSkin_Dialog chooser;
    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    import(chooser, file);
    QVERIFY(!watchdog.finish());
    QCOMPARE(toastText(), QStringLiteral("图片无法使用."));
    QCOMPARE(skins.size(), 0);
    QCOMPARE(rows().size(), 9);
    QVERIFY(QDir(GlobalVariables::folder_root_images_background).entryList(QDir::Files).isEmpty());
}

void tst_Skins::picturesThatCannotBeStoredLeaveNothing_data()
{
    // A cap on the size of the files this process writes stands in for a
    // disk that fills while the picture is written: the write fails midway
    // and what was written stays, as on a full disk.
    QTest::addColumn<bool>("importedBefore");
    QTest::addColumn<qint64>("room");
    QTest::newRow("new picture, no room for the picture") << false << qint64(4096);
    QTest::newRow("new picture, no room for the thumbnail") << false << qint64(-1);
    QTest::newRow("same picture again, no room for the picture") << true << qint64(4096);
}

void tst_Skins::picturesThatCannotBeStoredLeaveNothing()
{
    QFETCH(bool, importedBefore);
    QFETCH(qint64, room);
    const QString background = GlobalVariables::folder_root_images_background;
    // Noise does not compress, so the picture is far larger than the cap.
    QImage noisy(1200, 800, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    const QString file = m_pictures + QStringLiteral("/noise.png");
    QVERIFY(noisy.save(file));

    ChangeSkin_Dialog chooser;
    QMap<QString, QByteArray> before;
    if (importedBefore) {
        import(chooser, file);
        for (const QString &name : QDir(background).entryList(QDir::Files)) {
            QFile kept(background + QLatin1Char('/') + name);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            before.insert(name, kept.readAll());
        }
        QCOMPARE(before.size(), 2);
        hideToast();
    }
    const int rowsBefore = rows().size();
    if (room < 0) {
        // Room for the picture, not for the thumbnail: write the thumbnail's
        // place full first, where nothing can be added to it.
        const QString thumbnail = background + QStringLiteral("/thumbnail_noise.png");
        QVERIFY(QDir().mkpath(thumbnail + QStringLiteral("/in the way")));
    }

    QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (room > 0) {
            limit = std::make_unique<FileSizeLimit>(room);
            QVERIFY(limit->isSet());
        }
        import(chooser, file);
    }
    if (room < 0)
        QVERIFY(QDir(background + QStringLiteral("/thumbnail_noise.png")).removeRecursively());

    // Nothing cut short is left behind, and what an earlier import left is
    // whole.
    QStringList left = QDir(background).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), before.size());
    for (const QString &name : qAsConst(left)) {
        QFile kept(background + QLatin1Char('/') + name);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY2(kept.readAll() == before.value(name), qPrintable(name));
    }
    // The member learns the picture could not be stored, and where.
    QVERIFY2(toastText().contains(QDir::toNativeSeparators(background)), qPrintable(toastText()));
    QCOMPARE(skins.size(), 0);
    QCOMPARE(rows().size(), rowsBefore);
}

void tst_Skins::deleteOfferedOnlyForOwnSkins()
{
    {
        ChangeSkin_Dialog chooser;
        import(chooser, picture(QStringLiteral("mine.png"), QSize(200, 100)));
    }
    ChangeSkin_Dialog chooser;
    QCOMPARE(chooser.pictureList()->count(), 10);
    chooser.pictureList()->setCurrentRow(1);
    QVERIFY(!chooser.offersDelete());
    chooser.pictureList()->setCurrentRow(8);
    QVERIFY(chooser.offersDelete());
    // Deleting while a built-in skin is chosen does nothing.
    chooser.pictureList()->setCurrentRow(0);
    QMetaObject::invokeMethod(&chooser, "deleteSeedSlot");
    QCOMPARE(rows().size(), 10);
}

void tst_Skins::deleteTheOwnSkinInUse()
{
    const QString background = GlobalVariables::folder_root_images_background;
    {
        ChangeSkin_Dialog chooser;
        import(chooser, picture(QStringLiteral("used.png"), QSize(200, 100)));
    }
    const QString used = background + QStringLiteral("/thumbnail_used.png");
    const QString name = rows().at(8).skin_name;
    // Another import of the same second: the same name, its own path.
    QVERIFY(store()->insertSkin(name, background + QStringLiteral("/thumbnail_other.png")));

    // The opener relays the chooser's skin to the window, which stores it.
    QWidget opener;
    auto *chooser = new ChangeSkin_Dialog(&opener);
    connect(chooser, &ChangeSkin_Dialog::skinClicked, &opener, [](const QString &path) {
        setting()->skin_name = path;
        store()->updateSetting_Field(QStringLiteral("skin_name"), path);
    });
    chooser->pictureList()->setCurrentRow(8);
    QCOMPARE(settingColumn(QStringLiteral("skin_name")).toString(), used);
    chooser->show();
    QMetaObject::invokeMethod(chooser, "deleteSeedSlot");

    QCOMPARE(settingColumn(QStringLiteral("skin_name")).toString(), QStringLiteral(":/skin/skin_3"));
    QVERIFY(!QFile::exists(used));
    QVERIFY(!QFile::exists(background + QStringLiteral("/used.png")));
    const QList<Entity_Skin> left = rows();
    QCOMPARE(left.size(), 10);
    QCOMPARE(left.at(8).skin_path, background + QStringLiteral("/thumbnail_other.png"));
    QVERIFY(!chooser->isVisible());
}

void tst_Skins::deleteKeepsFilesAnotherSkinHolds()
{
    // Two skins of an older store, as its upgrade pairs them: x.png's
    // thumbnail is the full picture of the skin imported from a file named
    // "thumbnail_x.png". Deleting that skin leaves x.png's files whole.
    const QString background = GlobalVariables::folder_root_images_background;
    QVERIFY(QDir().mkpath(background));
    const QString x = background + QStringLiteral("/x.png");
    const QString xThumbnail = background + QStringLiteral("/thumbnail_x.png");
    const QString otherThumbnail = background + QStringLiteral("/thumbnail_thumbnail_x.png");
    for (const QString &file : {x, xThumbnail, otherThumbnail}) {
        QImage image(69, 46, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(file, "PNG"));
    }
    QVERIFY(store()->insertSkin(QStringLiteral("local_20201010101010"), xThumbnail, x));
    QVERIFY(store()->insertSkin(QStringLiteral("local_20201010101011"), otherThumbnail, xThumbnail));

    const int stored = rows().size();
    ChangeSkin_Dialog chooser;
    chooser.pictureList()->setCurrentRow(9);
    QCOMPARE(chooser.chosenPath(), otherThumbnail);
    QMetaObject::invokeMethod(&chooser, "deleteSeedSlot");
    QVERIFY(!QFile::exists(otherThumbnail));
    QVERIFY(QFile::exists(xThumbnail));
    QVERIFY(QFile::exists(x));
    QStringList left;
    for (const Entity_Skin &row : rows())
        left << row.skin_path;
    QCOMPARE(left.size(), stored - 1);
    QVERIFY(left.contains(xThumbnail));
    QVERIFY(!left.contains(otherThumbnail));
}

void tst_Skins::ownSkinsKeepTheirOwnFiles_data()
{
    // A picture named like another one's thumbnail, imported after or
    // before that one.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("x.png, then thumbnail_x.png") << QStringList{"x.png", "thumbnail_x.png"};
    QTest::newRow("thumbnail_x.png, then x.png") << QStringList{"thumbnail_x.png", "x.png"};
}

void tst_Skins::ownSkinsKeepTheirOwnFiles()
{
    QFETCH(QStringList, names);
    const QList<QColor> colours{QColor(200, 30, 30), QColor(30, 30, 200)};
    QStringList thumbnails;
    for (int i = 0; i < 2; ++i) {
        ChangeSkin_Dialog chooser;
        QSignalSpy skins(&chooser, &ChangeSkin_Dialog::skinClicked);
        import(chooser, picture(names.at(i), QSize(300, 200), "PNG", colours.at(i)));
        QCOMPARE(skins.size(), 1);
        thumbnails << skins.first().first().toString();
    }
    // Each skin draws its own picture and shows its own thumbnail: four
    // files, none shared.
    auto colourOf = [](const QString &file) { return QImage(file).pixelColor(0, 0); };
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        const QString full = skinBackgroundPicture(thumbnails.at(i));
        QCOMPARE(colourOf(full), colours.at(i));
        QCOMPARE(QImage(full).width(), 300);
        QCOMPARE(colourOf(thumbnails.at(i)), colours.at(i));
        QCOMPARE(QImage(thumbnails.at(i)).width(), 69);
        files << full << thumbnails.at(i);
    }
    files.removeDuplicates();
    QCOMPARE(files.size(), 4);
    QCOMPARE(QDir(GlobalVariables::folder_root_images_background).entryList(QDir::Files).size(), 4);

    // Deleting the second takes its two files and leaves the first whole;
    // its name no longer finds the picture it had.
    QCOMPARE(skinBackgroundPicture(thumbnails.at(1)), files.at(2));
    ChangeSkin_Dialog chooser;
    chooser.pictureList()->setCurrentRow(9);
    QCOMPARE(chooser.chosenPath(), thumbnails.at(1));
    QMetaObject::invokeMethod(&chooser, "deleteSeedSlot");
    QVERIFY(!QFile::exists(files.at(2)));
    QVERIFY(!QFile::exists(files.at(3)));
    QCOMPARE(skinBackgroundPicture(thumbnails.at(1)), thumbnails.at(1));
    QCOMPARE(colourOf(skinBackgroundPicture(thumbnails.at(0))), colours.at(0));
    QCOMPARE(colourOf(thumbnails.at(0)), colours.at(0));
    QCOMPARE(rows().size(), 10);
}

QTEST_MAIN(tst_Skins)
#include "tst_skins.moc"
