// The equaliser, the skin chooser, the options (every page), the sleep
// timer, the about box, the message box, the name prompt, the track info
// and the mix-segment list with the keyboard alone: Tab and Shift+Tab reach
// every control a mouse can use (the title bar's close picture stays out:
// Escape closes), and Space on a focused picture button does what a click
// does.
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

#include "../support/dialogtestsupport.h"
#include "tabchain.h"
#include "dialogs/aboutus_dialog.h"
#include "dialogs/addfolderdialog.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/chunshao_dialog.h"
#include "dialogs/eq_dialog.h"
#include "dialogs/musicinfo2_dialog.h"
#include "dialogs/settingdialog.h"
#include "dialogs/timecountdown_dialog.h"
#include "playback/entity_music.h"
#include "service/entity_chunshao.h"
#include "soundcore.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"

using namespace DialogTest;

namespace {

using ControlOf = std::function<QWidget *(QWidget *)>;

// The cast is unchecked, so it holds only for a dialog that makeDialog built for "equaliser"; the
// data rows pair the kind and the getter by hand.
EQ_Dialog *eq(QWidget *w) { return static_cast<EQ_Dialog *>(w); }
ChangeSkin_Dialog *skins(QWidget *w) { return static_cast<ChangeSkin_Dialog *>(w); }

// Builds the dialog a data row names and hands it to the caller, who owns it. A name that matches
// none of the tests falls through to the about box: the "about" row relies on that, and a misspelt
// kind would open the about box too.
std::unique_ptr<QWidget> makeDialog(const QString &kind)
{
    if (kind == QLatin1String("equaliser"))
        return std::make_unique<EQ_Dialog>();
    if (kind == QLatin1String("skins"))
        return std::make_unique<ChangeSkin_Dialog>();
    if (kind == QLatin1String("options"))
        return std::make_unique<SettingDialog>();
    if (kind == QLatin1String("sleep timer"))
        return std::make_unique<timeCountDown_dialog>();
    if (kind == QLatin1String("message box")) {
        auto box = std::make_unique<MsgBox>();
        box->setInfo(QStringLiteral("移除账号"), QStringLiteral("你真的要移除该账号吗?"), QPixmap(), false);
        return box;
    }
    if (kind == QLatin1String("name prompt"))
        return std::make_unique<AddfolderDialog>();
    if (kind == QLatin1String("track info")) {
        // The record dies when this branch returns, before the dialog is shown. That works because
        // the dialog copies what it shows and keeps no pointer to the record.
        Entity_Music music;
        music.name = QStringLiteral("夜色");
        music.upload_url = QStringLiteral("/music/320k/夜色.mp3");
        music.filesize = QStringLiteral("12.5MB");
        music.playtime = QStringLiteral("65:03");
        music.format = QStringLiteral("320k");
        return std::make_unique<Musicinfo2_Dialog>(&music, nullptr);
    }
    if (kind == QLatin1String("mix segments")) {
        auto list = std::make_unique<ChunShao_Dialog>();
        // The list reads the rows while it lives: they stay until the next fill.
        static QList<Entity_ChunShao *> segments;
        // The rows of the previous fill are freed here, so the dialog that read them must be gone
        // by now. Each test builds one dialog and destroys it at its end, before the next call.
        qDeleteAll(segments);
        segments.clear();
        for (int i = 0; i < 3; ++i) {
            auto *segment = new Entity_ChunShao;
            // Start second and shown time agree: i = 2 gives "600" and "10:00", with the minutes
            // padded to two digits, as in "05:00" for i = 1.
            segment->CQsecond = QString::number(i * 300);
            segment->showTime = QStringLiteral("%1:00").arg(i * 5, 2, 10, QLatin1Char('0'));
            segment->QSmusicName = QStringLiteral("Part %1").arg(i + 1);
            // Just the middle row is marked as current, so the list has a row before it and one
            // after it.
            segment->current = i == 1 ? 1 : 0;
            segments << segment;
        }
        list->loadData(&segments);
        return list;
    }
    return std::make_unique<Aboutus_Dialog>();
}

// Tells the chain check which widgets may stay unreached. A widget that is not a PushButton makes
// the cast null and is never excused; a picture button is excused by the end of its picture's
// name.
bool keptOut(QWidget *w)
{
    auto *picture = qobject_cast<PushButton *>(w);
    return picture && picture->picName().endsWith(QLatin1String("/close"));
}

} // namespace

// Lets a QVariant carry the getter, which addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ControlOf)

class tst_DialogKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tabReachesControl_data();
    void tabReachesControl();
    void nothingElseIsLeftOut_data();
    void nothingElseIsLeftOut();
    void spaceOperatesPictureButton_data();
    void spaceOperatesPictureButton();
    void equaliserChainFollowsTheLayout();
    void spaceTurnsTheEqualiserOnAndOff();
    void spaceChoosesTheSkinTab();

private:
    // Made in initTestCase and kept for the whole run, as the store is shared by the tests.
    std::unique_ptr<WebTest::Environment> m_env;
    // Owned by this object as a QObject child; the equaliser test reads its settings to see that a
    // key press got past the dialog.
    SoundCore *m_core = nullptr;
};

void tst_DialogKeyboard::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    m_core = new SoundCore(this);
}

// Runs before each data row. The preset name is cleared in memory and in the stored row alike, as
// a dialog opened by the next row could otherwise meet a name left by an earlier one.
void tst_DialogKeyboard::init()
{
    hideToast();
    setting()->eq_name.clear();
    store()->updateSetting_Field(QStringLiteral("eq_name"), QString());
}

// Each row holds a getter and not a widget, because no dialog exists yet while the rows are
// collected; the getter is run later on the dialog the test has opened.
void tst_DialogKeyboard::tabReachesControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ControlOf>("control");

    QTest::newRow("equaliser: switch")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->switchButton(); });
    QTest::newRow("equaliser: presets")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->presetView(); });
    QTest::newRow("equaliser: preamp")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->preampSlider(); });
    // Bands count from 0, so 9 is the last of the ten.
    QTest::newRow("equaliser: last band")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->bandSlider(9); });
    QTest::newRow("equaliser: save")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->saveButton(); });
    QTest::newRow("equaliser: delete")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->deleteButton(); });
    QTest::newRow("equaliser: reset")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->resetButton(); });
    QTest::newRow("skins: pictures tab")
        << "skins" << ControlOf([](QWidget *d) -> QWidget * { return skins(d)->pictureButton(); });
    QTest::newRow("skins: colours tab")
        << "skins" << ControlOf([](QWidget *d) -> QWidget * { return skins(d)->colourButton(); });
    QTest::newRow("skins: opacity")
        << "skins" << ControlOf([](QWidget *d) -> QWidget * { return skins(d)->opacitySlider(); });
}

// The getter runs after the dialog is open, and the unique_ptr destroys the dialog when the row
// ends, on a failed check as well.
void tst_DialogKeyboard::tabReachesControl()
{
    QFETCH(QString, kind);
    QFETCH(ControlOf, control);
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    TabChain::checkReached(control(dialog.get()));
}

void tst_DialogKeyboard::nothingElseIsLeftOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("equaliser") << "equaliser";
    QTest::newRow("skins") << "skins";
    QTest::newRow("options") << "options";
    QTest::newRow("sleep timer") << "sleep timer";
    QTest::newRow("about") << "about";
    QTest::newRow("message box") << "message box";
    QTest::newRow("name prompt") << "name prompt";
    QTest::newRow("track info") << "track info";
    QTest::newRow("mix segments") << "mix segments";
}

// Looks from the other side than tabReachesControl: it walks the chain first, then asks which
// widgets of the dialog are not in it. A control added to a dialog later is thus checked without a
// row of its own.
void tst_DialogKeyboard::nothingElseIsLeftOut()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    // Every page of a tabbed dialog, each shown in turn.
    auto *tabs = dialog->findChild<QTabWidget *>();
    // A dialog without a tab widget counts as one page, so the loop body runs once and skips the
    // tab steps.
    const int pages = tabs ? tabs->count() : 1;
    for (int page = 0; page < pages; ++page) {
        if (tabs) {
            tabs->setCurrentIndex(page);
            // Starts each page's walk from the same place. Without it the focus would be wherever
            // the walk over the page before had left it.
            tabs->tabBar()->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tabs->tabBar()));
        }
        const QList<QWidget *> chain = TabChain::walk(Qt::Key_Tab);
        const QList<QWidget *> missed = TabChain::unreached(dialog.get(), chain, keptOut);
        // The message counts pages from 0, so "page 1" is the second tab.
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(page) + TabChain::describe(missed)));
    }
}

void tst_DialogKeyboard::spaceOperatesPictureButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ControlOf>("control");

    QTest::newRow("equaliser: switch")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->switchButton(); });
    QTest::newRow("equaliser: delete")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->deleteButton(); });
    QTest::newRow("equaliser: reset")
        << "equaliser" << ControlOf([](QWidget *d) -> QWidget * { return eq(d)->resetButton(); });
    QTest::newRow("skins: colours tab")
        << "skins" << ControlOf([](QWidget *d) -> QWidget * { return skins(d)->colourButton(); });
}

void tst_DialogKeyboard::spaceOperatesPictureButton()
{
    QFETCH(QString, kind);
    QFETCH(ControlOf, control);
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    // The rows must name PushButton controls: the cast gives null for another type of widget.
    TabChain::checkSpaceClicks(qobject_cast<PushButton *>(control(dialog.get())));
}

void tst_DialogKeyboard::equaliserChainFollowsTheLayout()
{
    // The presets have the first focus, as the dialog opens (a Space then
    // does not turn the sound on or off); Tab runs down the sliders to the
    // three buttons and on to the switch, Shift+Tab from the presets goes
    // straight to the switch.
    EQ_Dialog dialog;
    QVERIFY(TabChain::openWithFocus(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.presetView()));
    // The expected order has 18 widgets: presets, preamp, ten bands, balance, surround, three
    // buttons and the switch.
    QList<QWidget *> expected{dialog.presetView(), dialog.preampSlider()};
    for (int band = 0; band < 10; ++band)
        expected << dialog.bandSlider(band);
    expected << dialog.balanceSlider() << dialog.surroundSlider() << dialog.saveButton() << dialog.deleteButton()
             << dialog.resetButton() << dialog.switchButton();
    // The lists are compared whole and in order, so a swapped, missing or extra stop fails, which
    // a plain reachability check would not notice for the order.
    QCOMPARE(TabChain::walk(Qt::Key_Tab), expected);
    // The walk comes round to where it began. The Shift+Tab below depends on that, as it is sent
    // to the presets.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.presetView()));
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(dialog.presetView(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.switchButton()));
}

void tst_DialogKeyboard::spaceTurnsTheEqualiserOnAndOff()
{
    EQ_Dialog dialog;
    QVERIFY(TabChain::openWithFocus(&dialog));
    // The switch toggles, so the checks below mean something only when it starts off.
    QVERIFY(!dialog.isSwitchedOn());
    QVERIFY(TabChain::moveTo(dialog.switchButton()));
    QTest::keyClick(dialog.switchButton(), Qt::Key_Space);
    QTRY_VERIFY(dialog.isSwitchedOn());
    // The button's state and the sound core's are checked apart: a switch that merely changed its
    // picture would pass the line above and fail here.
    QTRY_VERIFY(m_core->eqSettings().isEnabled());
    QTest::keyClick(dialog.switchButton(), Qt::Key_Space);
    QTRY_VERIFY(!dialog.isSwitchedOn());
    QTRY_VERIFY(!m_core->eqSettings().isEnabled());
    // The switch keeps the focus, so the member can go on with the keys.
    QCOMPARE(QApplication::focusWidget(), dialog.switchButton());
}

void tst_DialogKeyboard::spaceChoosesTheSkinTab()
{
    ChangeSkin_Dialog dialog;
    QVERIFY(TabChain::openWithFocus(&dialog));
    // The pictures come first, so the page change seen after the Space on the colours tab is a
    // real one.
    QCOMPARE(dialog.pages()->currentWidget(), dialog.pictureList());
    QVERIFY(TabChain::moveTo(dialog.colourButton()));
    QTest::keyClick(dialog.colourButton(), Qt::Key_Space);
    QTRY_COMPARE(dialog.pages()->currentWidget(), dialog.colourList());
    QVERIFY(dialog.colourButton()->isSelected());
    // Goes back with Shift+Tab, so the way between the two tabs is used in both directions.
    QVERIFY(TabChain::moveTo(dialog.pictureButton(), Qt::Key_Backtab));
    QTest::keyClick(dialog.pictureButton(), Qt::Key_Space);
    QTRY_COMPARE(dialog.pages()->currentWidget(), dialog.pictureList());
    QVERIFY(dialog.pictureButton()->isSelected());
}

// The class is declared in a source file, so the moc output has to be included below it; without
// that the functions Q_OBJECT declares would not be defined.
QTEST_MAIN(tst_DialogKeyboard)
#include "tst_dialogkeyboard.moc"
