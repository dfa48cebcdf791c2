/*
 * Checks how a widget deep in a parent chain finds and reaches the main window above it through
 * MainWindowLink, either by a direct call or by a signal connection. Each test builds a small
 * widget tree, sends requests from a widget low in it, and checks the returned flag or pointer.
 * Where delivery matters, the Window stub logs each request as text, so the tests compare both
 * order and arguments.
 */
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "../../connectionguard.h"
#include "widgets/mainwindowlink.h"

namespace {

// A main window that records the requests it overrides.
class Window : public QWidget, public MainWindowLink
{
public:
    using QWidget::QWidget;
    QStringList calls;
    void slot_logIned(QString name) override { calls << QStringLiteral("slot_logIned(%1)").arg(name); }
    void slot_HighSongTest() override { calls << QStringLiteral("slot_HighSongTest()"); }
};

// A main window that overrides no request.
class BareWindow : public QWidget, public MainWindowLink
{
};

} // namespace

class tst_MainWindowLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void findsTheNearestWindowAbove();
    void callsReachTheWindow();
    void withoutWindowNothingHappens();
    void connectionEndsWithTheWindow();
};

void tst_MainWindowLink::findsTheNearestWindowAbove()
{
    Window outer;
    // Two nested windows show that the nearest one wins: from bar the search passes column, which
    // is no MainWindowLink, and stops at inner before reaching outer.
    auto *inner = new Window(&outer);
    auto *column = new QWidget(inner);
    auto *bar = new QWidget(column);

    QCOMPARE(MainWindowLink::find(bar), static_cast<MainWindowLink *>(inner));
    QCOMPARE(MainWindowLink::findWidget(bar), static_cast<QWidget *>(inner));
    // A window looks above itself, never at itself.
    QCOMPARE(MainWindowLink::find(inner), static_cast<MainWindowLink *>(&outer));
    QCOMPARE(MainWindowLink::find(&outer), nullptr);
    QCOMPARE(MainWindowLink::find(nullptr), nullptr);
}

void tst_MainWindowLink::callsReachTheWindow()
{
    Window window;
    auto *bar = new QWidget(new QWidget(&window));
    QVERIFY(MainWindowLink::call(bar, &MainWindowLink::slot_logIned, QStringLiteral("amy")));
    QVERIFY(MainWindowLink::call(bar, &MainWindowLink::slot_HighSongTest));
    // A request the window does not override does nothing.
    BareWindow bare;
    // The result is still true because it reports that a window was found, not that the request
    // had an effect.
    QVERIFY(MainWindowLink::call(new QWidget(&bare), &MainWindowLink::slot_HighSongTest));

    auto *button = new QPushButton(bar);
    QVERIFY(MainWindowLink::connectTo(bar, button, &QPushButton::clicked, &MainWindowLink::slot_HighSongTest));
    auto *named = new QObject(bar);
    // Named before connecting, so "first" never reaches the log; only the later change to "bob"
    // does.
    named->setObjectName(QStringLiteral("first"));
    QVERIFY(MainWindowLink::connectTo(bar, named, &QObject::objectNameChanged, &MainWindowLink::slot_logIned));
    button->click();
    named->setObjectName(QStringLiteral("bob"));
    QCOMPARE(window.calls, QStringList({"slot_logIned(amy)", "slot_HighSongTest()", "slot_HighSongTest()", "slot_logIned(bob)"}));
}

void tst_MainWindowLink::withoutWindowNothingHappens()
{
    QWidget column;
    auto *bar = new QWidget(&column);
    auto *button = new QPushButton(bar);
    QVERIFY(!MainWindowLink::call(bar, &MainWindowLink::slot_HighSongTest));
    QVERIFY(!MainWindowLink::connectTo(bar, button, &QPushButton::clicked, &MainWindowLink::slot_HighSongTest));
    // With no connection made, this click has only to return without crashing.
    button->click();
}

void tst_MainWindowLink::connectionEndsWithTheWindow()
{
    // A dialog that outlives the window (made without a parent, closed
    // later) must not call into the destroyed window.
    auto window = std::make_unique<Window>();
    auto *bar = new QWidget(window.get());
    // Being on the stack and outside the window's tree, the button survives the reset below, while
    // bar is deleted with its parent.
    QPushButton dialog;
    QVERIFY(MainWindowLink::connectTo(bar, &dialog, &QPushButton::clicked, &MainWindowLink::slot_HighSongTest));
    dialog.click();
    QCOMPARE(window->calls, QStringList({"slot_HighSongTest()"}));
    // The log dies with the window, so the last click is checked only by the test surviving it.
    window.reset();
    dialog.click();
}

QTEST_MAIN(tst_MainWindowLink)
#include "tst_mainwindowlink.moc"
