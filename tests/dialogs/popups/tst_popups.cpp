/*
 * Drives a segment popup and a picture card as real widgets and checks what they show, emit and
 * request. A segment test fills the fixture's list, hands its address to loadData, then reads the
 * rows or clicks one; the popup is a local of the test, so it is gone before cleanup frees the
 * entities. The card gets its ids through a short-lived entity, and the result is read both from
 * its picture places and from the requests a fake service recorded. That service belongs to an
 * environment made once, before the first test.
 */
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QSignalSpy>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "../../tooltipshown.h"
#include "../support/dialogtestsupport.h"
#include "dialogs/chunshao_dialog.h"
#include "dialogs/dingcai_dialog.h"
#include "service/entity_chunshao.h"
#include "service/entity_musicifo.h"
#include "widgets/roundimageview.h"

using namespace DialogTest;

namespace {
// Segments starting at the given seconds texts; `current` marks one.
QList<Entity_ChunShao *> segments(const QStringList &starts, int current)
{
    // The entities are allocated here and owned by the caller. A `current` outside the list leaves
    // them all unmarked.
    QList<Entity_ChunShao *> list;
    for (int i = 0; i < starts.size(); ++i) {
        auto *segment = new Entity_ChunShao;
        segment->CQsecond = starts.at(i);
        // The shown time comes from the index, not from the start text: entry 1 gives 1 * 5 = 5,
        // padded to two digits, so "05:00".
        segment->showTime = QStringLiteral("%1:00").arg(i * 5, 2, 10, QLatin1Char('0'));
        segment->QSmusicName = QStringLiteral("<b>Part %1</b>").arg(i + 1);
        segment->current = i == current ? 1 : 0;
        list << segment;
    }
    return list;
}

// Finds a label by its position among those findChildren returns for the row: 1 is the time, 2 the
// name. A position past the end gives an empty string, but the row itself must exist and have a
// widget.
QString rowText(QListWidget *list, int row, int label)
{
    const QList<QLabel *> labels = list->itemWidget(list->item(row))->findChildren<QLabel *>();
    return labels.value(label) ? labels.value(label)->text() : QString();
}

} // namespace

// The player bar's two popups: the mix-segment list (rows, marker, seeking
// by a click) and the listeners card (pictures from the image host, the
// "more" mark).
class tst_Popups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void rowsAndMarker();
    void segmentNameReadsInItsTip_data();
    void segmentNameReadsInItsTip();
    void seeking_data();
    void seeking();
    void rowOutsideTheListSendsNothing();
    void deactivationHides();
    void escapeHides();
    void listeners();
    void listenersCardLeavesOnEscape();

private:
    std::unique_ptr<WebTest::Environment> m_env;
    // Owns the segments of the running test. Popups receive its address, so it must be filled
    // before loadData and stay alive while a popup can still read it.
    QList<Entity_ChunShao *> m_list;
};

void tst_Popups::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
}

// QtTest runs this after each test function and data row, even when a check returned early, so the
// tests need no freeing of their own. Without the clear, the next run would delete the same
// pointers again.
void tst_Popups::cleanup()
{
    qDeleteAll(m_list);
    m_list.clear();
}

void tst_Popups::rowsAndMarker()
{
    m_list = segments({QStringLiteral("0"), QStringLiteral("300"), QStringLiteral("600")}, 1);
    ChunShao_Dialog popup;
    QVERIFY(popup.isHidden());
    popup.loadData(&m_list);
    QCOMPARE(popup.listWidget()->count(), 3);
    QCOMPARE(rowText(popup.listWidget(), 1, 1), QStringLiteral("[05:00]"));
    QCOMPARE(rowText(popup.listWidget(), 1, 2), QStringLiteral("<b>Part 2</b>"));
    // Plain text format makes the label draw the tags as characters; with automatic detection
    // "<b>Part 2</b>" would turn bold and lose them.
    QCOMPARE(popup.listWidget()->itemWidget(popup.listWidget()->item(1))->findChildren<QLabel *>().at(2)->textFormat(),
             Qt::PlainText);
    QCOMPARE(popup.markedRow(), 1);
    QCOMPARE(popup.marker()->state(), QMovie::Running);

    // resetData moves the marker by row index without a reload. With three rows, 2 is the last
    // valid index, and 7 leaves no row marked, reported as -1.
    popup.resetData(2);
    QCOMPARE(popup.markedRow(), 2);
    popup.resetData(7);
    QCOMPARE(popup.markedRow(), -1);

    // A second opening rebuilds the rows, the marker placed by the flags;
    // the marker of the first is freed.
    QPointer<QMovie> first = popup.marker();
    // The flags are swapped in the entities themselves, so the marker can reach row 0 only if
    // loadData reads them again.
    m_list.at(1)->current = 0;
    m_list.at(0)->current = 1;
    popup.loadData(&m_list);
    // QPointer turns null when its object is destroyed, which shows the first movie was freed and
    // not merely replaced.
    QVERIFY(!first);
    QCOMPARE(popup.markedRow(), 0);

    // No list: empty, the marker not running.
    popup.loadData(nullptr);
    QCOMPARE(popup.listWidget()->count(), 0);
    QVERIFY(popup.marker()->state() != QMovie::Running);
}

// Names come from the service: the tip shows each as it is, markup,
// entities and "&" alike.
void tst_Popups::segmentNameReadsInItsTip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ampersand") << QStringLiteral("R&B 串烧");
    QTest::newRow("an entity as written") << QStringLiteral("Tom &amp; Jerry Mix");
    QTest::newRow("markup") << QStringLiteral("<b>Part 2</b>");
    QTest::newRow("angle brackets") << QStringLiteral("a < b > c  Remix");
}

// The name is replaced before loadData because the rows are built there. The label's text must
// equal it exactly, and the tip, once rendered, must read the same.
void tst_Popups::segmentNameReadsInItsTip()
{
    QFETCH(QString, name);
    m_list = segments({QStringLiteral("0"), QStringLiteral("300")}, 0);
    m_list.at(1)->QSmusicName = name;
    ChunShao_Dialog popup;
    popup.loadData(&m_list);
    const QList<QLabel *> labels = popup.listWidget()->itemWidget(popup.listWidget()->item(1))->findChildren<QLabel *>();
    QVERIFY(labels.size() > 2);
    QCOMPARE(labels.at(2)->text(), name);
    QCOMPARE(shownAsTip(labels.at(2)->toolTip()), name);
}

void tst_Popups::seeking_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("300 s") << "300" << qint64(300000);
    // Text that does not parse still sends the signal, with position 0.
    QTest::newRow("not a number") << "abc" << qint64(0);
    // 2200000 s * 1000 = 2200000000 ms, above the signed 32-bit limit of 2147483647, so the
    // multiplication has to be done in 64 bits.
    QTest::newRow("past 32 bits of ms") << "2200000" << qint64(2200000000LL);
}

void tst_Popups::seeking()
{
    QFETCH(QString, start);
    QFETCH(qint64, ms);
    m_list = segments({QStringLiteral("0"), start}, 0);
    ChunShao_Dialog popup;
    popup.loadData(&m_list);
    QSignalSpy seeks(&popup, &ChunShao_Dialog::sign_Seeking);
    QListWidget *list = popup.listWidget();
    popup.show();
    // The click position comes from the item's rectangle, so the popup has to be on screen and
    // laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(seeks.size(), 1);
    QCOMPARE(seeks.first().at(0).toLongLong(), ms);
    QCOMPARE(seeks.first().at(1).toInt(), 1);
}

// A click looks its segment up in the caller's list at that moment, not in a copy made by
// loadData. takeLast removes the pointer before the delete, so cleanup does not free it twice.
void tst_Popups::rowOutsideTheListSendsNothing()
{
    m_list = segments({QStringLiteral("0"), QStringLiteral("60"), QStringLiteral("120")}, 0);
    ChunShao_Dialog popup;
    popup.loadData(&m_list);
    // The bar's list lost its last segment after the rows were built.
    delete m_list.takeLast();
    QSignalSpy seeks(&popup, &ChunShao_Dialog::sign_Seeking);
    // Row 2 still exists in the widget while the list now holds two entries, so index 2 is out of
    // range and must be ignored. Row 1 is then clicked to prove that the connection works.
    emit popup.listWidget()->itemClicked(popup.listWidget()->item(2));
    QCOMPARE(seeks.size(), 0);
    emit popup.listWidget()->itemClicked(popup.listWidget()->item(1));
    QCOMPARE(seeks.size(), 1);
}

void tst_Popups::deactivationHides()
{
    ChunShao_Dialog popup;
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // sendEvent delivers synchronously, so the result can be checked at once and does not depend
    // on a window manager changing the activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&popup, &deactivate);
    QVERIFY(!popup.isVisible());
}

// Escape reaches the popup from its list, where the focus is, and hides
// it as a deactivation does.
void tst_Popups::escapeHides()
{
    ChunShao_Dialog popup;
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QListWidget *list = popup.findChild<QListWidget *>();
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!popup.isVisible());
}

// Shown under the hovered count, the card takes the keyboard focus: Escape
// puts it away and gives the keys back to the window beneath.
void tst_Popups::listenersCardLeavesOnEscape()
{
    QWidget window;
    window.resize(300, 200);
    auto *field = new QLineEdit(&window);
    window.show();
    // A widget gets real keyboard focus only in an active window, so activation is awaited before
    // the field is focused. That focus is what must come back at the end.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // The window is the parent and deletes the card, so a failed check that returns early leaks
    // nothing.
    auto *card = new Dingcai_Dialog(&window);
    card->show();
    card->activateWindow();
    card->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitForWindowActive(card));
    QTRY_VERIFY(card->hasFocus());

    QTest::keyClick(card, Qt::Key_Escape);
    QVERIFY(card->isHidden());
    // Activation and focus come back through the event loop, hence the retrying checks; hiding is
    // already done when keyClick returns.
    QTRY_VERIFY(window.isActiveWindow());
    QTRY_VERIFY(field->hasFocus());
}

void tst_Popups::listeners()
{
    FakeService &service = m_env->service();
    Dingcai_Dialog card;
    QVERIFY(card.isHidden());
    const QList<RoundImageView *> places = card.places();
    QCOMPARE(places.size(), 6);

    // The entity dies when the lambda returns, so the card must have taken the ids it needs by the
    // end of loadData.
    auto showIds = [&card](const QStringList &ids) {
        Entity_MusicIfo info;
        *info.homeID = ids;
        card.loadData(&info);
    };

    service.clearRequests();
    showIds({QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
             QStringLiteral("15"), QStringLiteral("16")});
    QVERIFY(service.waitForRequests(5, 30000));
    // The extra wait gives an unwanted sixth request time to arrive; stopping at the fifth would
    // let it go unnoticed.
    QTest::qWait(100);
    QStringList asked;
    for (const RecordedRequest &request : service.requests())
        asked << request.path;
    // Requests may arrive in a different order from the ids, so the paths are sorted before
    // comparing.
    asked.sort();
    QCOMPARE(asked, QStringList({"/Pic120/11.jpg", "/Pic120/12.jpg", "/Pic120/13.jpg", "/Pic120/14.jpg",
                                 "/Pic120/15.jpg"}));
    QCOMPARE(card.shownIds().size(), 5);
    // Six ids fill five picture places, and the sixth place carries the mark in place of id 16.
    QCOMPARE(places.at(5)->picName(), QStringLiteral(":sysButton/more"));

    // Three listeners: three pictures, the other places and the mark empty.
    service.clearRequests();
    showIds({QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")});
    QVERIFY(service.waitForRequests(3, 30000));
    QCOMPARE(card.shownIds(), QStringList({"21", "22", "23"}));
    QCOMPARE(places.at(3)->picName(), QString());
    QCOMPARE(places.at(4)->picName(), QString());
    QCOMPARE(places.at(5)->picName(), QString());

    // An id that is not a number asks for nothing and leaves its place empty.
    service.clearRequests();
    showIds({QStringLiteral("31"), QStringLiteral("../x?y=1"), QStringLiteral("33")});
    QVERIFY(service.waitForRequests(2, 30000));
    QTest::qWait(100);
    QCOMPARE(service.requests().size(), 2);
    // shownIds skips the rejected id while the places keep their positions: "33" is entry 1 here,
    // yet place 1 is empty. The two indexes must not be mixed.
    QCOMPARE(card.shownIds(), QStringList({"31", "33"}));
    QCOMPARE(places.at(1)->picName(), QString());
}

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Popups)
#include "tst_popups.moc"
