/*
 * Checks that ShownView writes the current page and folder into GlobalVariables and emits
 * changed() once per real change, and not at all when nothing changes. Each test starts from the
 * state set in init(), and a spy counts the signals of the shared instance.
 */
#include <QSignalSpy>
#include <QtTest>

#include "utility/globalvariables.h"
#include "utility/shownview.h"

class tst_ShownView : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Written straight into the globals, past the singleton, which lives on between rows. The
        // rows that expect no signal hold only if ShownView compares with these globals and not
        // with a copy of its own.
        GlobalVariables::g_CurrentPage = GlobalVariables::Page_Radio;
        GlobalVariables::g_CurrentFolderID = 3;
    }

    // "told" is the expected number of changed() signals; "page" and "folder" are the full state
    // afterwards, including the half a step must leave alone.
    void writesAndTells_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("told");
        QTest::newRow("another page") << "page" << int(GlobalVariables::Page_Download)
                                      << int(GlobalVariables::Page_Download) << 3 << 1;
        QTest::newRow("the same page") << "page" << int(GlobalVariables::Page_Radio)
                                       << int(GlobalVariables::Page_Radio) << 3 << 0;
        QTest::newRow("another list") << "list" << -2 << int(GlobalVariables::Page_Radio) << -2 << 1;
        QTest::newRow("the same list") << "list" << 3 << int(GlobalVariables::Page_Radio) << 3 << 0;
        // Page and folder both change here, yet listeners hear of it once, so they never see the
        // new page with the old folder.
        QTest::newRow("music page and list at once")
            << "music" << 7 << int(GlobalVariables::Page_Music) << 7 << 1;
        QTest::newRow("music page, list kept") << "music" << 3 << int(GlobalVariables::Page_Music) << 3 << 1;
    }
    void writesAndTells()
    {
        QFETCH(QString, step);
        QFETCH(int, value);
        QFETCH(int, page);
        QFETCH(int, folder);
        QFETCH(int, told);
        ShownView *shown = ShownView::instance();
        // Attached before the step, so it counts only what that step emits.
        QSignalSpy spy(shown, &ShownView::changed);
        if (step == QLatin1String("page"))
            shown->showPage(value);
        else if (step == QLatin1String("list"))
            shown->showList(value);
        else
            shown->showMusicList(value);
        QCOMPARE(spy.count(), told);
        // The values stay where the readers look.
        QCOMPARE(GlobalVariables::g_CurrentPage, page);
        QCOMPARE(GlobalVariables::g_CurrentFolderID, folder);
        QCOMPARE(shown->page(), page);
        QCOMPARE(shown->folderId(), folder);
    }

    void theMusicPageAgainSaysNothing()
    {
        ShownView *shown = ShownView::instance();
        // Leaves Page_Radio and does emit, so it runs before the spy exists. The three calls after
        // it repeat the state and must stay silent.
        shown->showMusicList(5);
        QSignalSpy spy(shown, &ShownView::changed);
        shown->showMusicList(5);
        shown->showPage(GlobalVariables::Page_Music);
        shown->showList(5);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ShownView)
#include "tst_shownview.moc"
