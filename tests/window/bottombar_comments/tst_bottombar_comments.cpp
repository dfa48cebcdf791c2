// The bottom bar's on-screen comments: the switch, the count, the edit's
// position, posting at the playing second against the fake service, the
// answer (bubble over the web view, or silence), the comment page, and the
// bubble itself.

#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "accountbartestsupport.h"
#include "player/mediaplayer.h"
#include "service/entity_comment.h"
#include "service/sendmessagethread.h"
#include "soundcore.h"
#include "web/barrageitem.h"
#include "web/comment_dialog.h"
#include "widgets/pushbutton.h"

using namespace AccountBarTest;

// Runs a real bottom bar inside a window while a fake service records the posts and gives the
// answers. The environment and the sound core are made once and shared by the whole run, while the
// window, the play list and the service's route are set up afresh before each test. Tests act as a
// member would, with clicks and text, and move the playing position by emitting the core's signal.
// Answers come back asynchronously, so a check that nothing happened must first wait until the
// post has been answered and handled.
class tst_BottomBarComments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void switchShowsTheControls();
    void countIsTheNumberOfSeconds_data();
    void countIsTheNumberOfSeconds();
    void editNamesThePosition_data();
    void editNamesThePosition();
    void postingNeedsTextMemberAndTrack_data();
    void postingNeedsTextMemberAndTrack();
    void postGoesOutWholeAtThePlayingSecond();
    void refusalIsSilent_data();
    void refusalIsSilent();
    void postBeforeAnyPosition();
    void answerAfterSwitchingOffShowsNoBubble();
    void countOpensTheCommentPage_data();
    void countOpensTheCommentPage();
    void bubbleShowsPlainText();

private:
    FakeService &service() { return m_env->service(); }
    MainRightBottomWidget2 *bar() const { return m_window->bottom(); }
    // Counts only direct children of the column, so a bubble given another parent would be missed
    // here.
    QList<BarrageItem *> bubbles() const
    {
        return m_window->column->findChildren<BarrageItem *>(QString(), Qt::FindDirectChildrenOnly);
    }
    void switchOn() { QTest::mouseClick(bar()->popButton(), Qt::LeftButton); }
    // Waits until every post has been answered and its answer handled.
    static bool postsAnswered()
    {
        // A time-out returns false, which fails the calling test in its QVERIFY instead of letting
        // it go on with an answer still under way.
        if (!SendMessageThread::waitForAll(30000))
            return false;
        // Delivers the calls queued for this thread while it was blocked in the wait. Without
        // this, a check for "no bubble" or "text kept" could pass merely because the answer had
        // not been handled yet.
        QCoreApplication::sendPostedEvents();
        return true;
    }
    // Emits the core's own signal, so the bar sees a position in milliseconds without any sound
    // being played.
    void playAt(qint64 ms) { emit m_core->elapsedChanged(ms); }
    // The global map is freed from the inside out: the comments, then each list, then the map. A
    // null map means nothing was fetched, and resetting the pointer keeps a second call from
    // freeing it twice.
    void clearComments()
    {
        if (auto *map = GlobalVariables::g_CommentList) {
            for (auto *list : qAsConst(*map)) {
                qDeleteAll(*list);
                delete list;
            }
            delete map;
            GlobalVariables::g_CommentList = nullptr;
        }
    }

    // Members are destroyed in reverse order, so the window goes before the environment whose
    // service it talks to.
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<Window> m_window;
    SoundCore *m_core = nullptr;
};

void tst_BottomBarComments::initTestCase()
{
    m_env = std::make_unique<Environment>();
    QVERIFY(m_env->isValid());
    // The player is a child of qApp and lives until the application ends; only a plain pointer to
    // its core is kept here.
    m_core = (new MediaPlayer(qApp))->soundCore();
}

// Runs before each test function and again before each data row. The default answer is acceptance,
// "1"; tests that need a refusal or a failure replace it after this.
void tst_BottomBarComments::init()
{
    resetState();
    service().clearFailures();
    service().clearRequests();
    service().setRoute(commentPath(), actionAnswer(QStringLiteral("1"), QStringLiteral("发表成功")));
    // Posts and the comment page take their track from this list, so the id 12345 comes back in
    // later checks.
    playList({track(QStringLiteral("12345"), QStringLiteral("song"))});
    m_window = std::make_unique<Window>();
    m_window->main.show();
    // isVisible() is true only when the parents are shown too, so the window must be up before any
    // control is checked or clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&m_window->main));
}

// Also runs after a failed test. The window goes first, because its bar reads the global comment
// map that is freed next.
void tst_BottomBarComments::cleanup()
{
    m_window.reset();
    clearComments();
}

// The same button switches both ways, so the test goes from off to on and back to off, checking
// the flag, the controls and the button's picture at each stop.
void tst_BottomBarComments::switchShowsTheControls()
{
    QVERIFY(!GlobalVariables::g_ispop_message);
    QVERIFY(bar()->popCloseLabel()->isVisible());
    QVERIFY(!bar()->messageEdit()->isVisible());
    QVERIFY(!bar()->sendButton()->isVisible());
    QVERIFY(!bar()->countButton()->isVisible());
    QVERIFY(!bar()->popIcon()->isVisible());
    QCOMPARE(bar()->popButton()->picName(), QStringLiteral(":/dialogui/player_dan2"));

    switchOn();
    QVERIFY(GlobalVariables::g_ispop_message);
    QVERIFY(!bar()->popCloseLabel()->isVisible());
    QVERIFY(bar()->messageEdit()->isVisible());
    QVERIFY(bar()->sendButton()->isVisible());
    QVERIFY(bar()->countButton()->isVisible());
    QVERIFY(bar()->popIcon()->isVisible());
    QCOMPARE(bar()->popButton()->picName(), QStringLiteral(":/dialogui/player_dan"));
    QCOMPARE(bar()->countButton()->text(), QStringLiteral("全部弹幕 0"));

    QTest::mouseClick(bar()->popButton(), Qt::LeftButton);
    QVERIFY(!GlobalVariables::g_ispop_message);
    QVERIFY(bar()->popCloseLabel()->isVisible());
    QVERIFY(!bar()->messageEdit()->isVisible());
    QCOMPARE(bar()->popButton()->picName(), QStringLiteral(":/dialogui/player_dan2"));
}

void tst_BottomBarComments::countIsTheNumberOfSeconds_data()
{
    QTest::addColumn<QList<int>>("commentsPerSecond");
    QTest::addColumn<QString>("text");
    QTest::newRow("none fetched") << QList<int>() << "全部弹幕 0";
    // Four comments at two different seconds give 2: the map's keys are counted, not the comments
    // in its lists.
    QTest::newRow("three at 10 s, one at 20 s") << QList<int>({3, 1}) << "全部弹幕 2";
    QTest::newRow("one second") << QList<int>({5}) << "全部弹幕 1";
}

void tst_BottomBarComments::countIsTheNumberOfSeconds()
{
    QFETCH(QList<int>, commentsPerSecond);
    QFETCH(QString, text);
    // The empty row leaves the global map null, so the count must also work when there is no map
    // at all.
    if (!commentsPerSecond.isEmpty()) {
        auto *map = new QMap<QString, QList<Entity_Comment *> *>;
        for (int i = 0; i < commentsPerSecond.size(); ++i) {
            auto *list = new QList<Entity_Comment *>;
            for (int n = 0; n < commentsPerSecond.at(i); ++n)
                list->append(new Entity_Comment);
            // Keys are seconds as text: index 0 becomes "10" and index 1 becomes "20".
            map->insert(QString::number((i + 1) * 10), list);
        }
        // From here the global owns the map and everything in it; clearComments() frees it after
        // the test, even if a check below fails.
        GlobalVariables::g_CommentList = map;
    }
    // Assigning the global pointer notifies nobody, so the bar is told to count again.
    bar()->updatePopCount();
    QCOMPARE(bar()->countButton()->text(), text);
}

void tst_BottomBarComments::editNamesThePosition_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("second");
    // Second 0 leaves the place for the time blank in the placeholder, though the second itself
    // still reads "0".
    QTest::newRow("start") << qint64(0) << "在  处发一弹" << "0";
    QTest::newRow("part of a second") << qint64(999) << "在  处发一弹" << "0";
    // 75400 ms is cut to 75 whole seconds, shown as 1 minute 15 seconds. Minutes do not roll over
    // into hours, so the next row's 3600 seconds read as 60 minutes.
    QTest::newRow("75 s") << qint64(75400) << "在 1分15秒 处发一弹" << "75";
    QTest::newRow("an hour") << qint64(3600000) << "在 60分0秒 处发一弹" << "3600";
}

void tst_BottomBarComments::editNamesThePosition()
{
    QFETCH(qint64, ms);
    QFETCH(QString, placeholder);
    QFETCH(QString, second);
    playAt(ms);
    QCOMPARE(bar()->messageEdit()->placeholderText(), placeholder);
    QCOMPARE(bar()->playSecond(), second);
}

void tst_BottomBarComments::postingNeedsTextMemberAndTrack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("track");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no text") << "" << true << true << "请输入评论内容";
    QTest::newRow("nobody signed in") << "好听" << false << true << "请输入登陆";
    // Without a track the post is dropped without a word, so the expected toast is empty, unlike
    // the two rows above.
    QTest::newRow("no track playing") << "好听" << true << false << "";
}

// Each row takes away one of the three things a post needs. The post must then stay unsent and the
// typed text must stay in the edit.
void tst_BottomBarComments::postingNeedsTextMemberAndTrack()
{
    QFETCH(QString, text);
    QFETCH(bool, signedIn);
    QFETCH(bool, track);
    QFETCH(QString, toast);
    switchOn();
    if (signedIn)
        signIn(QStringLiteral("bob"));
    if (!track)
        playList({});
    bar()->messageEdit()->setText(text);
    QTest::mouseClick(bar()->sendButton(), Qt::LeftButton);
    QCOMPARE(toastText(), toast);
    // Waits for any post that was started after all, so that the empty request list below really
    // proves that none went out.
    QVERIFY(postsAnswered());
    QVERIFY(service().requestsFor(commentPath()).isEmpty());
    QCOMPARE(bar()->messageEdit()->text(), text);
}

void tst_BottomBarComments::postGoesOutWholeAtThePlayingSecond()
{
    switchOn();
    signIn(QStringLiteral("bob & co"));
    playAt(75400);
    // Holds the characters that would damage an unescaped query: "&" and "=" split it, "#" begins
    // a fragment, "%" begins an escape and "+" may be read as a space. The last character is
    // outside ASCII.
    const QString text = QStringLiteral("a&b=c #d %e +f g 好");
    bar()->messageEdit()->setText(text);
    QTest::mouseClick(bar()->sendButton(), Qt::LeftButton);
    // The edit keeps the text until the answer comes.
    QCOMPARE(bar()->messageEdit()->text(), text);

    QVERIFY(service().waitForRequests(1, 30000, commentPath()));
    const RecordedRequest request = service().requestsFor(commentPath()).first();
    QStringList keys;
    for (const auto &item : request.query)
        keys << item.first;
    // Exactly five keys in this order also shows that the "&" in the name and in the text did not
    // create extra parameters.
    QCOMPARE(keys, QStringList({"musicID", "playTime", "HYid", "HYname", "PLtxt"}));
    QCOMPARE(request.queryValue(QStringLiteral("musicID")), QStringLiteral("12345"));
    QCOMPARE(request.queryValue(QStringLiteral("playTime")), QStringLiteral("75"));
    QCOMPARE(request.queryValue(QStringLiteral("HYid")), QStringLiteral("5150"));
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), QStringLiteral("bob & co"));
    QCOMPARE(request.queryValue(QStringLiteral("PLtxt")), text);

    // Success: the edit is cleared and the comment shows at once.
    QTRY_VERIFY_WITH_TIMEOUT(bar()->messageEdit()->text().isEmpty(), 30000);
    // There is no wait of its own here: once the edit is empty, the bubble must already be there.
    QCOMPARE(bubbles().size(), 1);
    // The bubble puts one space before the text it is given.
    QCOMPARE(bubbles().first()->text(), QStringLiteral(" ") + text);
    QVERIFY(toastText().isEmpty());
}

void tst_BottomBarComments::refusalIsSilent_data()
{
    QTest::addColumn<bool>("serviceDown");
    QTest::newRow("refused") << false;
    QTest::newRow("service down") << true;
}

// Covers a service that says no and one that fails with status 500. Either way the text stays for
// another try, and even the message that comes with the refusal is not shown.
void tst_BottomBarComments::refusalIsSilent()
{
    QFETCH(bool, serviceDown);
    if (serviceDown)
        service().setFailure(commentPath(), FakeService::Status, 500);
    else
        service().setRoute(commentPath(), actionAnswer(QStringLiteral("0"), QStringLiteral("发言太快")));
    switchOn();
    signIn(QStringLiteral("bob"));
    bar()->messageEdit()->setText(QStringLiteral("再试"));
    QTest::mouseClick(bar()->sendButton(), Qt::LeftButton);
    QVERIFY(service().waitForRequests(1, 30000, commentPath()));
    // A recorded request only shows that the post arrived. The answer must be handled too before
    // the three checks below mean anything.
    QVERIFY(postsAnswered());
    QCOMPARE(bar()->messageEdit()->text(), QStringLiteral("再试"));
    QVERIFY(bubbles().isEmpty());
    QVERIFY(toastText().isEmpty());
}

void tst_BottomBarComments::postBeforeAnyPosition()
{
    switchOn();
    signIn(QStringLiteral("bob"));
    bar()->messageEdit()->setText(QStringLiteral("first"));
    QTest::mouseClick(bar()->sendButton(), Qt::LeftButton);
    QVERIFY(service().waitForRequests(1, 30000, commentPath()));
    const RecordedRequest request = service().requestsFor(commentPath()).first();
    // The raw target is searched to tell an empty playTime from a missing one. With no position
    // reported yet the value is empty, not 0.
    QVERIFY(request.rawTarget.contains("&playTime=&"));
    // The post is accepted all the same, which shows in the cleared edit.
    QTRY_VERIFY_WITH_TIMEOUT(bar()->messageEdit()->text().isEmpty(), 30000);
}

// The switch is turned off between the request and its answer. The answer still clears the hidden
// edit, but no bubble may appear.
void tst_BottomBarComments::answerAfterSwitchingOffShowsNoBubble()
{
    service().holdNext(commentPath());
    switchOn();
    signIn(QStringLiteral("bob"));
    bar()->messageEdit()->setText(QStringLiteral("late"));
    QTest::mouseClick(bar()->sendButton(), Qt::LeftButton);
    // Once the service holds the request, the post is surely out and unanswered, so the click
    // below falls between the two.
    QTRY_COMPARE_WITH_TIMEOUT(service().heldCount(), 1, 30000);
    QTest::mouseClick(bar()->popButton(), Qt::LeftButton);
    service().releaseHeld();
    QVERIFY(postsAnswered());
    QVERIFY(bar()->messageEdit()->text().isEmpty());
    QVERIFY(bubbles().isEmpty());
}

void tst_BottomBarComments::countOpensTheCommentPage_data()
{
    QTest::addColumn<QString>("trackId");
    QTest::addColumn<qint64>("pageId");
    QTest::newRow("service track") << "12345" << qint64(12345);
    // 3000000001 is more than 2147483647, the largest signed 32-bit number, so it survives only if
    // the id stays 64 bits wide all the way.
    QTest::newRow("id past 32 bits") << "3000000001" << qint64(3000000001LL);
    // This 17-digit key would fit into 64 bits, yet the page must get 0, so the conversion failing
    // is not what rules it out.
    QTest::newRow("local file's clock key") << "20261214161200123" << qint64(0);
    QTest::newRow("not a number") << "12a45" << qint64(0);
}

void tst_BottomBarComments::countOpensTheCommentPage()
{
    QFETCH(QString, trackId);
    QFETCH(qint64, pageId);
    playList({track(trackId, QStringLiteral("song"))});
    switchOn();
    // Starts at -1 so that a page opened with id 0 can be told from no page at all.
    qint64 musicId = -1;
    ModalCloser closer([&musicId](QWidget *dialog) {
        auto *page = qobject_cast<Comment_Dialog *>(dialog);
        if (page) {
            musicId = page->musicId();
            // Emits the page's signal by hand; the window must receive the same text unchanged in
            // its addMusic call, checked below.
            emit page->transferAddMusic(QStringLiteral("[{\"a\":\"1\"}]"));
        }
        // Closes whatever dialog turned up, not just the expected one, so that a wrong dialog
        // fails the comparison of names instead of staying open.
        dialog->close();
    });
    QTest::mouseClick(bar()->countButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList({"Comment_Dialog"}), 20000);
    QCOMPARE(musicId, pageId);
    QCOMPARE(m_window->main.calls, QStringList({"addMusic([{\"a\":\"1\"}])"}));

    // Nothing plays: nothing opens.
    playList({});
    QTest::mouseClick(bar()->countButton(), Qt::LeftButton);
    // Still the one dialog from before, so the second click added none.
    QCOMPARE(closer.seen.size(), 1);
}

void tst_BottomBarComments::bubbleShowsPlainText()
{
    // Lives on the stack with the column as its parent. It is destroyed first and leaves the
    // parent's list of children, so it is not deleted twice.
    BarrageItem bubble(m_window->column);
    bubble.init(QStringLiteral("<b>bold</b> &amp;"));
    QCOMPARE(bubble.text(), QStringLiteral(" <b>bold</b> &amp;"));
    QCOMPARE(bubble.height(), 23);
    QLabel *label = nullptr;
    // The label has no accessor, so it is found by its text. The check after the loop stops the
    // test before a null label is used.
    for (QLabel *l : bubble.findChildren<QLabel *>()) {
        if (l->text() == bubble.text())
            label = l;
    }
    QVERIFY(label);
    // With Qt's automatic format the tags would be taken as rich text; the plain format shows a
    // member's "<b>" as typed.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->minimumHeight(), 23);
    QCOMPARE(label->maximumHeight(), 23);
}

QTEST_MAIN(tst_BottomBarComments)
#include "tst_bottombar_comments.moc"
