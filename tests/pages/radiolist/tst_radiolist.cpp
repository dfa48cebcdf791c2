/*
 * Puts a RadioListWidget over a RadioModel of made-up stations, sends it mouse, wheel and drag
 * events at fixed pixels, and reads back selection, row order, emitted signals and the requests
 * recorded by a local service. One environment serves the whole run; show() builds the model and
 * view inside the tests that need them, and cleanup() drops them. Each _data() method fills a
 * table whose columns its test fetches by name. The pixel positions rest on rows 43 high, with 86
 * for an open row. Picture tests use RadioPictures directly or through repaints and judge it by
 * request counts and files.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "dropurls.h"
#include "pressrules.h"
#include "selectionmark.h"
#include "fakeradio.h"
#include "windowtestsupport.h"
#include "pages/radiolistwidget.h"
#include "player/radiomodel.h"
#include "pages/radiopictures.h"

// The painted radio list driven by mouse events at pixel positions, and the
// pictures it fetches.
class tst_RadioList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsAndPosition_data();
    void rowsAndPosition();
    void wheelNotch();
    void bandsAroundExpandedRow_data();
    void bandsAroundExpandedRow();
    void expandedRowButtons_data();
    void expandedRowButtons();
    void ordinaryRowButtons_data();
    void ordinaryRowButtons();
    void hoverFrames();
    void pressRules_data();
    void pressRules();
    void selectedRowsShow_data();
    void selectedRowsShow();
    void dragMovesBlock();
    void endMarkerIsInert();
    void filesAreRefused_data();
    void filesAreRefused();

    void missingPictureFetchedOnce();
    void badAnswersLeaveNoFile_data();
    void badAnswersLeaveNoFile();
    void clockSetBackEndsBackOff_data();
    void clockSetBackEndsBackOff();
    void unwritableFolderAsksNothing();
    void refusedNamesAskNothing_data();
    void refusedNamesAskNothing();

private:
    // A model of n stations and the end marker, shown by a view 300x430.
    void show(int n);
    // Needs the view that show() makes. The keys are the words used in the signal columns of the
    // two button tests, so a data row can name the spy it expects to fire.
    QMap<QString, QSignalSpy *> spies();
    // Counts requests of pictures below the image host.
    int pictureRequests(const QString &path) const;

    // Made once in initTestCase() and kept for the whole run. Routes set on its service therefore
    // outlast the test that set them; between rows init() clears the request log and the failures.
    std::unique_ptr<WindowTest::Environment> m_env;
    // Works on a plain pointer to the model, which is why cleanup() resets the view first and the
    // model after it.
    std::unique_ptr<RadioListWidget> m_view;
    std::unique_ptr<RadioModel> m_model;
    // Owns the spies that spies() has handed out in the current test; the maps it returns hold the
    // same pointers without owning them.
    QList<QSignalSpy *> m_spies;
};

// A failed check in initTestCase() makes Qt Test skip the test functions, so no test runs in an
// environment that is not valid.
void tst_RadioList::initTestCase()
{
    ModalGuard::install();
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
}

// Qt Test calls this before every data row, not just once for each function. The request counts
// below depend on it: the log starts at zero, and with both picture folders removed no picture is
// already on disk from an earlier row.
void tst_RadioList::init()
{
    m_env->service().clearRequests();
    m_env->service().clearFailures();
    QDir(GlobalVariables::folder_root_images_cache_zhuoZhe).removeRecursively();
    QDir(GlobalVariables::folder_root_images_cache_120).removeRecursively();
}

// Also runs after a failed row, so the next one never meets leftovers. The order goes from user to
// used: spies watch the view, and the view reads the model.
void tst_RadioList::cleanup()
{
    qDeleteAll(m_spies);
    m_spies.clear();
    m_view.reset();
    m_model.reset();
}

// Station i gets the id 100 + i, so show(8) lists 100 to 107 and a changed row order can be read
// from the ids. The marker becomes row n, which makes n + 1 rows in all. At a height of 430 the
// view has room for ten rows of 43.
void tst_RadioList::show(int n)
{
    m_model.reset(new RadioModel(QStringLiteral("value")));
    QList<RadioItem *> items;
    for (int i = 0; i < n; ++i) {
        auto *item = new RadioItem;
        item->setValue(RadioItem::RadioId, QString::number(100 + i));
        item->setValue(RadioItem::Title, QStringLiteral("台%1").arg(i));
        item->setValue(RadioItem::ImgUrl, QStringLiteral("radio/none%1.png").arg(i));
        item->setValue(RadioItem::LikeCount, QString::number(i));
        items << item;
    }
    items << RadioItem::endMarker();
    m_model->add(items);
    m_view.reset(new RadioListWidget);
    m_view->resize(300, 430);
    m_view->setModel(m_model.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Paints synchronously, so the view has been drawn with the model's rows before a test sends
    // its first event.
    m_view->repaint();
}

// Each call makes a fresh set of spies that start at zero. Tests call it after their preparing
// clicks, so that signals from the preparation do not count.
QMap<QString, QSignalSpy *> tst_RadioList::spies()
{
    RadioListWidget *v = m_view.get();
    QMap<QString, QSignalSpy *> map{
        {"play", new QSignalSpy(v, &RadioListWidget::signal_Play_Click)},
        {"next", new QSignalSpy(v, &RadioListWidget::signal_Next_Click)},
        {"dislike", new QSignalSpy(v, &RadioListWidget::signal_BreakHeart_Clicked)},
        {"share", new QSignalSpy(v, &RadioListWidget::signal_Share_Clicked)},
        {"collect", new QSignalSpy(v, &RadioListWidget::signal_Collect_Clicked)},
        {"download", new QSignalSpy(v, &RadioListWidget::signal_Download_Clicked)},
        {"author", new QSignalSpy(v, &RadioListWidget::signal_AuthorImage_Click)},
        {"heart", new QSignalSpy(v, &RadioListWidget::signal_Heart_Click)},
        {"delete", new QSignalSpy(v, &RadioListWidget::signal_Delete_Click)},
        {"picture", new QSignalSpy(v, &RadioListWidget::signal_RadioImage_Click)},
    };
    m_spies << map.values();
    return map;
}

int tst_RadioList::pictureRequests(const QString &path) const
{
    return m_env->service().requestsFor(path).count();
}

// With ten rows in view the highest first row is the row count less ten: 25 - 10 = 15. Eight rows
// all fit, so there the highest position is 0.
void tst_RadioList::rowsAndPosition_data()
{
    QTest::addColumn<int>("rows");      // rows of the model, end marker included
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("newFirst");
    QTest::addColumn<int>("max");
    QTest::newRow("25 rows from 20") << 25 << 20 << 15 << 15;
    QTest::newRow("8 rows") << 8 << 0 << 0 << 0;
}

void tst_RadioList::rowsAndPosition()
{
    QFETCH(int, rows);
    QFETCH(int, first);
    QFETCH(int, newFirst);
    QFETCH(int, max);
    // The column counts the marker but show() takes stations only, so 25 rows means 24 stations.
    show(rows - 1);
    QCOMPARE(m_view->rowCount(), 10);
    QSignalSpy position(m_view.get(), &RadioListWidget::positionChanged);
    if (first)
        m_view->scroll(first);
    // Scrolling to row 20 of 25 would show only rows 20 to 24. After updateList() the first row is
    // 15, and the last positionChanged signal carries that value followed by the maximum.
    m_view->updateList();
    QCOMPARE(m_view->firstRow(), newFirst);
    QCOMPARE(position.last().at(0).toInt(), newFirst);
    QCOMPARE(position.last().at(1).toInt(), max);
}

// An angle delta of 120 is one notch of an ordinary wheel. Up at the top must stay at row 0, and
// down moves three rows. The 25 rows allow positions up to 15, so the step of three is not cut
// short by the end of the list.
void tst_RadioList::wheelNotch()
{
    show(24);
    QWheelEvent up(QPointF(100, 100), m_view->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &up);
    QCOMPARE(m_view->firstRow(), 0);
    QWheelEvent down(QPointF(100, 100), m_view->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &down);
    QCOMPARE(m_view->firstRow(), 3);
}

// The values sit on both sides of each edge. With row 2 open, row 1 still owns y 86, row 2 owns 87
// to 172, which is 86 pixels, and row 3 owns 173 to 215, which is 43. An edge moved by one pixel
// fails a row here.
void tst_RadioList::bandsAroundExpandedRow_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("row");
    QTest::newRow("86: band 1") << 86 << 1;
    QTest::newRow("87: expanded") << 87 << 2;
    QTest::newRow("172: expanded") << 172 << 2;
    QTest::newRow("173: below") << 173 << 3;
    QTest::newRow("215: below") << 215 << 3;
}

void tst_RadioList::bandsAroundExpandedRow()
{
    QFETCH(int, y);
    QFETCH(int, row);
    show(12);
    // This overload takes a row number and opens that row without a mouse position. The repaint
    // has to follow, because isExpandedShown() and rowAt() are asked straight afterwards.
    m_view->mouseDoubleClickEvent(2);
    m_view->repaint();
    QVERIFY(m_view->isExpandedShown());
    QCOMPARE(m_view->rowAt(y), row);
    // x 280 lies beside every button.
    m_model->clearSelection();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, y));
    QCOMPARE(m_model->selectedIndexes(), QList<int>{row});
}

// The points lie within the open row 0. The last row has an empty signal name: it clicks beside
// the buttons and expects that no spy fires.
void tst_RadioList::expandedRowButtons_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("withRow");   // the argument is the row, else the track id
    QTest::newRow("play") << QPoint(200, 10) << "play" << false;
    QTest::newRow("next") << QPoint(230, 10) << "next" << false;
    QTest::newRow("dislike") << QPoint(100, 60) << "dislike" << true;
    QTest::newRow("share") << QPoint(115, 60) << "share" << false;
    QTest::newRow("collect") << QPoint(140, 60) << "collect" << false;
    QTest::newRow("download") << QPoint(170, 60) << "download" << false;
    QTest::newRow("author picture") << QPoint(40, 40) << "author" << false;
    QTest::newRow("nothing") << QPoint(280, 60) << "" << false;
}

void tst_RadioList::expandedRowButtons()
{
    QFETCH(QPoint, at);
    QFETCH(QString, signal);
    QFETCH(bool, withRow);
    show(5);
    // Double-clicking at y 20 opens row 0. The spies are made only after this, so whatever opening
    // the row emits is not counted as a button press.
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 20));
    QCOMPARE(m_model->currentIndex(), 0);
    m_view->repaint();
    const QMap<QString, QSignalSpy *> spy = spies();
    // With Shift or Ctrl held a click belongs to the selection, so the buttons must stay silent.
    // Row 0 is selected again after each click because such a click may have changed its
    // selection, and the plain click below should find it selected.
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier}) {
        QTest::mouseClick(m_view.get(), Qt::LeftButton, mod, at);
        m_model->setSelected(0, true);
    }
    for (QSignalSpy *s : spy)
        QCOMPARE(s->count(), 0);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
    // Adding up all the spies catches a click that fires the right signal and a second one as
    // well. For an empty signal name no key matches, and the sum must be 0.
    int fired = 0;
    for (auto it = spy.begin(); it != spy.end(); ++it) {
        if (it.key() == signal) {
            QCOMPARE(it.value()->count(), 1);
            QCOMPARE(it.value()->at(0).at(0).toInt(), withRow ? 0 : m_view->trackId());
        }
        fired += it.value()->count();
    }
    QCOMPARE(fired, signal.isEmpty() ? 0 : 1);
}

// These points lie in row 0 while no row is open. Each button is tried with the row unselected and
// selected, since an earlier selection must not swallow the click.
void tst_RadioList::ordinaryRowButtons_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("selectedBefore");
    QTest::newRow("heart") << QPoint(220, 10) << "heart" << false;
    QTest::newRow("delete") << QPoint(240, 10) << "delete" << false;
    QTest::newRow("picture") << QPoint(20, 20) << "picture" << false;
    QTest::newRow("heart, selected") << QPoint(220, 10) << "heart" << true;
    QTest::newRow("delete, selected") << QPoint(240, 10) << "delete" << true;
    QTest::newRow("picture, selected") << QPoint(20, 20) << "picture" << true;
}

void tst_RadioList::ordinaryRowButtons()
{
    QFETCH(QPoint, at);
    QFETCH(QString, signal);
    QFETCH(bool, selectedBefore);
    show(5);
    const QMap<QString, QSignalSpy *> spy = spies();
    // The selection is cleared before each click, so the Ctrl click does not start from what the
    // Shift click left behind.
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier}) {
        m_model->clearSelection();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, mod, at);
    }
    int fired = 0;
    for (QSignalSpy *s : spy)
        fired += s->count();
    QCOMPARE(fired, 0);

    m_model->clearSelection();
    if (selectedBefore)
        m_model->setSelected(0, true);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.value(signal)->count(), 1);
    // All three signals carry the row here, unlike the open row's buttons, most of which carry the
    // track id.
    QCOMPARE(spy.value(signal)->at(0).at(0).toInt(), 0);
    fired = 0;
    for (QSignalSpy *s : spy)
        fired += s->count();
    QCOMPARE(fired, 1);
}

// Row 1 starts at y 43, so 43 + 15 is a point 15 pixels into it. Each hover takes two moves to
// slightly different points, because the first one is spent on entering the row.
void tst_RadioList::hoverFrames()
{
    show(5);
    // Ordinary row 1: the first move selects and highlights, the second
    // shows the frame over the heart.
    QTest::mouseMove(m_view.get(), QPoint(220, 43 + 15));
    QVERIFY(m_model->isSelected(1));
    QVERIFY(m_model->isHighlighted(1));
    QVERIFY(!m_view->frameLabel()->isVisible());
    QTest::mouseMove(m_view.get(), QPoint(222, 43 + 16));
    QVERIFY(m_view->frameLabel()->isVisible());
    QCOMPARE(m_view->frameLabel()->pos(), QPoint(215, 43 + 11));

    // The expanded row: the frame over share.
    m_view->mouseDoubleClickEvent(0);
    m_view->repaint();
    m_model->setSelected(0, true);
    QTest::mouseMove(m_view.get(), QPoint(115, 60));
    QTest::mouseMove(m_view.get(), QPoint(116, 61));
    QVERIFY(m_view->frameLabel()->isVisible());
    QCOMPARE(m_view->frameLabel()->pos(), QPoint(109, 61));
}

// Clicks with and without Shift and Ctrl, away from the row buttons.
void tst_RadioList::pressRules_data()
{
    addPressRuleRows();
}

// The lambda turns a row into a point near the middle of its band: row 3 gives y 43 * 3 + 20 =
// 149. This holds only while no row is open, since an open row pushes the ones below it down.
void tst_RadioList::pressRules()
{
    QFETCH(QString, clicks);
    QFETCH(QList<int>, after);
    show(8);
    playClicks(m_view.get(), clicks, [](int row) { return QPoint(280, 43 * row + 20); });
    QCOMPARE(m_model->selectedIndexes(), after);
}

// The bands start at x 45 to leave out the pictures. With row 2 open, row 1 is checked at y 43 to
// 83, the open row at 86 to 167 and row 3 at 170 to 210.
void tst_RadioList::selectedRowsShow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QRect>("band"); // right of the pictures
    QTest::newRow("above the playing row") << 1 << QRect(45, 43, 250, 41);
    QTest::newRow("the playing row") << 2 << QRect(45, 86, 250, 82);
    QTest::newRow("below the playing row") << 3 << QRect(45, 170, 250, 41);
}

// The rows a drag moves are the selected ones; the list, lying see-through
// on any skin, shows which they are, the playing row's big band included.
void tst_RadioList::selectedRowsShow()
{
    QFETCH(int, row);
    QFETCH(QRect, band);
    show(6);
    m_view->mouseDoubleClickEvent(2);
    // Opening row 2 may have selected it. The view is painted without any selection first, and the
    // callback then selects the one row under test, so a difference within the band comes from
    // that row.
    m_model->clearSelection();
    m_view->repaint();
    QVERIFY(m_view->isExpandedShown());
    const QString missing = SelectionMark::shortOf(m_view.get(), band, [&] {
        m_model->setSelected(row, true);
        m_view->repaint();
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

// Stations 102, 103 and 104 end up one row lower and 105 moves above them, as the id list at the
// end spells out.
void tst_RadioList::dragMovesBlock()
{
    show(8);
    m_model->setSelected(2, true);
    m_model->setSelected(3, true);
    // A move with a button held has NoButton as its own button and LeftButton among the held ones.
    // The event is built by hand to state exactly that.
    auto dragTo = [this](int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(280, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view.get(), &move);
    };
    QTest::mouseMove(m_view.get(), QPoint(280, 3 * 43 + 20));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 3 * 43 + 20));
    dragTo(3 * 43 + 30);   // inside the pressed row: nothing moves
    dragTo(4 * 43 + 20);   // entering row 4 selects it (hover)
    dragTo(4 * 43 + 22);   // the block 2..4 moves down one row
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 4 * 43 + 22));
    QStringList ids;
    for (const RadioItem *item : m_model->items())
        ids << item->radioID();
    QCOMPARE(ids, (QStringList{"100", "101", "105", "102", "103", "104", "106", "107", "-1"}));
    // After the release only row 4 stays selected. It now holds station 103, the one that was
    // pressed in row 3.
    QCOMPARE(m_model->selectedIndexes(), QList<int>{4});
}

// The marker is a row of the model but no station, so hovering, clicking its button positions and
// opening it must change nothing.
void tst_RadioList::endMarkerIsInert()
{
    show(3);   // rows 0..2 and the marker at row 3
    const int y = 3 * 43 + 20;
    QTest::mouseMove(m_view.get(), QPoint(220, y));
    QTest::mouseMove(m_view.get(), QPoint(221, y));
    QVERIFY(!m_model->isSelected(3));
    QVERIFY(!m_model->isHighlighted(3));
    QVERIFY(!m_view->frameLabel()->isVisible());
    const QMap<QString, QSignalSpy *> spy = spies();
    for (const QPoint &at : {QPoint(220, y - 10), QPoint(240, y - 10), QPoint(20, y)})
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, y));
    // Opens row 3 by number, past any check the mouse path makes, so the refusal has to hold here
    // too.
    m_view->mouseDoubleClickEvent(3);
    int fired = 0;
    for (QSignalSpy *s : spy)
        fired += s->count();
    QCOMPARE(fired, 0);
    QVERIFY(!m_model->isSelected(3));
    QCOMPARE(m_model->currentIndex(), -1);

    // Dragging the last station down leaves the marker last.
    m_model->clearSelection();
    // Row 1 is pressed and pulled in a single move onto the marker's band at y 149. Whatever order
    // the stations take, row 3 must still be the marker.
    m_model->setSelected(1, true);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, 43 + 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(280, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &move);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(280, y));
    QVERIFY(m_model->item(3)->isEndMarker());
}

void tst_RadioList::filesAreRefused_data()
{
    addRefusedDropRows();
}

// Stations come from the service, never from files: a drag of files is
// refused, so that the file manager is not told they were taken.
void tst_RadioList::filesAreRefused()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, offered);
    show(3);
    dropUrls(m_view.get(), QPoint(20, 20), urls, Qt::DropActions(offered), Qt::NoModifier, Qt::IgnoreAction);
    // Three stations and the marker, as before the drop.
    QCOMPARE(m_model->count(), 4);
}

// The served picture is plain red, so one pixel shows whether it reached the screen. The station's
// address is set after show(), whose own first paint used another path.
void tst_RadioList::missingPictureFetchedOnce()
{
    const QString path = QStringLiteral("radio/red.png");
    m_env->service().setFile(FakeRadio::picturePath(path), FakeRadio::picture(QColor(200, 0, 0)), "image/png");
    show(1);
    m_model->item(0)->setValue(RadioItem::ImgUrl, path);
    m_view->updateList();
    QSignalSpy arrived(m_view->pictures(), &RadioPictures::pictureArrived);
    // Repaints run at once and do not wait for the answer, so many paints ask for the same picture
    // while its fetch is still under way. Together they may cause just one request.
    for (int i = 0; i < 50; ++i)
        m_view->repaint();
    QVERIFY(arrived.wait(30000));
    QCOMPARE(pictureRequests(FakeRadio::picturePath(path)), 1);
    QVERIFY(QFile::exists(RadioPictures::channelFile(path)));
    m_view->repaint();
    const QImage shot = m_view->grab().toImage();
    QCOMPARE(shot.pixelColor(5, 5).red(), 200);
    QCOMPARE(shot.pixelColor(5, 5).green(), 0);
}

void tst_RadioList::badAnswersLeaveNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("404") << "404";
    QTest::newRow("cut body") << "cut";
    QTest::newRow("html body") << "html";
}

void tst_RadioList::badAnswersLeaveNoFile()
{
    QFETCH(QString, kind);
    const QString path = QStringLiteral("radio/bad-%1.png").arg(kind);
    const QString served = FakeRadio::picturePath(path);
    FakeService &service = m_env->service();
    // The 404 row registers nothing, so its path has no route. The cut row serves a real picture
    // but truncates the answer. The html row answers with status 200 and text that is no picture,
    // so a good status alone must not get a file written.
    if (kind == QLatin1String("cut")) {
        service.setFile(served, FakeRadio::picture(Qt::green, 200), "image/png");
        service.setFailure(served, FakeService::Truncate, 60);
    } else if (kind == QLatin1String("html")) {
        service.setRoute(served, "<html><body>not found</body></html>", 200, "text/html");
    }
    // Used without a view, so that no paint adds requests of its own; each channelPicture() call
    // plays the part of one paint.
    RadioPictures pictures;
    pictures.setRetryDelay(400);
    const QString file = RadioPictures::channelFile(path);
    // The back-off runs from the failure, which comes after the request
    // and before the test sees it: the time since the request bounds it
    // from above, the time since the test saw it from below.
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    pictures.channelPicture(path, QStringLiteral(":/sysButton/dj"));
    QTRY_COMPARE_WITH_TIMEOUT(pictures.pendingCount(), 0, 30000);
    QElapsedTimer sinceFailure;
    sinceFailure.start();
    QCOMPARE(pictureRequests(served), 1);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).count(), 0);   // no temporary file either
    for (int i = 0; i < 20; ++i)
        pictures.channelPicture(path, QStringLiteral(":/sysButton/dj"));
    // Checked only while the wait of 400 ms is surely running. If less than 350 ms have passed
    // since the request, even less has passed since the failure. On a slow machine the check is
    // left out instead of failing by chance.
    if (sinceRequest.elapsed() < 350)
        QCOMPARE(pictureRequests(served), 1);
    // The back-off is time: past it, the next paint asks again.
    QTest::qWait(qMax<qint64>(0, 450 - sinceFailure.elapsed()));
    // Two calls but one more request: the second finds the fetch of the first still pending.
    pictures.channelPicture(path, QStringLiteral(":/sysButton/dj"));
    pictures.channelPicture(path, QStringLiteral(":/sysButton/dj"));
    QTRY_COMPARE_WITH_TIMEOUT(pictures.pendingCount(), 0, 30000);
    QCOMPARE(pictureRequests(served), 2);
    QVERIFY(!QFile::exists(file));
}

// The retry delay is two hours, 7200000 ms. A minute on is within it, three hours on is past it. A
// clock that now stands before the failure must not prolong the wait, so both backward steps
// expect a second request. A year is 31536000000 ms, more than 32 bits hold, hence the LL.
void tst_RadioList::clockSetBackEndsBackOff_data()
{
    QTest::addColumn<qint64>("step");   // ms the clock moves after the failure
    QTest::addColumn<int>("requests");  // asked for in all, after the next paint
    QTest::newRow("a minute on: still waiting") << qint64(60 * 1000) << 1;
    QTest::newRow("three hours on: asked again") << qint64(3 * 3600 * 1000) << 2;
    QTest::newRow("back an hour: asked again") << qint64(-3600 * 1000) << 2;
    QTest::newRow("back a year: asked again") << qint64(-365LL * 24 * 3600 * 1000) << 2;
}

void tst_RadioList::clockSetBackEndsBackOff()
{
    QFETCH(qint64, step);
    QFETCH(int, requests);
    // The fetch fails while the clock runs far ahead; the clock is then put
    // right (or runs on). Only a wait that has not yet run out holds back
    // the next request.
    const QString path = QStringLiteral("radio/clock.png");
    const QString served = FakeRadio::picturePath(path);
    m_env->service().setRoute(served, "missing", 404, "text/plain");
    RadioPictures pictures;
    pictures.setRetryDelay(2 * 3600 * 1000);
    qint64 clock = QDateTime(QDate(2031, 6, 1), QTime(12, 0)).toMSecsSinceEpoch();
    // The lambda keeps a reference, so adding the step to the variable below moves the time that
    // RadioPictures sees.
    pictures.setClock([&clock] { return clock; });
    pictures.channelPicture(path, QStringLiteral(":/sysButton/dj"));
    QTRY_COMPARE_WITH_TIMEOUT(pictures.pendingCount(), 0, 30000);
    QCOMPARE(pictureRequests(served), 1);

    clock += step;
    pictures.channelPicture(path, QStringLiteral(":/sysButton/dj"));
    QTRY_COMPARE_WITH_TIMEOUT(pictures.pendingCount(), 0, 30000);
    QCOMPARE(pictureRequests(served), requests);
}

void tst_RadioList::unwritableFolderAsksNothing()
{
    // A folder below a plain file cannot be made, whoever runs the test.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString saved = GlobalVariables::folder_root_images_cache_zhuoZhe;
    GlobalVariables::folder_root_images_cache_zhuoZhe = dir.filePath(QStringLiteral("file/cache"));
    const QString path = FakeRadio::sampleStations().first().picture;
    m_env->service().setFile(FakeRadio::picturePath(path), FakeRadio::picture(Qt::blue), "image/png");
    show(1);
    m_model->item(0)->setValue(RadioItem::ImgUrl, path);
    m_view->updateList();
    for (int i = 0; i < 100; ++i)
        m_view->repaint();
    QTest::qWait(100);
    // Put back before the comparison, because a failing QCOMPARE returns at once. The later tests
    // and init(), which removes the folder of this name, would otherwise go on with the temporary
    // path.
    GlobalVariables::folder_root_images_cache_zhuoZhe = saved;
    QCOMPARE(pictureRequests(FakeRadio::picturePath(path)), 0);
}

// Each row pairs a refused member id with a refused picture name, and only the id gives the row
// its name. The picture names end in a single dot, two dots, a backslash inside the name, a
// control character, and nothing after the slash.
void tst_RadioList::refusedNamesAskNothing_data()
{
    QTest::addColumn<QString>("homeId");
    QTest::addColumn<QString>("picture");
    QTest::newRow("0") << "0" << "/radio/.";
    QTest::newRow("empty") << "" << "/radio/..";
    QTest::newRow("../x") << "../x" << "/radio/a\\b.png";
    QTest::newRow("12a") << "12a" << QStringLiteral("/radio/x%1.png").arg(QChar(1));
    QTest::newRow("13 digits") << "1234567890123" << "/radio/";
}

void tst_RadioList::refusedNamesAskNothing()
{
    QFETCH(QString, homeId);
    QFETCH(QString, picture);
    RadioPictures pictures;
    QVERIFY(RadioPictures::authorFile(homeId).isEmpty());
    QVERIFY(RadioPictures::channelFile(picture).isEmpty());
    // A refused name still yields a picture to paint, never a null one, while the pending count
    // shows that no fetch was begun.
    QVERIFY(!pictures.authorPicture(homeId, QStringLiteral(":/sysButton/user")).isNull());
    QVERIFY(!pictures.channelPicture(picture, QStringLiteral(":/sysButton/dj")).isNull());
    QCOMPARE(pictures.pendingCount(), 0);
    QTest::qWait(50);
    // The short wait above gives a request started in the background time to reach the log, so
    // that zero means none was sent.
    QCOMPARE(m_env->service().requests().count(), 0);
    // The counterpart: a plain decimal id does get a file path, so the refusals above are not
    // simply an answer given to everything.
    QCOMPARE(RadioPictures::authorFile(QStringLiteral("301")),
             GlobalVariables::folder_root_images_cache_120 + QStringLiteral("/301.jpg"));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(tst_RadioList)
#include "tst_radiolist.moc"
