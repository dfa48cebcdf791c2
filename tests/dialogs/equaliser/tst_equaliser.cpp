/*
 * Drives the equaliser dialog against a preset store and a sound engine, and compares what the
 * dialog shows with what the settings hold, in memory and in the database, and what the engine was
 * last given. init() brings each test to the same start: 17 built-in presets, no stored name and a
 * recognisable sound in the engine. The dialog takes up the stored name while opening, so tests
 * store it first. Two current rows must be kept apart: dialog.currentRow() is the preset in force,
 * presetView()->currentRow() is the view's own.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSqlQuery>
#include <QLabel>
#include <QToolTip>
#include <QtTest>

#include <memory>

#include "../../tooltipshown.h"
#include "../support/dialogtestsupport.h"
#include "readability.h"
#include "database/entity_eq.h"
#include "dialogs/addfolderdialog.h"
#include "dialogs/eq_dialog.h"
#include "eqsettings.h"
#include "soundcore.h"
#include "widgets/pushbutton.h"

using namespace DialogTest;

namespace {

// Expected gains of 流行 and 摇滚, indexed by band from 0: kPop[2] is 7, which the store keeps in eq3.
const QList<int> kPop{-2, 5, 7, 8, 5, -1, -3, -3, -2, -2};
const QList<int> kRock{8, 5, -6, -8, -4, 4, 9, 11, 11, 11};

// Reads bands 0 to 9 and drops fractions through int(), so that engine gains can be compared with
// the whole numbers in kPop and kRock.
QList<int> gains(const EqSettings &settings)
{
    QList<int> out;
    for (int band = 0; band < 10; ++band)
        out << int(settings.gain(band));
    return out;
}

QList<int> sliders(const EQ_Dialog &dialog)
{
    QList<int> out;
    for (int band = 0; band < 10; ++band)
        out << dialog.bandSlider(band)->value();
    return out;
}

// Gives the first row whose text equals the name, or -1 when there is none. It is the view's row,
// which changes as presets are added and deleted.
int rowOf(const EQ_Dialog &dialog, const QString &name)
{
    const QList<QListWidgetItem *> found = dialog.presetView()->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? -1 : dialog.presetView()->row(found.first());
}

// A sound the dialog never sends: whatever the engine holds afterwards
// came from the dialog.
EqSettings sentinel()
{
    // It is enabled on purpose: a dialog that opens switched off and still sends its state would
    // differ in this flag as well as in the gains.
    EqSettings settings(10);
    settings.setPreamp(-7);
    for (int band = 0; band < 10; ++band)
        settings.setGain(band, 1);
    settings.setEnabled(true);
    return settings;
}
} // namespace

// The equaliser against the real store and the real engine: what it shows
// and sends for the stored preset, the switch, choosing, saving, creating
// and deleting presets, and a store that refuses every write of eq_info.
class tst_Equaliser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheStoredPreset();
    void opensSwitchedOff();
    void focusOnOpeningKeepsTheStoredChoice_data();
    void focusOnOpeningKeepsTheStoredChoice();
    void switchOffAndOn();
    void switchStaysVisibleUnderThePointer();
    void presetClickedWhileOffTurnsItOn();
    void clickOnTheViewsCurrentRowChoosesIt_data();
    void clickOnTheViewsCurrentRowChoosesIt();
    void balanceAndSurroundNeverReachTheEngine();
    void saveAsksForANameOnABuiltIn();
    void saveUpdatesAnOwnPreset();
    void createRefusals_data();
    void createRefusals();
    void createWhileOffStillNamesThePreset();
    void deleteClickedAppliesThePresetAbove();
    void deleteMarkedOnlyLeavesNothingCurrent();
    void failingStoreChangesNothing_data();
    void failingStoreChangesNothing();
    void secondPromptClosesTheFirst();
    void scaleAndColumnKeepClearOfTheBands();
    void longNameReadsInItsTip();
    void nameReadsInItsTip_data();
    void nameReadsInItsTip();

private:
    // Stores the name both in the settings in memory and in the database, as a choice made in the
    // dialog would be.
    void setEqName(const QString &name);
    // Saves under a new name through the prompt the save button opens.
    bool saveAs(EQ_Dialog &dialog, const QString &name);
    QStringList presetNames() const;

    std::unique_ptr<WebTest::Environment> m_env;
    // Owned through Qt's parent link to this object, so it must not be deleted by hand.
    SoundCore *m_core = nullptr;
};

void tst_Equaliser::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    m_core = new SoundCore(this);
    // The tests read the engine through m_core, so it has to be the same object that
    // SoundCore::instance() hands out.
    QCOMPARE(SoundCore::instance(), m_core);
}

void tst_Equaliser::init()
{
    hideToast();
    // Only rows with is_system_eq 0 go, which leaves the 17 built-ins in rows 0 to 16. The first
    // preset a test saves is therefore expected in row 17 and the second in row 18.
    runSql(QStringLiteral("DELETE FROM eq_info WHERE is_system_eq = 0"));
    setEqName(QString());
    // Restored for each test, because dialogs of earlier tests have sent their own values to the
    // same engine.
    m_core->setEqSettings(sentinel());
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Music;
}

void tst_Equaliser::cleanup()
{
    // Runs after a failed test too. A check that returns between failWrites() and allowWrites()
    // would otherwise leave eq_info refusing the DELETE in the next init().
    allowWrites(QStringLiteral("eq_info"));
}

void tst_Equaliser::setEqName(const QString &name)
{
    setting()->eq_name = name;
    store()->updateSetting_Field(QStringLiteral("eq_name"), name);
}

bool tst_Equaliser::saveAs(EQ_Dialog &dialog, const QString &name)
{
    // Clicking save opens a modal prompt that blocks until it is closed, so the answer is given
    // from the second callback. The result says whether a prompt appeared, not whether a preset
    // was stored.
    return answerModal<AddfolderDialog>([&]() { QTest::mouseClick(dialog.saveButton(), Qt::LeftButton); },
                                        [&](AddfolderDialog *prompt) {
                                            prompt->nameEdit()->setText(name);
                                            QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
                                            // A prompt that stays open after OK would keep the
                                            // modal call from returning, so it is closed here.
                                            if (prompt->isVisible())
                                                prompt->close();
                                        });
}

QStringList tst_Equaliser::presetNames() const
{
    QStringList names;
    // Reads the store and not the view, so a test can tell a preset that was really saved from one
    // that is merely listed. The caller owns both the list and its entities: unique_ptr frees the
    // list, qDeleteAll() the entities.
    const std::unique_ptr<QList<Entity_EQ *>> list(store()->getEQList());
    for (const Entity_EQ *eq : qAsConst(*list))
        names << eq->name;
    qDeleteAll(*list);
    return names;
}

void tst_Equaliser::opensOnTheStoredPreset()
{
    setEqName(QStringLiteral("流行"));
    EQ_Dialog dialog;
    const int row = rowOf(dialog, QStringLiteral("流行"));
    QVERIFY(row >= 0);
    QCOMPARE(dialog.currentRow(), row);
    QVERIFY(dialog.isSwitchedOn());
    QCOMPARE(dialog.switchButton()->picName(), QStringLiteral(":/dialogui/eq_switch_open"));
    // The preset in force is the one whose icon name ends in _selected; row 0 is checked as a
    // preset that must keep its plain icon.
    QCOMPARE(EQ_Dialog::iconNameOf(dialog.presetView()->item(row)), QStringLiteral(":/dialogui/pop_selected"));
    QCOMPARE(EQ_Dialog::iconNameOf(dialog.presetView()->item(0)), QStringLiteral(":/dialogui/default"));
    QCOMPARE(sliders(dialog), kPop);
    QCOMPARE(dialog.preampSlider()->value(), 10);

    // Nothing has been clicked yet: constructing the dialog is enough to replace the sentinel in
    // the engine with the stored preset.
    const EqSettings sent = m_core->eqSettings();
    QCOMPARE(gains(sent), kPop);
    QCOMPARE(sent.preamp(), 10.0);
    QVERIFY(sent.isEnabled());
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QStringLiteral("流行"));
    QCOMPARE(dialog.presetView()->count(), 17);
}

void tst_Equaliser::opensSwitchedOff()
{
    EQ_Dialog dialog;
    QVERIFY(!dialog.isSwitchedOn());
    QCOMPARE(dialog.switchButton()->property("open_close").toString(), QStringLiteral("close"));
    // With no stored name there is no preset in force, shown as row -1 and sliders at 0.
    QCOMPARE(dialog.currentRow(), -1);
    QCOMPARE(sliders(dialog), (QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(dialog.preampSlider()->value(), 0);
    for (int row = 0; row < dialog.presetView()->count(); ++row)
        QVERIFY(!EQ_Dialog::iconNameOf(dialog.presetView()->item(row)).endsWith(QLatin1String("_selected")));
    // The sliders stand at 0 but the engine still holds gains of 1 and preamp -7, so opening while
    // switched off sends nothing.
    QCOMPARE(m_core->eqSettings(), sentinel());

    // With no preset in force, delete is refused with the same message as for a built-in.
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(toastText(), QStringLiteral("系统均衡器设置不能删除."));
    QCOMPARE(presetNames().size(), 17);

    // Save has no own preset to update here, so it asks for a name; closing the prompt without an
    // answer must store nothing.
    bool prompted = answerModal<AddfolderDialog>([&]() { QTest::mouseClick(dialog.saveButton(), Qt::LeftButton); },
                                                 [](AddfolderDialog *prompt) { prompt->close(); });
    QVERIFY(prompted);
    QCOMPARE(presetNames().size(), 17);
}

// Shown and given the keyboard focus, as the window's opening does, the
// preset view must not make its first preset current: that would select
// "默认", store it and switch the equaliser on behind the member's back.
void tst_Equaliser::focusOnOpeningKeepsTheStoredChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("a preset") << QStringLiteral("流行");
    QTest::newRow("switched off") << QString();
}

void tst_Equaliser::focusOnOpeningKeepsTheStoredChoice()
{
    QFETCH(QString, stored);
    setEqName(stored);
    EQ_Dialog dialog;
    // Taken after construction, since opening on 流行 already changes the engine. Only what showing
    // and focusing the dialog do is measured against it.
    const EqSettings opened = m_core->eqSettings();
    const int row = dialog.currentRow();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A widget gets keyboard focus only in the active window, so the dialog is activated first;
    // the change may arrive later, hence the retrying check.
    QApplication::setActiveWindow(&dialog);
    dialog.presetView()->setFocus(Qt::ActiveWindowFocusReason);
    QTRY_VERIFY(dialog.presetView()->hasFocus());

    QCOMPARE(dialog.currentRow(), row);
    QCOMPARE(dialog.isSwitchedOn(), !stored.isEmpty());
    QCOMPARE(setting()->eq_name, stored);
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), stored);
    QCOMPARE(m_core->eqSettings(), opened);
    for (int i = 0; i < dialog.presetView()->count(); ++i) {
        const bool marked = EQ_Dialog::iconNameOf(dialog.presetView()->item(i)).endsWith(QLatin1String("_selected"));
        // When the dialog opened switched off, row is -1 and equals no index, so the same
        // comparison demands that no item is marked.
        QCOMPARE(marked, i == row);
    }
}

void tst_Equaliser::switchOffAndOn()
{
    setEqName(QStringLiteral("流行"));
    EQ_Dialog dialog;
    QTest::mouseClick(dialog.switchButton(), Qt::LeftButton);
    QVERIFY(!dialog.isSwitchedOn());
    // Being off is stored as an empty name, in memory and in the database; the engine keeps the
    // gains and only loses its enabled flag.
    QCOMPARE(setting()->eq_name, QString());
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QString());
    QVERIFY(!m_core->eqSettings().isEnabled());
    QCOMPARE(gains(m_core->eqSettings()), kPop);

    // A slider moved while off sends its value, still off.
    dialog.bandSlider(0)->setValue(3);
    QVERIFY(!m_core->eqSettings().isEnabled());
    QCOMPARE(m_core->eqSettings().gain(0), 3.0);

    // The stored name is empty by now, so the dialog itself has to remember which preset to name
    // again when it is switched on.
    QTest::mouseClick(dialog.switchButton(), Qt::LeftButton);
    QVERIFY(dialog.isSwitchedOn());
    QCOMPARE(setting()->eq_name, QStringLiteral("流行"));
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QStringLiteral("流行"));
    QVERIFY(m_core->eqSettings().isEnabled());
}

// The switch keeps its picture while the pointer is over it or presses it,
// switched on or off: a picture family without those states would leave a
// hole where the member is about to click.
void tst_Equaliser::switchStaysVisibleUnderThePointer()
{
    EQ_Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    PushButton *button = dialog.switchButton();
    // What the button paints in its present state; nothing when that
    // picture is missing.
    auto drawn = [button]() { return !QPixmap(button->currentPictureName()).isNull(); };
    // The dialog opens switched off, and the click inside each pass flips the switch, so the
    // second pass starts with it on.
    for (const bool on : {false, true}) {
        QCOMPARE(dialog.isSwitchedOn(), on);
        QVERIFY2(drawn(), on ? "on" : "off");
        // Hovering is simulated by sending the enter event straight to the button, which makes the
        // test independent of where the real pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        QVERIFY2(drawn(), on ? "on, hovered" : "off, hovered");
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY2(drawn(), on ? "on, pressed" : "off, pressed");
        QTest::mouseRelease(button, Qt::LeftButton);
        // The release has completed the click, so the switch is now in the opposite state and the
        // messages name that one.
        QVERIFY2(drawn(), on ? "off, hovered after the click" : "on, hovered after the click");
        // Ends the hover, so that the next pass begins with the button's plain picture.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }
}

void tst_Equaliser::presetClickedWhileOffTurnsItOn()
{
    EQ_Dialog dialog;
    const int row = rowOf(dialog, QStringLiteral("摇滚"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and not
    // to the view. The dialog is shown first so that the items have been laid out.
    const QRect rect = dialog.presetView()->visualItemRect(dialog.presetView()->item(row));
    QTest::mouseClick(dialog.presetView()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(dialog.currentRow(), row);
    QVERIFY(dialog.isSwitchedOn());
    QCOMPARE(setting()->eq_name, QStringLiteral("摇滚"));
    QCOMPARE(gains(m_core->eqSettings()), kRock);
    QVERIFY(m_core->eqSettings().isEnabled());
}

// The member clicks "摇滚", does something that leaves "摇滚" the view's
// current row without it being the preset in force, and clicks "摇滚" again.
void tst_Equaliser::clickOnTheViewsCurrentRowChoosesIt_data()
{
    QTest::addColumn<QString>("between");
    QTest::newRow("switched off") << QStringLiteral("off");
    QTest::newRow("own preset created") << QStringLiteral("create");
    QTest::newRow("created, switched off") << QStringLiteral("create off");
}

void tst_Equaliser::clickOnTheViewsCurrentRowChoosesIt()
{
    QFETCH(QString, between);
    EQ_Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int row = rowOf(dialog, QStringLiteral("摇滚"));
    // The rectangle is worked out again for each click, because creating a preset in between may
    // change the layout.
    const auto clickRock = [&]() {
        const QRect rect = dialog.presetView()->visualItemRect(dialog.presetView()->item(row));
        QTest::mouseClick(dialog.presetView()->viewport(), Qt::LeftButton, {}, rect.center());
    };
    clickRock();
    QCOMPARE(dialog.currentRow(), row);

    if (between.contains(QLatin1String("create"))) {
        // 摇滚 has 8 in this band. Saving the new preset with -15 makes the later comparison with
        // kRock prove that the sliders were loaded again.
        dialog.bandSlider(0)->setValue(-15);
        QVERIFY(saveAs(dialog, QStringLiteral("我的")));
        QCOMPARE(dialog.currentRow(), 17);
    }
    if (between.contains(QLatin1String("off")))
        QTest::mouseClick(dialog.switchButton(), Qt::LeftButton);
    // This is the situation under test: the view is still on 摇滚. Clicking a row that is already
    // current emits no currentRowChanged, so the dialog has to react to the click itself.
    QCOMPARE(dialog.presetView()->currentRow(), row);

    clickRock();
    QCOMPARE(dialog.currentRow(), row);
    QCOMPARE(dialog.presetView()->selectedItems(), QList<QListWidgetItem *>{dialog.presetView()->item(row)});
    QVERIFY(dialog.isSwitchedOn());
    QCOMPARE(sliders(dialog), kRock);
    QCOMPARE(setting()->eq_name, QStringLiteral("摇滚"));
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QStringLiteral("摇滚"));
    QCOMPARE(gains(m_core->eqSettings()), kRock);
    QVERIFY(m_core->eqSettings().isEnabled());
}

void tst_Equaliser::balanceAndSurroundNeverReachTheEngine()
{
    setEqName(QStringLiteral("流行"));
    EQ_Dialog dialog;
    QCOMPARE(dialog.balanceSlider()->minimum(), 0);
    QCOMPARE(dialog.balanceSlider()->maximum(), 99);
    QCOMPARE(dialog.surroundSlider()->maximum(), 99);
    // Put back after construction, because opening on 流行 has overwritten the sentinel. From here
    // on, a change in the engine can only come from the two sliders.
    m_core->setEqSettings(sentinel());
    dialog.balanceSlider()->setValue(60);
    dialog.surroundSlider()->setValue(70);
    QCOMPARE(m_core->eqSettings(), sentinel());
}

void tst_Equaliser::saveAsksForANameOnABuiltIn()
{
    setEqName(QStringLiteral("流行"));
    EQ_Dialog dialog;
    dialog.bandSlider(2)->setValue(-9);
    QVERIFY(saveAs(dialog, QStringLiteral("我的流行")));

    // The built-in must come through unchanged: its third band is still 7, while the slider's -9
    // went into the new preset. Entities from getOneEQ() belong to the caller.
    const std::unique_ptr<Entity_EQ> pop(store()->getOneEQ(QStringLiteral("流行")));
    QCOMPARE(pop->eq3, 7);
    const std::unique_ptr<Entity_EQ> mine(store()->getOneEQ(QStringLiteral("我的流行")));
    QVERIFY(mine);
    QCOMPARE(mine->eq3, -9);
    // The dialog opened with the preamp slider at 10, and saving carries that value into volumn.
    QCOMPARE(mine->volumn, 10);
    QCOMPARE(mine->icon, QStringLiteral("default"));
    QCOMPARE(mine->is_system_eq, 0);
    QCOMPARE(dialog.currentRow(), 17);
    QCOMPARE(dialog.presetView()->count(), 18);
    // A saved preset gets the icon default, so in force it shows default_selected, and 流行 goes
    // back to its plain picture.
    QCOMPARE(EQ_Dialog::iconNameOf(dialog.presetView()->item(17)), QStringLiteral(":/dialogui/default_selected"));
    QCOMPARE(EQ_Dialog::iconNameOf(dialog.presetView()->item(rowOf(dialog, QStringLiteral("流行")))),
             QStringLiteral(":/dialogui/pop"));
    // Only the new preset is marked in the view.
    QCOMPARE(dialog.presetView()->selectedItems(), QList<QListWidgetItem *>{dialog.presetView()->item(17)});
    QCOMPARE(setting()->eq_name, QStringLiteral("我的流行"));
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QStringLiteral("我的流行"));
}

void tst_Equaliser::saveUpdatesAnOwnPreset()
{
    EQ_Dialog dialog;
    QVERIFY(saveAs(dialog, QStringLiteral("夜")));
    dialog.bandSlider(9)->setValue(12);
    dialog.balanceSlider()->setValue(40);
    // The toast of the first save is cleared, so the text read below can only come from the second
    // one.
    hideToast();
    bool prompted = answerModal<AddfolderDialog>([&]() { QTest::mouseClick(dialog.saveButton(), Qt::LeftButton); },
                                                 [](AddfolderDialog *prompt) { prompt->close(); });
    // A preset of the member's own is updated in place; the prompt is for the case where no such
    // preset is in force.
    QVERIFY(!prompted);
    QCOMPARE(toastText(), QStringLiteral("数据已保存."));
    const std::unique_ptr<Entity_EQ> saved(store()->getOneEQ(QStringLiteral("夜")));
    QCOMPARE(saved->eq10, 12);
    // The balance slider's value is kept in bass, although moving that slider never reaches the
    // engine.
    QCOMPARE(saved->bass, 40);

    // Reset brings back what was saved last.
    dialog.bandSlider(9)->setValue(-4);
    // The slider stands at -4 without having been saved, so 12 can only come from the last save,
    // and reset also sends it to the engine.
    QTest::mouseClick(dialog.resetButton(), Qt::LeftButton);
    QCOMPARE(dialog.bandSlider(9)->value(), 12);
    QCOMPARE(m_core->eqSettings().gain(9), 12.0);
}

void tst_Equaliser::createRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toast");
    QTest::newRow("built-in name") << QStringLiteral("摇滚") << QStringLiteral("输入均衡器名称已经存在，请输入其他名称.");
    QTest::newRow("empty") << QString() << QStringLiteral("请输入定义均衡器的名称.");
}

void tst_Equaliser::createRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, toast);
    EQ_Dialog dialog;
    // The prompt lets every non-empty name through; the dialog checks its own.
    dialog.addFolder(QString(), name, QStringLiteral("add"));
    QCOMPARE(toastText(), toast);
    // A refusal must leave no trace: no row in the store, no item in the view and still no preset
    // in force.
    QCOMPARE(presetNames().size(), 17);
    QCOMPARE(dialog.presetView()->count(), 17);
    QCOMPARE(dialog.currentRow(), -1);
}

void tst_Equaliser::createWhileOffStillNamesThePreset()
{
    {
        EQ_Dialog dialog;
        QVERIFY(saveAs(dialog, QStringLiteral("关着")));
        QVERIFY(!dialog.isSwitchedOn());
        // Creating a preset while switched off stores its name but sends nothing, so dialog and
        // settings differ until the next opening.
        QCOMPARE(m_core->eqSettings(), sentinel());
        QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QStringLiteral("关着"));
    }
    // A non-empty stored name means switched on, so the second dialog opens on the preset the
    // first one created. The braces destroy the first before that.
    EQ_Dialog reopened;
    QVERIFY(reopened.isSwitchedOn());
    QCOMPARE(reopened.currentRow(), 17);
}

void tst_Equaliser::deleteClickedAppliesThePresetAbove()
{
    EQ_Dialog dialog;
    QVERIFY(saveAs(dialog, QStringLiteral("一")));
    // From a built-in again, so that save asks for a name.
    dialog.presetView()->setCurrentRow(0);
    // Tells the two presets apart: 一 was saved with every band at 0, 二 gets -15 in the first.
    dialog.bandSlider(0)->setValue(-15);
    QVERIFY(saveAs(dialog, QStringLiteral("二")));
    // Click "一", then "二" (the view's current row), then delete.
    dialog.presetView()->setCurrentRow(17);
    dialog.presetView()->setCurrentRow(18);
    QCOMPARE(dialog.currentRow(), 18);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);

    QCOMPARE(presetNames().size(), 18);
    QVERIFY(!presetNames().contains(QStringLiteral("二")));
    // 17 built-ins and two own presets, less the deleted one, make 18; 一 stays in row 17.
    QCOMPARE(dialog.presetView()->count(), 18);
    QCOMPARE(dialog.currentRow(), 17);
    QCOMPARE(setting()->eq_name, QStringLiteral("一"));
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QStringLiteral("一"));
    // 0 and not -15: the engine has received the preset above and does not keep the deleted one.
    QCOMPARE(m_core->eqSettings().gain(0), 0.0);
    QVERIFY(m_core->eqSettings().isEnabled());
}

void tst_Equaliser::deleteMarkedOnlyLeavesNothingCurrent()
{
    {
        EQ_Dialog first;
        first.bandSlider(4)->setValue(6);
        QVERIFY(saveAs(first, QStringLiteral("标记")));
    }
    EQ_Dialog dialog;  // opens with "标记" marked, not the view's current row
    QCOMPARE(dialog.currentRow(), 17);
    QCOMPARE(dialog.presetView()->currentRow(), -1);
    // Opening has already sent the marked preset, so the sentinel is set again to show that
    // deleting sends nothing.
    m_core->setEqSettings(sentinel());
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);

    // No neighbour takes over here, unlike when the deleted row is also the view's current one.
    // The dialog ends as if switched off, with an empty stored name.
    QCOMPARE(dialog.currentRow(), -1);
    QCOMPARE(dialog.presetView()->count(), 17);
    QCOMPARE(setting()->eq_name, QString());
    QCOMPARE(settingColumn(QStringLiteral("eq_name")).toString(), QString());
    QCOMPARE(m_core->eqSettings(), sentinel());
    QCOMPARE(presetNames().size(), 17);
}

void tst_Equaliser::failingStoreChangesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("save own") << QStringLiteral("save");
    QTest::newRow("create") << QStringLiteral("create");
    QTest::newRow("delete") << QStringLiteral("delete");
}

void tst_Equaliser::failingStoreChangesNothing()
{
    QFETCH(QString, action);
    EQ_Dialog dialog;
    // The preset is stored while writes still work, with its second band at 0. The 9 set next
    // exists only on the slider.
    QVERIFY(saveAs(dialog, QStringLiteral("留着")));
    const QStringList before = presetNames();
    dialog.bandSlider(1)->setValue(9);
    QVERIFY(failWrites(QStringLiteral("eq_info")));
    hideToast();

    // All three actions target an own preset. Creating goes through addFolder(), because the save
    // button would update 留着 without asking for a name.
    if (action == QLatin1String("save"))
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    else if (action == QLatin1String("create"))
        dialog.addFolder(QString(), QStringLiteral("新的"), QStringLiteral("add"));
    else
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);

    QCOMPARE(toastText(), QStringLiteral("保存失败."));
    QCOMPARE(presetNames(), before);
    QCOMPARE(dialog.presetView()->count(), 18);
    QCOMPARE(dialog.currentRow(), 17);
    QCOMPARE(setting()->eq_name, QStringLiteral("留着"));
    // Writes are allowed again before the store is read back; cleanup() does the same when one of
    // the checks above has returned early.
    allowWrites(QStringLiteral("eq_info"));
    const std::unique_ptr<Entity_EQ> kept(store()->getOneEQ(QStringLiteral("留着")));
    QCOMPARE(kept->eq2, 0);
    // The dialog's own copy is unchanged too: reset shows the stored values.
    QTest::mouseClick(dialog.resetButton(), Qt::LeftButton);
    QCOMPARE(dialog.bandSlider(1)->value(), 0);
}

void tst_Equaliser::secondPromptClosesTheFirst()
{
    EQ_Dialog dialog;
    // A QPointer turns null if the dialog deletes the prompt, which is why it is tested before
    // isVisible() is called on it.
    QPointer<AddfolderDialog> first;
    int firstAnswers = 0;
    bool nested = false;
    const bool prompted = answerModal<AddfolderDialog>(
        [&]() { QTest::mouseClick(dialog.saveButton(), Qt::LeftButton); },
        [&](AddfolderDialog *prompt) {
            first = prompt;
            connect(prompt, &AddfolderDialog::bntOKclicked, this, [&]() { ++firstAnswers; });
            // The name is typed in but not confirmed. If closing the prompt counted as an answer,
            // 第一个 would appear in the store.
            prompt->nameEdit()->setText(QStringLiteral("第一个"));
            // A second save while the first prompt is open.
            nested = saveAs(dialog, QStringLiteral("第二个"));
        });
    QVERIFY(prompted);
    QVERIFY(nested);
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    // The first prompt has to be dismissed, not accepted: its OK signal must not have fired even
    // once.
    QCOMPARE(firstAnswers, 0);
    QVERIFY(presetNames().contains(QStringLiteral("第二个")));
    QVERIFY(!presetNames().contains(QStringLiteral("第一个")));
}

// Laid out at its fixed size, the dialog keeps the bands' gain scale beside
// the band panel, not under its last (16K) slider, and every control of the
// right column inside the dialog and clear of the scale.
void tst_Equaliser::scaleAndColumnKeepClearOfTheBands()
{
    EQ_Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The widgets may have different parents, so their own geometry cannot be compared. mapTo()
    // brings each top left corner into the dialog's coordinates.
    auto area = [&dialog](const QWidget *widget) { return QRect(widget->mapTo(&dialog, QPoint()), widget->size()); };
    const QRect scale = area(dialog.gainScale());
    QVERIFY(dialog.gainScale()->isVisible());
    // The label is exactly as large as its picture, so the scale is neither cut off nor surrounded
    // by empty space that would blur the overlap checks.
    QCOMPARE(scale.size(), dialog.gainScale()->pixmap(Qt::ReturnByValue).size());
    QVERIFY(!scale.intersects(area(dialog.preampSlider())));
    for (int band = 0; band < 10; ++band)
        QVERIFY2(!scale.intersects(area(dialog.bandSlider(band))), qPrintable(QString::number(band)));
    // QRect::right() is the last column inside: a slider at x 100 and 20 wide ends at 119, so the
    // scale may start at 120.
    QVERIFY(scale.left() > area(dialog.bandSlider(9)).right());
    const QList<QWidget *> column{dialog.balanceSlider(), dialog.surroundSlider(), dialog.saveButton(),
                                  dialog.deleteButton(), dialog.resetButton()};
    for (int i = 0; i < column.size(); ++i) {
        const QRect place = area(column.at(i));
        QVERIFY2(place.left() > scale.right(), qPrintable(QString::number(i)));
        QVERIFY(dialog.rect().contains(place));
        // Starting at i + 1 compares each pair once, ten pairs for the five controls, and no
        // control with itself.
        for (int j = i + 1; j < column.size(); ++j)
            QVERIFY(!place.intersects(area(column.at(j))));
    }
}

// A long preset name is cut short under its tile; its tip, shown over the
// dialog, is a solid box in which the whole name stands out.
void tst_Equaliser::longNameReadsInItsTip()
{
    const QString name = QStringLiteral("我的超级无敌长长长长长长长长的均衡器预设名字一二三四五六七八九十");
    {
        EQ_Dialog first;
        QVERIFY(saveAs(first, name));
    }
    EQ_Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *view = dialog.presetView();
    QListWidgetItem *item = view->item(rowOf(dialog, name));
    QVERIFY(item);
    // The new preset is last in the list and may be out of view; scrolling brings its rectangle
    // into the viewport before the position is taken.
    view->scrollToItem(item);
    const QPoint at = view->visualItemRect(item).center();
    // Sending the help event directly saves waiting for the hover delay. It needs the point twice,
    // in viewport coordinates to find the item and in global ones to place the tip.
    QHelpEvent tip(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &tip);
    const auto shownTip = []() -> QWidget * {
        // Qt's tip widget has no public class, so it is found among the top-level widgets by its
        // class name.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                return widget;
        }
        return nullptr;
    };
    QTRY_VERIFY(shownTip());
    auto *label = qobject_cast<QLabel *>(shownTip());
    QVERIFY(label);
    QCOMPARE(label->text(), name);
    const QImage shot = label->grab().toImage();
    // The pixel at (2, 2) is taken as the tip's background; the contrast of the text is measured
    // against it.
    const QColor ground = shot.pixelColor(2, 2);
    QVERIFY2(ground.alpha() == 255, qPrintable(QString::number(ground.alpha())));
    QVERIFY(Readability::strongestContrast(shot, ground, shot.rect()) >= 4.5);
    // The tip is a window of its own and is shared by the application, so it is taken down
    // explicitly.
    QToolTip::hideText();
}

// A preset's name is the member's own: its tip shows it as typed.
void tst_Equaliser::nameReadsInItsTip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ampersand") << QStringLiteral("Rock & Roll");
    // Read as rich text this would show as R&B; the member typed the entity, so its characters
    // must all appear.
    QTest::newRow("an entity as typed") << QStringLiteral("R&amp;B");
    QTest::newRow("markup") << QStringLiteral("<i>Club</i>");
}

void tst_Equaliser::nameReadsInItsTip()
{
    QFETCH(QString, name);
    {
        EQ_Dialog first;
        QVERIFY(saveAs(first, name));
    }
    EQ_Dialog dialog;
    QListWidgetItem *item = dialog.presetView()->item(rowOf(dialog, name));
    QVERIFY(item);
    // Qt draws a tip as rich text when it looks like it, so the comparison is made with what
    // shownAsTip() returns and not with the raw toolTip() string.
    QCOMPARE(shownAsTip(item->toolTip()), name);
}

// QTEST_MAIN creates the QApplication that widgets need. The test class uses Q_OBJECT inside a
// .cpp, so moc's output is included after it.
QTEST_MAIN(tst_Equaliser)
#include "tst_equaliser.moc"
