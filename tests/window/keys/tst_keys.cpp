#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "../windowtestsupport.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "qmmp.h"
#include "soundcore.h"
#include "widgets/pushbutton.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"
#include "window/mainlefttopwidget.h"
#include "window/miniwidget.h"

// The keyboard on the main window, as a member types on real tones in a
// fake sink: Space plays and pauses unless a text field has the focus, the
// shortcut table's keys reach their commands (and the member's own keys
// from the settings replace them), and a click on a picture button leaves
// no focus behind for Space to press it again.
class tst_Keys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void spaceTogglesPlayPause();
    void spaceAfterAButtonClickStaysPlayPause();
    void spaceTypesInATextField();
    void spaceOnAFocusedButton_data();
    void spaceOnAFocusedButton();
    void spaceAfterTheFocusedButtonHides_data();
    void spaceAfterTheFocusedButtonHides();
    void tableKeys_data();
    void tableKeys();
    void membersOwnKeys();
    void keysInTheMiniWindow();

private:
    PlaybackController *controller() const { return m_window->leftWidget()->playbackController(); }
    PlayListModel *playing() const { return PlayListManager::instance()->currentPlayList(); }
    static SoundCore *engine() { return SoundCore::instance(); }
    // Starts row of the shown list and waits for its sound.
    bool startRow(int row);
    // Makes window the active one, as a click on it would.
    static bool activate(QWidget *window);
    // A key as the window system delivers it to the focused widget.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
    QStringList m_files;
};

void tst_Keys::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    m_files = WindowTest::seedTracks(m_env->path() + QStringLiteral("/tones"),
                                     {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}, 1, 20.0);
    QCOMPARE(m_files.size(), 3);
}

void tst_Keys::init()
{
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
    QVERIFY(activate(m_window.get()));
}

void tst_Keys::cleanup()
{
    if (engine())
        engine()->stop();
    m_window.reset();
    WindowTest::hideToast();
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.remove(QStringLiteral("SkinnedShortcuts"));
}

bool tst_Keys::startRow(int row)
{
    if (!controller()->playShownRow(row))
        return false;
    return QTest::qWaitFor([] { return engine()->state() == Qmmp::Playing; }, 20000);
}

bool tst_Keys::activate(QWidget *window)
{
    // Asked of the window itself: QWidget::activateWindow() does nothing
    // for a window Qt counts as active through its transient parent (the
    // mini window while the hidden main window keeps the focus).
    window->windowHandle()->requestActivate();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 20000);
}

void tst_Keys::press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void tst_Keys::spaceTogglesPlayPause()
{
    QVERIFY(startRow(0));
    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Paused);
    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    QCOMPARE(engine()->url(), m_files.at(0));
}

void tst_Keys::spaceAfterAButtonClickStaysPlayPause()
{
    QVERIFY(startRow(0));
    auto *next = m_window->leftWidget()->topWidget()->findChild<PushButton *>(QStringLiteral("bntNext"));
    QVERIFY(next);
    QTest::mouseClick(next, Qt::LeftButton);
    QTRY_COMPARE(engine()->url(), m_files.at(1));
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);

    // The click left no keyboard focus on any picture button.
    QVERIFY(!next->hasFocus());
    const QList<PushButton *> buttons = m_window->findChildren<PushButton *>();
    QVERIFY(!buttons.isEmpty());
    for (PushButton *button : buttons)
        QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(button->objectName()));

    // So Space pauses the track rather than moving on once more.
    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Paused);
    QCOMPARE(engine()->url(), m_files.at(1));
    QCOMPARE(playing()->currentIndex(), 1);
}

void tst_Keys::spaceTypesInATextField()
{
    QVERIFY(startRow(0));
    auto *field = new QLineEdit(m_window->rightWidget());
    field->show();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    press(Qt::Key_Space);
    press(Qt::Key_B);
    QCOMPARE(field->text(), QStringLiteral(" b"));
    QCOMPARE(engine()->state(), Qmmp::Playing);
    QCOMPARE(playing()->currentIndex(), 0);

    // Out of the field, Space is play/pause again.
    field->clearFocus();
    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Paused);
    QCOMPARE(field->text(), QStringLiteral(" b"));
}

// Space presses a button the member reached with Tab or Shift+Tab, as on
// any desktop, and leaves the music alone; on a button that a click left
// focused it stays play/pause.
void tst_Keys::spaceOnAFocusedButton_data()
{
    QTest::addColumn<int>("reason");   // -1: focused by a click
    QTest::addColumn<bool>("pressed");

    QTest::newRow("reached with Tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("reached with Shift+Tab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("left focused by a click") << -1 << false;
    QTest::newRow("focused by the program") << int(Qt::OtherFocusReason) << false;
}

void tst_Keys::spaceOnAFocusedButton()
{
    QFETCH(int, reason);
    QFETCH(bool, pressed);

    QVERIFY(startRow(0));
    auto *button = new QPushButton(QStringLiteral("按钮"), m_window->rightWidget());
    button->show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    if (reason < 0) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        clicks.clear();
    } else {
        button->setFocus(Qt::FocusReason(reason));
    }
    QTRY_VERIFY(button->hasFocus());

    press(Qt::Key_Space);
    if (pressed) {
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(engine()->state(), Qmmp::Playing);
    } else {
        QTRY_COMPARE(engine()->state(), Qmmp::Paused);
        QCOMPARE(clicks.size(), 0);
    }
}

// A focused button that hides (the empty list's "add a folder" button, once
// the folder's tracks are in) passes the focus on as Tab would, though the
// member pressed no key: the button it lands on must not take Space from
// play/pause.
void tst_Keys::spaceAfterTheFocusedButtonHides_data()
{
    QTest::addColumn<bool>("parentHides");
    QTest::newRow("the button hides") << false;
    QTest::newRow("the panel around it hides") << true;
}

void tst_Keys::spaceAfterTheFocusedButtonHides()
{
    QFETCH(bool, parentHides);

    QVERIFY(startRow(0));
    auto *panel = new QWidget(m_window->rightWidget());
    auto *add = new QPushButton(QStringLiteral("添加文件夹"), panel);
    auto *next = new QPushButton(QStringLiteral("我的收藏"), m_window->rightWidget());
    panel->show();
    next->show();
    QSignalSpy clicks(next, &QPushButton::clicked);
    QTest::mouseClick(add, Qt::LeftButton);
    add->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(add->hasFocus());

    if (parentHides)
        panel->hide();
    else
        add->hide();
    QTRY_VERIFY(next->hasFocus());

    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Paused);
    QCOMPARE(clicks.size(), 0);

    // A real Tab afterwards still makes Space press the button reached.
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab);
    QTRY_VERIFY(next->hasFocus());
    press(Qt::Key_Space);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(engine()->state(), Qmmp::Paused);
}

void tst_Keys::tableKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("next (B)") << int(Qt::Key_B) << 0 << "row 2";
    QTest::newRow("previous (Z)") << int(Qt::Key_Z) << 0 << "row 0";
    QTest::newRow("stop (V)") << int(Qt::Key_V) << 0 << "stopped";
    QTest::newRow("pause (C), twice") << int(Qt::Key_C) << 0 << "paused";
    QTest::newRow("play (X) while playing") << int(Qt::Key_X) << 0 << "playing";
    QTest::newRow("shuffle (S)") << int(Qt::Key_S) << 0 << "mode 2";
    QTest::newRow("repeat one (Ctrl+R)") << int(Qt::Key_R) << int(Qt::ControlModifier) << "mode 3";
}

void tst_Keys::tableKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);
    QVERIFY(startRow(1));
    const auto modifierFlags = Qt::KeyboardModifiers(modifiers);
    press(key, modifierFlags);

    if (outcome.startsWith(QLatin1String("row "))) {
        const int row = outcome.midRef(4).toInt();
        QTRY_COMPARE(playing()->currentIndex(), row);
        QTRY_COMPARE(engine()->url(), m_files.at(row));
        QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    } else if (outcome == QLatin1String("stopped")) {
        QTRY_COMPARE(engine()->state(), Qmmp::Stopped);
    } else if (outcome == QLatin1String("paused")) {
        QTRY_COMPARE(engine()->state(), Qmmp::Paused);
        // Pause pauses; it does not resume.
        press(key, modifierFlags);
        QCOMPARE(engine()->state(), Qmmp::Paused);
        // Play resumes.
        press(Qt::Key_X);
        QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    } else if (outcome == QLatin1String("playing")) {
        // Play never pauses.
        QCOMPARE(engine()->state(), Qmmp::Playing);
        QCOMPARE(playing()->currentIndex(), 1);
    } else {
        const int mode = outcome.midRef(5).toInt();
        QCOMPARE(GlobalVariables::systemSetting->playmode, mode);
        QCOMPARE(controller()->playMode(), mode);
        // The player bar shows the new order.
        auto *order = m_window->leftWidget()->topWidget()->findChild<PushButton *>(QStringLiteral("bntPlaySequence"));
        QCOMPARE(order->picName(), mode == 2 ? QStringLiteral(":/sysButton/player_circle3")
                                             : QStringLiteral(":/sysButton/player_circle2"));
        // The same key again goes back to the plain order.
        press(key, modifierFlags);
        QCOMPARE(controller()->playMode(), 1);
        QCOMPARE(order->picName(), QStringLiteral(":/sysButton/player_circle"));
    }
}

void tst_Keys::membersOwnKeys()
{
    m_window.reset();
    {
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SkinnedShortcuts/next"), QStringLiteral("N"));
        settings.setValue(QStringLiteral("SkinnedShortcuts/play_pause"), QStringLiteral("Ctrl+Space"));
    }
    m_window = WindowTest::makeWindow();
    QVERIFY(activate(m_window.get()));
    QVERIFY(startRow(0));

    press(Qt::Key_B);
    press(Qt::Key_Space);
    QCOMPARE(engine()->state(), Qmmp::Playing);
    QCOMPARE(playing()->currentIndex(), 0);

    press(Qt::Key_N);
    QTRY_COMPARE(playing()->currentIndex(), 1);
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    press(Qt::Key_Space, Qt::ControlModifier);
    QTRY_COMPARE(engine()->state(), Qmmp::Paused);
}

void tst_Keys::keysInTheMiniWindow()
{
    QVERIFY(startRow(0));
    m_window->clickMini();
    MiniWidget *mini = m_window->miniWidget();
    QVERIFY(mini && mini->isVisible());
    QVERIFY(activate(mini));
    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Paused);
    press(Qt::Key_Space);
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    press(Qt::Key_B);
    QTRY_COMPARE(playing()->currentIndex(), 1);
}

QTEST_MAIN(tst_Keys)
#include "tst_keys.moc"
