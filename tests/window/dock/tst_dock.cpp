#include <QWidget>
#include <QtTest>

#include "../../connectionguard.h"
#include "window/dock.h"

// Window docking on plain top-level windows: snapping to the screen's
// available area and to visible windows, the docked test, and docked
// windows following the main one with offsets measured when the drag
// starts.
class tst_Dock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void init();
    void cleanup();

    void snapsToScreenEdges_data();
    void snapsToScreenEdges();
    void snapsToVisibleWindowsOnly();
    void dockedNeedsTouchingEdge_data();
    void dockedNeedsTouchingEdge();
    void dockedWindowFollowsMain();
    void dockedWithoutOffsetStaysPut();
    void newerRegistrationComesFirst();
    void deletedWindowLeavesLists();

private:
    QWidget *window(const QRect &geometry, bool visible = true);

    Dock *m_dock = nullptr;
    QList<QWidget *> m_windows;
};

void tst_Dock::init()
{
    m_dock = new Dock;
    m_dock->setAvailableArea(QRect(0, 0, 1000, 800));
}

void tst_Dock::cleanup()
{
    qDeleteAll(m_windows);
    m_windows.clear();
    delete m_dock;
}

QWidget *tst_Dock::window(const QRect &geometry, bool visible)
{
    auto *w = new QWidget(nullptr, Qt::FramelessWindowHint);
    w->setGeometry(geometry);
    if (visible)
        w->show();
    m_windows << w;
    return w;
}

void tst_Dock::snapsToScreenEdges_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("12 px from the left snaps") << QPoint(12, 300) << QPoint(0, 300);
    QTest::newRow("13 px from the left does not") << QPoint(13, 300) << QPoint(13, 300);
    QTest::newRow("past the left edge snaps back") << QPoint(-10, 300) << QPoint(0, 300);
    QTest::newRow("near the top") << QPoint(300, 7) << QPoint(300, 0);
    QTest::newRow("near the right") << QPoint(1000 - 200 - 12, 300) << QPoint(800, 300);
    QTest::newRow("13 px from the right") << QPoint(1000 - 200 - 13, 300) << QPoint(787, 300);
    QTest::newRow("near the bottom right") << QPoint(795, 800 - 60 + 5) << QPoint(800, 740);
}

void tst_Dock::snapsToScreenEdges()
{
    QFETCH(QPoint, target);
    QFETCH(QPoint, expected);
    QWidget *mini = window(QRect(400, 300, 200, 60));
    m_dock->setMainWidget(mini);
    m_dock->calculateDistances();
    m_dock->move(mini, target);
    QCOMPARE(mini->pos(), expected);
}

void tst_Dock::snapsToVisibleWindowsOnly()
{
    QWidget *big = window(QRect(300, 200, 400, 300));
    QWidget *hidden = window(QRect(100, 600, 300, 100), false);
    QWidget *mini = window(QRect(50, 50, 200, 60));
    m_dock->setMainWidget(big);
    m_dock->setMainWidget(hidden);
    m_dock->setMainWidget(mini);
    m_dock->calculateDistances();

    // 10 px above the big window, its left edges 8 px apart: sits on it,
    // left edges aligned.
    m_dock->move(mini, QPoint(308, 200 - 60 - 10));
    QCOMPARE(mini->pos(), QPoint(300, 140));
    // Right of it, 11 px off: its right edge.
    m_dock->move(mini, QPoint(700 + 11, 250));
    QCOMPARE(mini->pos(), QPoint(700, 250));
    // The hidden window attracts nothing.
    m_dock->move(mini, QPoint(108, 600 - 60 - 5));
    QCOMPARE(mini->pos(), QPoint(108, 535));
}

void tst_Dock::dockedNeedsTouchingEdge_data()
{
    QTest::addColumn<QRect>("other");
    QTest::addColumn<bool>("docked");
    // The moving window is at (100, 100), 200 x 60.
    QTest::newRow("other below, touching") << QRect(150, 160, 300, 100) << true;
    QTest::newRow("other below, 1 px gap") << QRect(150, 161, 300, 100) << true;
    QTest::newRow("other below, 2 px gap") << QRect(150, 162, 300, 100) << false;
    QTest::newRow("other right, touching") << QRect(300, 80, 100, 100) << true;
    QTest::newRow("other right, only corners meet") << QRect(300, 160, 100, 100) << false;
    QTest::newRow("overlapping is not docked") << QRect(120, 120, 100, 100) << false;
    QTest::newRow("other above, touching") << QRect(100, 0, 200, 100) << true;
    QTest::newRow("other left, touching") << QRect(0, 100, 100, 60) << true;
}

void tst_Dock::dockedNeedsTouchingEdge()
{
    QFETCH(QRect, other);
    QFETCH(bool, docked);
    QWidget *moving = window(QRect(100, 100, 200, 60));
    QWidget *o = window(other);
    QCOMPARE(m_dock->isDocked(moving, o), docked);
}

void tst_Dock::dockedWindowFollowsMain()
{
    QWidget *big = window(QRect(300, 200, 400, 300));
    QWidget *mini = window(QRect(300, 140, 200, 60));   // sitting on the big window
    m_dock->setMainWidget(big);
    m_dock->setMainWidget(mini);
    m_dock->updateDock();
    QVERIFY(m_dock->isDockedAt(1));

    // The drag starts: offsets are measured, then the main one moves.
    m_dock->calculateDistances();
    QCOMPARE(m_dock->offsetAt(1), QPoint(0, 60));
    m_dock->move(mini, QPoint(250, 100));
    QCOMPARE(mini->pos(), QPoint(250, 100));
    QCOMPARE(big->pos(), QPoint(250, 160));

    // Dragged so that the docked window nears the screen's right edge: it
    // snaps there and the main one keeps its distance.
    m_dock->move(mini, QPoint(1000 - 400 - 8, 100));
    QCOMPARE(big->pos(), QPoint(600, 160));
    QCOMPARE(mini->pos(), QPoint(600, 100));
}

void tst_Dock::dockedWithoutOffsetStaysPut()
{
    QWidget *big = window(QRect(300, 200, 400, 300));
    QWidget *mini = window(QRect(300, 140, 200, 60));
    m_dock->setMainWidget(big);
    m_dock->setMainWidget(mini);
    m_dock->updateDock();
    QVERIFY(m_dock->isDockedAt(1));
    // No drag start measured the offsets: the window is treated as not
    // docked, so it neither moves nor is read past the offset list.
    m_dock->move(mini, QPoint(100, 50));
    QCOMPARE(big->pos(), QPoint(300, 200));
    QCOMPARE(mini->pos(), QPoint(100, 50));
}

void tst_Dock::newerRegistrationComesFirst()
{
    QWidget *mainWindow = window(QRect(0, 0, 500, 400));
    QWidget *first = window(QRect(600, 0, 200, 60));
    QWidget *second = window(QRect(600, 100, 200, 60));
    m_dock->setMainWidget(mainWindow);
    m_dock->setMainWidget(first);
    m_dock->setMainWidget(second);
    QCOMPARE(m_dock->windows(), QList<QWidget *>({second, first, mainWindow}));
    // The older mini window is now an ordinary window: dragging the newer
    // one near it snaps to it.
    m_dock->calculateDistances();
    m_dock->move(second, QPoint(605, 60 + 6));
    QCOMPARE(second->pos(), QPoint(600, 60));
}

void tst_Dock::deletedWindowLeavesLists()
{
    QWidget *mainWindow = window(QRect(0, 0, 500, 400));
    QWidget *mini = window(QRect(500, 0, 200, 60));
    m_dock->setMainWidget(mainWindow);
    m_dock->setMainWidget(mini);
    m_windows.removeAll(mainWindow);
    delete mainWindow;
    QCOMPARE(m_dock->windows(), QList<QWidget *>({mini}));
    m_dock->calculateDistances();
    m_dock->updateDock();
    m_dock->move(mini, QPoint(300, 300));
    QCOMPARE(mini->pos(), QPoint(300, 300));
}

QTEST_MAIN(tst_Dock)
#include "tst_dock.moc"
