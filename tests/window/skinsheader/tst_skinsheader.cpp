/*
 * Puts a newly made main window through skin, opacity and header actions and compares what follows
 * in the painted pixels, in the settings held in memory and in the settings store. Expected
 * colours come from pictureColour(), which stretches the skin's picture to the window's size, and
 * are compared with frameColour() at the same point. Menus are either built with createMenu() and
 * triggered, or opened by a click after whenModal() has registered a callback that closes them.
 * The window's state is read from g_CurrentUIMode: 1 expanded, 2 shrunk, 3 mini.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QtTest>

#include "../windowtestsupport.h"
#include "../../support/readability.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "widgets/analyzer.h"
#include "widgets/mainvisual.h"
#include "window/mainlefttopwidget.h"
#include "widgets/pushbutton.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"
#include "window/mainrighttopwidget.h"
#include "window/miniwidget.h"
#include "dialogs/changeskin_dialog.h"

// The window's background skin and opacity as the settings hold them, and
// the left header: title, buttons by mode, its menu and its right click.
class tst_SkinsHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedSkinPaintsBackground();
    void skinChoices_data();
    void skinChoices();
    void colourSkinSurvivesRestart();
    void titleBandStaysReadable_data();
    void titleBandStaysReadable();
    void opacityFollowsSetting_data();
    void opacityFollowsSetting();
    void skinChooserReachesWindow();
    void spectrumGroundFollowsSkin_data();
    void spectrumGroundFollowsSkin();

    void headerTitleAndButtons();
    void headerMenu();
    void headerMenusDoNotPileUp();
    void headerCloseFollowsSetting();
    void headerMiniHidesButtons();
    void headerRightClickOpensAccountMenu();

private:
    MainLeftHeaderWidget *header() const { return m_window->leftWidget()->headerWidget(); }
    // The colour of the window's own background, in its 1 px frame.
    QColor frameColour() const;
    static QColor pictureColour(const QString &path, const QSize &size, const QPoint &at);

    // One environment serves the whole run, so files a test writes into its folder are still there
    // for the next test. Settings and window are renewed by init().
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

void tst_SkinsHeader::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
}

void tst_SkinsHeader::init()
{
    // Comes before makeWindow(), because a new window takes its skin and opacity from the
    // settings.
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
}

void tst_SkinsHeader::cleanup()
{
    m_window.reset();
    // Otherwise a message raised by one test could still be showing in the next.
    WindowTest::hideToast();
}

QColor tst_SkinsHeader::frameColour() const
{
    const QImage shot = m_window->grab().toImage();
    // Column 0 belongs to the frame, which the child widgets leave free. Half way down is well
    // below the title band, where a light skin is darkened.
    return shot.pixelColor(0, shot.height() / 2);
}

QColor tst_SkinsHeader::pictureColour(const QString &path, const QSize &size, const QPoint &at)
{
    QImage stretched(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting from transparent keeps the see-through parts
    // of a picture well defined.
    stretched.fill(Qt::transparent);
    QPainter painter(&stretched);
    const QPixmap picture(path);
    // The whole picture is stretched to the given size without keeping its proportions. The point
    // read afterwards has to lie inside that size.
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture, picture.rect());
    painter.end();
    return stretched.pixelColor(at);
}

void tst_SkinsHeader::storedSkinPaintsBackground()
{
    // The name in the settings is the small picture's; the window paints the one with "_big"
    // added.
    QCOMPARE(m_window->backgroundPicture(), QStringLiteral(":/skin/skin_3_big"));
    const QColor expected = pictureColour(QStringLiteral(":/skin/skin_3_big"), m_window->size(),
                                          QPoint(0, m_window->height() / 2));
    const QColor actual = frameColour();
    // Scaling and painting may round differently, so red and blue may each be off by up to 2 of
    // 255.
    QVERIFY2(qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.blue() - expected.blue()) <= 2,
             qPrintable(actual.name() + QLatin1Char('/') + expected.name()));
}

void tst_SkinsHeader::skinChoices_data()
{
    // "name" is what the slot is given and what gets stored, "picture" is what the window has to
    // paint. @HOME@ stands for the environment's folder, which the test fills in.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::newRow("picture skin") << "changeSkin" << ":/skin/skin_6" << ":/skin/skin_6_big";
    QTest::newRow("colour skin") << "changeColorSkin" << ":/skin/color12" << ":/skin/color12_big";
    // The full picture stored with the thumbnail.
    QTest::newRow("own picture thumbnail") << "changeSkin" << "@HOME@/bg/thumbnail_beach.png" << "@HOME@/bg/beach.png";
    QTest::newRow("own picture") << "changeSkin" << "@HOME@/bg/beach.png" << "@HOME@/bg/beach.png";
    // Opaque at the edge that is looked at, see-through elsewhere.
    QTest::newRow("own picture with see-through parts") << "changeSkin" << "@HOME@/bg/glass.png"
                                                        << "@HOME@/bg/glass.png";
}

void tst_SkinsHeader::skinChoices()
{
    QFETCH(QString, slot);
    QFETCH(QString, name);
    QFETCH(QString, picture);
    const QString home = m_env->path();
    name.replace(QLatin1String("@HOME@"), home);
    picture.replace(QLatin1String("@HOME@"), home);
    QDir().mkpath(home + QStringLiteral("/bg"));
    QImage beach(40, 30, QImage::Format_RGB32);
    // A single colour, so stretching cannot change what is read, wherever the point lies.
    beach.fill(QColor(10, 200, 90));
    QVERIFY(beach.save(home + QStringLiteral("/bg/beach.png")));
    QImage glass(40, 30, QImage::Format_ARGB32);
    glass.fill(QColor(200, 40, 120, 90));
    // Only column 0 is opaque. Stretched from 40 px to a window of, say, 1000 px, it covers the
    // first 25, so the point at x = 0 has a definite colour even though the rest lets the ground
    // through.
    for (int y = 0; y < glass.height(); ++y)
        glass.setPixelColor(0, y, QColor(180, 60, 30));
    QVERIFY(glass.save(home + QStringLiteral("/bg/glass.png")));
    // Pairs the thumbnail's path with that of the full picture. No thumbnail file is written here;
    // the row for it rests on this record.
    WindowTest::store()->insertSkin(QStringLiteral("local_beach"), home + QStringLiteral("/bg/thumbnail_beach.png"),
                                    home + QStringLiteral("/bg/beach.png"));

    QVERIFY(QMetaObject::invokeMethod(m_window.get(), slot.toLatin1().constData(), Q_ARG(QString, name)));
    QCOMPARE(m_window->backgroundPicture(), picture);
    // Memory and store keep the chosen name, not the painted picture. For the thumbnail row that
    // is thumbnail_beach.png, while the background is beach.png.
    QCOMPARE(GlobalVariables::systemSetting->skin_name, name);
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("skin_name")), name);

    const QColor expected = pictureColour(picture, m_window->size(), QPoint(0, m_window->height() / 2));
    // The window is grabbed anew at each try until the colour matches exactly. rgb() leaves the
    // alpha value out of the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(frameColour().rgb(), expected.rgb(), 30000);
}

void tst_SkinsHeader::colourSkinSurvivesRestart()
{
    m_window->changeColorSkin(QStringLiteral(":/skin/color30"));
    m_window.reset();
    // The setting in memory outlives the window. Reading it back from the store makes the new
    // window depend on what was really saved, as after a real restart.
    GlobalVariables::systemSetting->skin_name = WindowTest::store()->getSystemSettingField(QStringLiteral("skin_name"));
    m_window = WindowTest::makeWindow();
    QCOMPARE(m_window->backgroundPicture(), QStringLiteral(":/skin/color30_big"));
}

void tst_SkinsHeader::titleBandStaysReadable_data()
{
    QTest::addColumn<QString>("skin");
    // Tells whether the band behind the title has to come out darker than the skin itself.
    QTest::addColumn<bool>("shaded");

    QTest::newRow("pale yellow colour") << ":/skin/color4" << true;
    QTest::newRow("light colour of the hue circle") << ":/skin/color70" << true;
    QTest::newRow("middle grey colour") << ":/skin/color8" << true;
    QTest::newRow("dark colour of the hue circle") << ":/skin/color11" << false;
    QTest::newRow("dark picture") << ":/skin/skin_3" << false;
}

// The window's title and white buttons stand out from the band of the skin
// behind them: a light band is darkened, a dark one drawn as it is, and
// below the band every skin is drawn as it is.
void tst_SkinsHeader::titleBandStaysReadable()
{
    QFETCH(QString, skin);
    QFETCH(bool, shaded);
    const auto style = Readability::programStyle();
    // Colour skins and pictures have slots of their own; the path tells which one applies.
    if (skin.contains(QLatin1String("/color")))
        m_window->changeColorSkin(skin);
    else
        m_window->changeSkin(skin);
    const QString picture = m_window->backgroundPicture();
    const QColor middle = pictureColour(picture, m_window->size(), QPoint(0, m_window->height() / 2));
    // Serves two ends: it waits until the new skin is painted, and it shows that below the band
    // the skin keeps its exact colour, for shaded skins too.
    QTRY_COMPARE_WITH_TIMEOUT(frameColour().rgb(), middle.rgb(), 30000);

    const QImage shot = m_window->grab().toImage();
    // Just inside the top left corner, within the band but clear of the title and the buttons. The
    // same point of the unshaded picture is taken below for comparison.
    const QColor ground = shot.pixelColor(1, 1);
    const QColor plain = pictureColour(picture, m_window->size(), QPoint(1, 1));
    QVERIFY2(Readability::contrast(Qt::white, ground) >= 3.0, qPrintable(ground.name()));
    QLabel *title = header()->titleLabel();
    // The picture shows the whole window, so the label's area has to be turned into window
    // coordinates first.
    const QRect titleArea(title->mapTo(m_window.get(), QPoint(0, 0)), title->size());
    // The check above is for pure white on the band; this one looks at what was really drawn in
    // the title's area.
    QVERIFY2(Readability::strongestContrast(shot, ground, titleArea) >= 3.0, qPrintable(ground.name()));
    // A light skin only has to come out darker, by no fixed amount. A dark one has to match the
    // picture exactly, so darkening every skin alike would fail.
    if (shaded)
        QVERIFY2(ground.lightness() < plain.lightness(), qPrintable(ground.name() + QLatin1Char('/') + plain.name()));
    else
        QCOMPARE(ground.name(), plain.name());
}

void tst_SkinsHeader::opacityFollowsSetting_data()
{
    // The setting counts transparency, so the opacity is 1 - percent / 100: 30 gives 0.7.
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("opacity");
    QTest::newRow("opaque") << 0 << 1.0;
    QTest::newRow("30 %") << 30 << 0.7;
    QTest::newRow("80 %") << 80 << 0.2;
}

void tst_SkinsHeader::opacityFollowsSetting()
{
    QFETCH(int, percent);
    QFETCH(double, opacity);
    m_window->changeSkinOpacity(percent);
    QCOMPARE(GlobalVariables::systemSetting->opacity, percent);
    // The store holds the value as text, so 30 is compared as "30".
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("opacity")), QString::number(percent));
    // Applied at the next paint, which the change asks for.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_window->windowOpacity() - opacity) < 0.01, 30000);

    // A stored value is applied at the next start.
    m_window.reset();
    m_window = WindowTest::makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_window->windowOpacity() - opacity) < 0.01, 30000);
}

void tst_SkinsHeader::skinChooserReachesWindow()
{
    m_window->clickShink();
    header()->menuButton()->show();
    // The header's chooser: its choices reach the window through the left
    // column.
    QMenu *menu = header()->createMenu();
    QAction *skin = nullptr;
    // Found by its text and not by its place, so that entries added to the menu do not disturb
    // this test.
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("皮肤"))
            skin = action;
    QVERIFY(skin);
    skin->trigger();
    ChangeSkin_Dialog *chooser = header()->skinDialog();
    QVERIFY(chooser);
    QVERIFY(!chooser->ignoreSelection);
    // The chooser's signals are emitted directly, in place of clicks on its pictures. The results
    // are compared at once, without waiting, so the whole way to the window has to run within the
    // emit.
    emit chooser->skinClicked(QStringLiteral(":/skin/skin_2"));
    QCOMPARE(m_window->backgroundPicture(), QStringLiteral(":/skin/skin_2_big"));
    emit chooser->skinColorClicked(QStringLiteral(":/skin/color7"));
    QCOMPARE(m_window->backgroundPicture(), QStringLiteral(":/skin/color7_big"));
    emit chooser->skinOpacity(25);
    QCOMPARE(GlobalVariables::systemSetting->opacity, 25);
    chooser->close();
    // The tests dispose of menus they get from createMenu() themselves, here by hand and elsewhere
    // through a unique_ptr.
    delete menu;
}

void tst_SkinsHeader::headerTitleAndButtons()
{
    QCOMPARE(header()->title(), QStringLiteral("logo_title\u0092"));   // no translator in this test
    QCOMPARE(header()->titleLabel()->text(), header()->title() + QStringLiteral(" 6.0.0 "));
    QCOMPARE(header()->height(), 30);
    const QList<PushButton *> buttons{header()->shrinkBackButton(), header()->menuButton(),
                                      header()->minimiseButton(), header()->closeButton()};
    // isHidden() asks about the button itself, whereas isVisible() is true only when its parents
    // and the window are showing as well. The first is used for buttons put away, the second for
    // those that can really be seen.
    for (PushButton *button : buttons)
        QVERIFY(button->isHidden());
    m_window->clickShink();
    for (PushButton *button : buttons)
        QVERIFY(button->isVisible());
    // Shown again in the shrunk mode after being hidden away.
    m_window->hide();
    // Called on a hidden window, clickClose() brings it back, still shrunk, and the buttons have
    // to come back with it.
    m_window->clickClose();
    for (PushButton *button : buttons)
        QVERIFY(button->isVisible());
    // Back to the expanded mode, where the header goes without these buttons.
    QTest::mouseClick(header()->shrinkBackButton(), Qt::LeftButton);
    for (PushButton *button : buttons)
        QVERIFY(button->isHidden());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
}

void tst_SkinsHeader::headerMenu()
{
    GlobalVariables::systemSetting->days = 12;
    // Modes count from 1 and menu entries from 0, so mode 2 has to mark the entry at 1.
    GlobalVariables::systemSetting->playmode = 2;
    std::unique_ptr<QMenu> menu(header()->createMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, QStringList({"已使用Sonvi12天", "-", "显示今日推荐", "-", "添加歌曲", "播放模式", "均衡器", "皮肤",
                                 "迷你模式", "-", "关于", "设置", "-", "退出"}));

    // Separators count as entries: in the list above, place 5 is "播放模式", after three texts and two
    // separators.
    QMenu *order = menu->actions().at(5)->menu();
    QVERIFY(order);
    QCOMPARE(order->actions().size(), 3);
    QVERIFY(!order->actions().at(0)->isChecked());
    QVERIFY(order->actions().at(1)->isChecked());
    // Choosing a mode stores it; the next menu marks it.
    order->actions().at(2)->trigger();
    QCOMPARE(GlobalVariables::systemSetting->playmode, 3);
    std::unique_ptr<QMenu> next(header()->createMenu());
    QVERIFY(next->actions().at(5)->menu()->actions().at(2)->isChecked());
    QVERIFY(!next->actions().at(5)->menu()->actions().at(1)->isChecked());
}

// Each press of the menu button builds the menu anew; an answered menu
// goes, so a long session does not collect them.
void tst_SkinsHeader::headerMenusDoNotPileUp()
{
    // The header may already own menus, so the count is compared with this one and not with zero.
    const int before = header()->findChildren<QMenu *>().size();
    for (int k = 0; k < 3; ++k) {
        bool opened = false;
        // Registered before the click, as an open menu can hold the click until something closes
        // it. The flag is captured by reference, and the wait below keeps the round from ending
        // before it is set.
        WindowTest::whenModal([&](QWidget *popup) {
            opened = true;
            popup->close();
        });
        QTest::mouseClick(header()->menuButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(opened, 30000);
    }
    // Objects given to deleteLater() go only once their event is delivered, which cannot be
    // counted on inside a test function. Sending these events now removes the closed menus before
    // they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(header()->findChildren<QMenu *>().size(), before);
}

void tst_SkinsHeader::headerCloseFollowsSetting()
{
    m_window->clickShink();
    // With this off, leaving the program only hides the window; it stays shrunk and can be brought
    // back.
    GlobalVariables::systemSetting->close_exit = false;
    std::unique_ptr<QMenu> menu(header()->createMenu());
    menu->actions().last()->trigger();   // "退出"
    QVERIFY(m_window->isHidden());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 2);

    m_window->clickClose();
    QVERIFY(m_window->isVisible());
    // The header's close button has to do the same as the menu's last entry.
    QTest::mouseClick(header()->closeButton(), Qt::LeftButton);
    QVERIFY(m_window->isHidden());
}

void tst_SkinsHeader::headerMiniHidesButtons()
{
    m_window->clickShink();
    std::unique_ptr<QMenu> menu(header()->createMenu());
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("迷你模式"))
            action->trigger();
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 3);
    // Checked before the pointer is used to emit the signal below.
    QVERIFY(m_window->miniWidget());
    QVERIFY(header()->closeButton()->isHidden());
    // Back from the mini window: expanded, the buttons stay hidden.
    emit m_window->miniWidget()->closeMini();
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
    QVERIFY(header()->closeButton()->isHidden());
}

void tst_SkinsHeader::headerRightClickOpensAccountMenu()
{
    QWidget *bar = m_window->rightWidget()->topWidget();
    QPoint where;
    bool opened = false;
    // No menu is expected here, so this watch would stay active. Its handle is kept in order to
    // end it before the second one is set.
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&](QWidget *popup) {
        opened = true;
        where = popup->pos();
        popup->close();
    });
    // A menu would run inside the click.
    QTest::mouseClick(header(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    WindowTest::endWatch(watch);
    QVERIFY(!opened);

    WindowTest::whenModal([&](QWidget *popup) {
        opened = true;
        where = popup->pos();
        popup->close();
    });
    // Only a press, as the menu opens on it without waiting for the release. The flag can be
    // checked at once because the menu has opened and been closed within this call.
    QTest::mousePress(header(), Qt::RightButton, Qt::NoModifier, QPoint(40, 10));
    QVERIFY(opened);
    // The account bar's menu at the header's point, in the bar's terms:
    // (40 - 352, 10) from the bar.
    const QPoint expected = bar->mapToGlobal(QPoint(40 - 352, 10));
    // The horizontal and vertical differences are added up: 3 and 1 pass, 3 and 2 do not.
    QVERIFY2((where - expected).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 / %3,%4").arg(where.x()).arg(where.y()).arg(expected.x()).arg(expected.y())));
}

// The definitions below may follow main(), since the class is declared in full above. The moc
// include at the end supplies what finds the tests by name.
QTEST_MAIN(tst_SkinsHeader)
void tst_SkinsHeader::spectrumGroundFollowsSkin_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("name");
    QTest::newRow("picture skin") << "changeSkin" << ":/skin/skin_6";
    QTest::newRow("colour skin") << "changeColorSkin" << ":/skin/color4";
}

// The spectrum keeps a copy of what lies beneath its bars and paints it
// itself: across skins it is exactly what the window paints there.
void tst_SkinsHeader::spectrumGroundFollowsSkin()
{
    QFETCH(QString, slot);
    QFETCH(QString, name);
    auto *spectrum = m_window->leftWidget()->topWidget()->findChild<MainVisual *>();
    QVERIFY(spectrum && spectrum->isVisible());
    // Both pictures are grabbed from the window, so the spectrum's place is needed in window
    // coordinates.
    const QRect band(spectrum->mapTo(m_window.get(), QPoint(0, 0)), spectrum->size());
    // The place of the spectrum as the window paints it without the bars,
    // and as it shows it: once the sound stops, the spectrum shows no bars.
    const auto bare = [this, spectrum, band] {
        // Hidden only for the length of the grab and shown again, so the state is the same
        // whichever side of the final comparison is worked out first.
        spectrum->hide();
        const QImage image = m_window->grab(band).toImage();
        spectrum->show();
        return image;
    };
    const QString noise = m_env->path() + QStringLiteral("/noise.wav");
    // Thirty seconds, so that the sound is still playing when the skin changes.
    QVERIFY(ToneFiles::writePinkNoise(noise, 30.0));
    SoundCore *core = SoundCore::instance();

    QVERIFY(core->play(noise, false, -1));
    // Waits until a copy of the old skin has been taken. Without one, the test could not tell a
    // renewed copy from a first one.
    QTRY_VERIFY_WITH_TIMEOUT(spectrum->isRefreshing() && spectrum->hasGround(), 30000);
    const QColor frameBefore = frameColour();
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), slot.toLatin1().constData(), Q_ARG(QString, name)));
    // The frame shows that the window has taken the new skin. This needs skins whose edge colour
    // differs from the starting one.
    QTRY_VERIFY_WITH_TIMEOUT(frameColour() != frameBefore, 30000);
    // Taken again at a frame after the new skin.
    QTRY_VERIFY_WITH_TIMEOUT(spectrum->hasGround(), 30000);
    core->stop();
    // While it runs it still draws bars, and the comparison below, exact to the pixel, would fail
    // on them.
    QTRY_VERIFY_WITH_TIMEOUT(!spectrum->isRunning(), 10000);
    QCOMPARE(m_window->grab(band).toImage(), bare());
}

#include "tst_skinsheader.moc"
