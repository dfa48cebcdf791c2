/*
 * Drives the track detail card through its public calls and checks its labels, uploader picture,
 * position and visibility. A track from track() goes to prepare(), which fills and places the card
 * at once but leaves showing it to the event loop, so the tests read texts and position directly
 * but wait for visibility. A click on the picture, a turn to another window or Escape hides the
 * card yet keeps its url, while deactivate() also clears it. The picture comes from a local fake
 * service, which initTestCase() has to start and enter in the global settings before a card is
 * prepared.
 */
#include <QBuffer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QSignalSpy>
#include <QtTest>

#include "../../connectionguard.h"
#include "../../tooltipshown.h"
#include "fakeservice.h"
#include "playback/playlistitem.h"
#include "utility/globalvariables.h"
#include "widgets/imageview.h"
#include "widgets/popup_musicdetail_widget.h"

// Each test makes its own card, so visibility and url do not carry over. The service, its record
// of requests, the cache folder and the two global paths are shared by the whole run.
class tst_MusicDetail : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others. A slot ending in _data supplies the rows for the
    // test of the same name, which then runs once per row.
    void initTestCase();
    void preparesAndShows();
    void opensLeftNearTheRightEdge();
    void uploaderPictureReportsTheUploader();
    void uploaderPictureNeedsADecimalHomeId_data();
    void uploaderPictureNeedsADecimalHomeId();
    void nullItemAndDeactivate();
    void hidesWhenDeactivated();
    void hidesWhenTheMemberTurnsElsewhere_data();
    void hidesWhenTheMemberTurnsElsewhere();
    void textsArePlain();
    void longTitleStaysInTheCard_data();
    void longTitleStaysInTheCard();
    void localFileShowsItsFolder();
    void eventsWhilePreparing_data();
    void eventsWhilePreparing();

private:
    // The caller owns the item; the card is handed the raw pointer. The default title is spelled
    // out again in preparesAndShows() and in the "track freed" row, so it has to change in all
    // three places.
    std::unique_ptr<PlayListItem> track(const QString &title = QStringLiteral("夜店舞曲 Club Mix"));

    FakeService m_service;
    QTemporaryDir m_cache;
};

std::unique_ptr<PlayListItem> tst_MusicDetail::track(const QString &title)
{
    std::unique_ptr<PlayListItem> item(new PlayListItem);
    item->setValue(PlayListItem::Name, title);
    item->setValue(PlayListItem::PlayTime, QStringLiteral("05:21"));
    item->setValue(PlayListItem::FileSize, QStringLiteral("12.3M"));
    item->setValue(PlayListItem::UploadHy, QStringLiteral("DJ阿文"));
    // Matches the /Pic120/777.jpg that initTestCase() serves. With another id the wait for a
    // loaded picture in preparesAndShows() would have nothing to load.
    item->setValue(PlayListItem::HYhomeID, QStringLiteral("777"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("http://127.0.0.1:1/music/1.mp3"));
    return item;
}

void tst_MusicDetail::initTestCase()
{
    ConnectionGuard::install();
    QVERIFY(m_service.start());
    // The card joins this prefix, the home id and ".jpg", so the slash at the end is needed:
    // ".../Pic120/" and "777" give ".../Pic120/777.jpg".
    GlobalVariables::dj_dj_image120_url = m_service.baseUrl() + QStringLiteral("/Pic120/");
    GlobalVariables::folder_root_images_cache = m_cache.path();
    // Larger than the 50 by 50 picture box on the card, so the size check in preparesAndShows()
    // also shows that the box does not grow to fit the picture.
    QImage face(120, 120, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "PNG");
    m_service.setFile(QStringLiteral("/Pic120/777.jpg"), bytes, "image/png");
}

void tst_MusicDetail::preparesAndShows()
{
    QWidget list;
    Popup_MusicDetail_Widget card(&list);
    // A widget with a parent is normally drawn inside it. The card has to be a window of its own
    // despite the parent, as its position is given in screen coordinates.
    QVERIFY(card.isWindow());
    QCOMPARE(card.size(), QSize(310, 150));
    QVERIFY(!card.isVisible());

    auto item = track();
    const QPoint mouse(100, 100);
    card.prepare(item.get(), mouse);
    // Shown from the event loop, at the pointer plus (15, 10).
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);
    QCOMPARE(card.pos(), mouse + QPoint(15, 10));
    QCOMPARE(card.url(), QStringLiteral("http://127.0.0.1:1/music/1.mp3"));
    QCOMPARE(card.titleLabel()->text(), QStringLiteral("夜店舞曲 Club Mix"));
    QCOMPARE(card.timeLabel()->text(), QStringLiteral("05:21"));
    QCOMPARE(card.sizeLabel()->text(), QStringLiteral("12.3M"));
    QCOMPARE(card.userImage()->picName(), m_service.baseUrl() + QStringLiteral("/Pic120/777.jpg"));
    QCOMPARE(card.userImage()->size(), QSize(50, 50));
    // The picture's name is set at once, but its pixels arrive only after a request to the
    // service, so they are waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!card.userImage()->pixmap(Qt::ReturnByValue).isNull(), 30000);

    // Preparing the same row again re-fills and re-shows it.
    item->setValue(PlayListItem::PlayTime, QStringLiteral("06:00"));
    card.prepare(item.get(), mouse + QPoint(5, 0));
    // With no event loop turn since prepare(), this shows that the visible card was hidden first
    // and does not stay up with the old track's place.
    QVERIFY(!card.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);
    QCOMPARE(card.timeLabel()->text(), QStringLiteral("06:00"));
    // The new pointer is at (105, 100), which puts the card at (120, 110).
    QCOMPARE(card.pos(), mouse + QPoint(20, 10));
}

// Two files of one name in two folders show alike in the list; the card
// tells them apart, and a folder too long for it keeps both its ends.
void tst_MusicDetail::localFileShowsItsFolder()
{
    QWidget list;
    Popup_MusicDetail_Widget card(&list);
    auto item = track(QStringLiteral("01 Intro"));
    // Type "1" is what makes the card show the folder; the online track further down uses "0".
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::LocalFolder, QStringLiteral("/music/Live"));
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY(card.isVisible());
    QVERIFY(card.folderLabel()->isVisible());
    QCOMPARE(card.folderLabel()->text(), QStringLiteral("/music/Live"));
    QCOMPARE(card.folderLabel()->toolTip(), QStringLiteral("/music/Live"));
    QVERIFY(card.folderLabel()->geometry().right() < card.width());

    const QString deep = QStringLiteral("/home/member/音乐/DJ 舞曲合集/") + QString(40, QLatin1Char('x'))
        + QStringLiteral("/2023 Live Sets/Disc 2");
    item->setValue(PlayListItem::LocalFolder, deep);
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY(card.isVisible());
    // The label's text is the shortened path, while its tool tip keeps the full one.
    const QString shown = card.folderLabel()->text();
    QVERIFY2(shown.startsWith(QStringLiteral("/home/")) && shown.endsWith(QStringLiteral("Disc 2")), qPrintable(shown));
    // The full path also starts with "/home/" and ends with "Disc 2", so it is this width,
    // measured in the label's own font, that proves the text was shortened.
    QVERIFY(card.folderLabel()->fontMetrics().horizontalAdvance(shown) <= card.folderLabel()->width());
    QCOMPARE(card.folderLabel()->toolTip(), deep);

    // Folder names are the member's: one that looks like markup reads in
    // the tip as it is.
    const QString marked = QStringLiteral("/music/<b>Live</b> & more");
    item->setValue(PlayListItem::LocalFolder, marked);
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY(card.isVisible());
    // Qt draws a tool tip that looks like rich text as markup, which would swallow the <b> tags.
    // The comparison is therefore with what the tip displays, not with the string stored in it.
    QCOMPARE(shownAsTip(card.folderLabel()->toolTip()), marked);

    // The service's tracks have no folder of this computer.
    auto online = track();
    online->setValue(PlayListItem::MusicType, QStringLiteral("0"));
    // A folder is set on purpose: the label must stay hidden because of the type, not because
    // there is nothing to put in it.
    online->setValue(PlayListItem::LocalFolder, QStringLiteral("/cache"));
    card.prepare(online.get(), QPoint(50, 50));
    QTRY_VERIFY(card.isVisible());
    QVERIFY(!card.folderLabel()->isVisible());
}

void tst_MusicDetail::opensLeftNearTheRightEdge()
{
    Popup_MusicDetail_Widget card;
    auto item = track();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. The pointer is 100 pixels from the
    // edge, which leaves 85 after the offset of 15, far too little for a card 310 wide.
    const QPoint mouse(area.right() + 1 - 100, area.top() + 50);
    card.prepare(item.get(), mouse);
    // The card's right edge takes the place its left edge would have had. If the area ends at x =
    // 1920, the pointer is at 1820 and the card starts at 1835 - 310 = 1525. No wait is needed, as
    // prepare() places the card before it is shown.
    QCOMPARE(card.pos(), QPoint(mouse.x() + 15 - 310, mouse.y() + 10));
}

void tst_MusicDetail::uploaderPictureReportsTheUploader()
{
    Popup_MusicDetail_Widget card;
    QSignalSpy author(&card, &Popup_MusicDetail_Widget::signal_ClickAuthor);
    auto item = track();
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);

    QTest::mouseClick(card.userImage(), Qt::LeftButton);
    QCOMPARE(author.count(), 1);
    QCOMPARE(author.first().at(0).toString(), QStringLiteral("777"));
    QCOMPARE(author.first().at(1).toString(), QStringLiteral("DJ阿文"));
    QVERIFY(!card.isVisible());
    QVERIFY(!card.url().isEmpty()); // hidden, not forgotten
}

void tst_MusicDetail::uploaderPictureNeedsADecimalHomeId_data()
{
    QTest::addColumn<QString>("homeId");
    QTest::addColumn<bool>("asksHost");
    QTest::newRow("digits") << QStringLiteral("777") << true;
    QTest::newRow("empty") << QString() << false;
    // Joined to the prefix, this would resolve to /HY_exitLogon.asp?x=.jpg, a different request to
    // the host instead of a picture.
    QTest::newRow("path climbing") << QStringLiteral("../HY_exitLogon.asp?x=") << false;
    QTest::newRow("query") << QStringLiteral("7?a=1") << false;
    // An integer conversion would accept this one, so the rule is digits only and not merely an id
    // that parses as a number.
    QTest::newRow("signed") << QStringLiteral("-7") << false;
}

void tst_MusicDetail::uploaderPictureNeedsADecimalHomeId()
{
    QFETCH(QString, homeId);
    QFETCH(bool, asksHost);
    Popup_MusicDetail_Widget card;
    auto item = track();
    item->setValue(PlayListItem::HYhomeID, homeId);
    // Earlier tests and rows have asked the same service for pictures; their requests would spoil
    // both the wait for one and the count of zero below.
    m_service.clearRequests();
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);
    if (asksHost) {
        QCOMPARE(card.userImage()->picName(), m_service.baseUrl() + QStringLiteral("/Pic120/") + homeId + ".jpg");
        QVERIFY(m_service.waitForRequests(1));
    } else {
        QCOMPARE(card.userImage()->picName(), QStringLiteral(":/sysButton/user"));
        // A request would go out only while events run, so the loop gets some time before its
        // absence is checked.
        QTest::qWait(100);
        QCOMPARE(m_service.requests().size(), 0);
    }
}

void tst_MusicDetail::nullItemAndDeactivate()
{
    Popup_MusicDetail_Widget card;
    auto item = track();
    card.prepare(item.get(), QPoint(50, 50));
    card.prepare(nullptr, QPoint(60, 60)); // cancels the pending show
    // Lets the event loop turn, so that a show still pending would have come up by the time of the
    // check.
    QTest::qWait(50);
    QVERIFY(!card.isVisible());

    card.prepare(item.get(), QPoint(50, 50));
    card.deactivate();
    QTest::qWait(50);
    QVERIFY(!card.isVisible());
    QVERIFY(card.url().isEmpty());
}

void tst_MusicDetail::hidesWhenDeactivated()
{
    Popup_MusicDetail_Widget card;
    auto item = track();
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);
    // Sent straight to the card, so the result does not depend on the window system having
    // activated it.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&card, &deactivate);
    QVERIFY(!card.isVisible());
}

// The card comes up without taking activation, so losing it is not the
// only sign that the member has turned to something else.
void tst_MusicDetail::hidesWhenTheMemberTurnsElsewhere_data()
{
    QTest::addColumn<QString>("turn");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("press in another window") << "press other" << true;
    QTest::newRow("another window takes the keyboard") << "activate other" << true;
    QTest::newRow("press on the card's own text") << "press card" << false;
    QTest::newRow("Escape where the keyboard is") << "escape" << true;
    QTest::newRow("another key where the keyboard is") << "letter" << false;
}

void tst_MusicDetail::hidesWhenTheMemberTurnsElsewhere()
{
    QFETCH(QString, turn);
    QFETCH(bool, hidden);
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    Popup_MusicDetail_Widget card;
    auto item = track();
    card.prepare(item.get(), QPoint(300, 300));
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    if (turn == QLatin1String("press other")) {
        QTest::mousePress(&other, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&other, Qt::LeftButton, {}, QPoint(10, 10));
    } else if (turn == QLatin1String("activate other")) {
        other.windowHandle()->requestActivate();
        // Activation is only requested above and is granted later. Without this wait the check
        // could run before the focus has moved.
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == other.windowHandle(), 30000);
    } else if (turn == QLatin1String("escape")) {
        // The key goes to the other window, not to the card, which has to notice it although it
        // does not hold the keyboard.
        QTest::keyClick(&other, Qt::Key_Escape);
    } else if (turn == QLatin1String("letter")) {
        QTest::keyClick(&other, Qt::Key_A);
    } else {
        QTest::mousePress(card.titleLabel(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(card.titleLabel(), Qt::LeftButton, {}, QPoint(2, 2));
    }
    // Hiding may follow from a later event and is retried; staying visible is checked once, right
    // after the input.
    if (hidden)
        QTRY_VERIFY_WITH_TIMEOUT(!card.isVisible(), 30000);
    else
        QVERIFY(card.isVisible());
    // It still knows its track: only deactivate() forgets it.
    QCOMPARE(card.url(), item->url());
}

void tst_MusicDetail::textsArePlain()
{
    Popup_MusicDetail_Widget card;
    auto item = track(QStringLiteral("<b>Remix</b> &amp; <img src=x>"));
    card.prepare(item.get(), QPoint(50, 50));
    // A label left to guess the format would take this title for rich text, drop the tags and turn
    // "&amp;" into "&".
    QCOMPARE(card.titleLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(card.titleLabel()->text(), QStringLiteral("<b>Remix</b> &amp; <img src=x>"));
    QVERIFY(card.titleLabel()->wordWrap());
    QCOMPARE(card.titleLabel()->width(), 200);
}

void tst_MusicDetail::longTitleStaysInTheCard_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("whole"); // short enough for its lines
    QTest::newRow("words") << QStringLiteral("Club Mix ").repeated(30) << false;
    // There is no space to wrap at, so word wrap alone would leave a single line far wider than
    // the label.
    QTest::newRow("one long word") << QString(250, QLatin1Char('A')) << false;
    QTest::newRow("Chinese") << QStringLiteral("超长标题").repeated(60) << false;
    QTest::newRow("right to left") << QStringLiteral("مرحبا بالعالم ").repeated(20) << false;
    // Thirty characters without a space: this has to be broken within the word, yet still be
    // reported by text() unchanged.
    QTest::newRow("a word of two lines") << QStringLiteral("Remix_").repeated(5) << true;
    QTest::newRow("a name of digits and letters") << QStringLiteral("DJ2024ab").repeated(4) << true;
}

void tst_MusicDetail::longTitleStaysInTheCard()
{
    // However long the service's title, it must not grow out of its place
    // beside the picture and run under the play time below it.
    QFETCH(QString, title);
    QFETCH(bool, whole);
    Popup_MusicDetail_Widget card;
    auto item = track(title);
    card.prepare(item.get(), QPoint(50, 50));
    QTRY_VERIFY_WITH_TIMEOUT(card.isVisible(), 30000);
    QLabel *label = card.titleLabel();
    QCOMPARE(card.size(), QSize(310, 150));
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(), "the title is cut by its own box");
    // For a wrapping label this width follows the longest piece that cannot be broken. Were it
    // more than the label's width, part of a line would be cut off at the side.
    QVERIFY2(label->minimumSizeHint().width() <= label->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(label->minimumSizeHint().width()).arg(label->width())));
    const int timeTop = card.timeLabel()->mapTo(&card, QPoint(0, 0)).y();
    // Both edges are mapped to the card's coordinates, so the comparison holds whatever widgets
    // the two labels sit in.
    QVERIFY(label->mapTo(&card, QPoint(0, label->height())).y() <= timeTop);
    if (whole) {
        QCOMPARE(label->text(), title);
        return;
    }
    // What is shown begins as the title does and says that it goes on.
    QVERIFY(label->text().startsWith(title.left(3)));
    QVERIFY(label->text().endsWith(QChar(0x2026)));
}

// prepare() lets pending events run before it shows the card; what they do
// to the track or to the card must not be undone, nor the freed track read.
void tst_MusicDetail::eventsWhilePreparing_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title");
    QTest::newRow("track freed") << "free" << true << "夜店舞曲 Club Mix";
    // The empty title shows that deactivate() clears the texts too, and that the interrupted
    // prepare() does not fill them in again.
    QTest::newRow("card deactivated") << "deactivate" << false << "";
    QTest::newRow("another track prepared") << "other" << true << "Other";
}

void tst_MusicDetail::eventsWhilePreparing()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, shown);
    QFETCH(QString, title);
    Popup_MusicDetail_Widget card;
    std::unique_ptr<PlayListItem> item = track();
    std::unique_ptr<PlayListItem> other = track(QStringLiteral("Other"));
    other->setValue(PlayListItem::UploadUrl, QStringLiteral("http://127.0.0.1:1/music/2.mp3"));
    // A zero timer fires as soon as events are processed, which puts this step inside the
    // prepare() call below. In the "other" row that makes a second prepare() run nested in the
    // first, and the inner one has to win.
    QTimer::singleShot(0, &card, [&] {
        if (meanwhile == QLatin1String("free"))
            item.reset(); // a list cleared by a queued call
        else if (meanwhile == QLatin1String("deactivate"))
            card.deactivate();
        else
            card.prepare(other.get(), QPoint(70, 70));
    });
    card.prepare(item.get(), QPoint(50, 50));
    QTest::qWait(50);
    QCOMPARE(card.isVisible(), shown);
    QCOMPARE(card.titleLabel()->text(), title);
    // The freed item is not touched by any check here; only the other track is still read.
    if (meanwhile == QLatin1String("other")) {
        QCOMPARE(card.url(), other->url());
        // The inner call's pointer (70, 70) plus (15, 10); the outer call would have left the card
        // at (65, 60).
        QCOMPARE(card.pos(), QPoint(85, 80));
    }
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the class.
QTEST_MAIN(tst_MusicDetail)
#include "tst_musicdetail.moc"
