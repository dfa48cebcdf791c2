// The account bar, the bottom bar and the mini window inside the real main
// window: comments shown as bubbles over the web view at their second,
// signing out through the window's relay, the exit entry leaving even when
// closing only hides, the mini window reached from the bar, and the bar's
// parts in the smallest window.

#include <QtTest>

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include "../windowtestsupport.h"
#include "player/mediaplayer.h"
#include "service/entity_comment.h"
#include "soundcore.h"
#include "web/barrageitem.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/pushbutton.h"
#include "window/mainrightbottomwidget2.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"
#include "window/miniwidget.h"
#include "account/userinfo_dialog.h"

class tst_AccountBarInWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commentsShowAtTheirSecond();
    void signOutThroughTheWindow();
    void exitEntryLeavesWhenClosingHides();
    void miniWindowFromTheBar();
    void barPartsKeepApartInTheSmallestWindow_data();
    void barPartsKeepApartInTheSmallestWindow();

private:
    MainRightTopWidget *bar() const { return m_window->rightWidget()->topWidget(); }
    MainRightBottomWidget2 *bottom() const { return m_window->rightWidget()->bottomWidget(); }
    QList<BarrageItem *> bubbles() const { return m_window->rightWidget()->findChildren<BarrageItem *>(); }

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

void tst_AccountBarInWindow::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
}

void tst_AccountBarInWindow::init()
{
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
}

void tst_AccountBarInWindow::cleanup()
{
    m_window.reset();
    WindowTest::clearQuit();
}

void tst_AccountBarInWindow::commentsShowAtTheirSecond()
{
    QTest::mouseClick(bottom()->popButton(), Qt::LeftButton);
    QVERIFY(GlobalVariables::g_ispop_message);

    // The playing track's comments as the player installs them: two at the
    // second second, one at the third.
    auto *comments = new QMap<QString, QList<Entity_Comment *> *>;
    const auto comment = [](const QString &text) {
        auto *c = new Entity_Comment;
        c->PLTXT = text;
        c->HYID = QStringLiteral("9");
        return c;
    };
    comments->insert(QStringLiteral("2"), new QList<Entity_Comment *>({comment(QStringLiteral("前奏")),
                                                                        comment(QStringLiteral("好听"))}));
    comments->insert(QStringLiteral("3"), new QList<Entity_Comment *>({comment(QStringLiteral("<i>plain</i>"))}));
    GlobalVariables::g_CommentList = comments;
    emit MediaPlayer::instance()->signal_downloadedPopMessage();
    QCOMPARE(bottom()->countButton()->text(), QStringLiteral("全部弹幕 2"));

    SoundCore *core = SoundCore::instance();
    emit core->stateChanged(Qmmp::Playing);
    emit core->elapsedChanged(1000);
    QVERIFY(bubbles().isEmpty());
    emit core->elapsedChanged(2000);
    QCOMPARE(bubbles().size(), 2);
    emit core->elapsedChanged(3000);
    QCOMPARE(bubbles().size(), 3);
    QStringList texts;
    for (BarrageItem *bubble : bubbles())
        texts << bubble->text();
    QVERIFY(texts.contains(QStringLiteral(" <i>plain</i>")));

    // Switched off: no new bubble, those shown fade on their own.
    QTest::mouseClick(bottom()->popButton(), Qt::LeftButton);
    comments->insert(QStringLiteral("4"), new QList<Entity_Comment *>({comment(QStringLiteral("late"))}));
    emit core->elapsedChanged(4000);
    QCOMPARE(bubbles().size(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(bubbles().isEmpty(), 30000);
}

void tst_AccountBarInWindow::signOutThroughTheWindow()
{
    Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    user->HYname = QStringLiteral("bob");
    user->HYVIP = QStringLiteral("1");
    GlobalVariables::systemSetting->currentuser_name = QStringLiteral("bob");
    GlobalVariables::systemSetting->password = QStringLiteral("secret");
    GlobalVariables::systemSetting->autologin = 1;
    WindowTest::store()->updateSetting_Field(QStringLiteral("password"), QStringLiteral("secret"));
    WindowTest::store()->updateSetting_Field(QStringLiteral("autologin"), 1);
    m_window->slot_logIned(QStringLiteral("bob"));
    QVERIFY(bar()->isShowingMember());
    QVERIFY(bar()->vipMark()->isVisible());

    QTest::mouseClick(bar()->userNameButton(), Qt::LeftButton);
    QVERIFY(bar()->userinfoDialog());
    QTest::mouseClick(bar()->userinfoDialog()->logoutButton(), Qt::LeftButton);

    QVERIFY(!bar()->isShowingMember());
    QVERIFY(bar()->loginButton()->isVisible());
    QVERIFY(!bar()->vipMark()->isVisible());
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QVERIFY(!GlobalVariables::g_CollectFolderList);
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("autologin")), QStringLiteral("0"));
    WindowTest::store()->getSystemSetting();
    QVERIFY(GlobalVariables::systemSetting->password.isEmpty());
    // The service's sign-out page goes to the web view.
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/HY_exitLogon.asp")));
}

void tst_AccountBarInWindow::exitEntryLeavesWhenClosingHides()
{
    GlobalVariables::systemSetting->close_exit = false;
    WindowTest::store()->updateSetting_Field(QStringLiteral("lasttab"), QStringLiteral("7"));
    std::unique_ptr<QMenu> menu(bar()->createMenu());
    QAction *exit = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("退出程序"))
            exit = action;
    }
    QVERIFY(exit);
    exit->trigger();
    // The exit sequence ran: it stored the page and closed the window.
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("lasttab")), QStringLiteral("0"));
    QVERIFY(!m_window->isVisible());
    // The stored choice is left as it was.
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("close_exit")), QStringLiteral("0"));
}

void tst_AccountBarInWindow::miniWindowFromTheBar()
{
    QTest::mouseClick(bar()->miniModeButton(), Qt::LeftButton);
    QPointer<MiniWidget> mini = m_window->miniWidget();
    QVERIFY(mini);
    QVERIFY(mini->isVisible());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 3);

    // Back through the mini window's normal-mode button.
    QTest::mouseClick(mini->normalButton(), Qt::LeftButton);
    QVERIFY(!mini->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);

    // Its close button, while closing hides, hides both windows.
    QTest::mouseClick(bar()->miniModeButton(), Qt::LeftButton);
    mini = m_window->miniWidget();
    QVERIFY(mini->isVisible());
    QTest::mouseClick(mini->closeButton(), Qt::LeftButton);
    QVERIFY(!mini->isVisible());
    QVERIFY(!m_window->isVisible());
}

void tst_AccountBarInWindow::barPartsKeepApartInTheSmallestWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<bool>("whole");
    QTest::newRow("short name") << "auditor" << "0" << true;
    QTest::newRow("long name, VIP") << "DJ小明的夜店慢摇舞曲专用账号2026" << "1" << false;
}

// In the window at the least width it allows, with a member shown, every
// part of the bar (browser buttons, picture, name, mark, red bag, window
// buttons) lies inside the bar, within the window, and none covers another:
// the name is shortened to the room left, and a short name, for which the
// gap after the browser buttons gives way, is shown whole.
void tst_AccountBarInWindow::barPartsKeepApartInTheSmallestWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, vip);
    QFETCH(bool, whole);
    m_window->resize(m_window->minimumWidth(), m_window->height());
    QTRY_COMPARE(m_window->width(), m_window->minimumWidth());
    Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    user->HYname = name;
    user->HYVIP = vip;
    m_window->slot_logIned(name);
    QVERIFY(bar()->isShowingMember());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QRect barInWindow(bar()->mapTo(m_window.get(), QPoint(0, 0)), bar()->size());
    QVERIFY2(m_window->rect().contains(barInWindow),
             qPrintable(QStringLiteral("the bar is %1 px wide in a window of %2").arg(bar()->width())
                            .arg(m_window->width())));
    const QList<QWidget *> windowButtons{bar()->listModeButton(), bar()->miniModeButton(), bar()->skinButton(),
                                         bar()->menuButton(), bar()->minimiseButton(), bar()->closeButton()};
    for (QWidget *button : windowButtons)
        QVERIFY2(button->isVisible(), qPrintable(button->toolTip()));
    QVERIFY(bar()->userNameButton()->isVisible());
    QCOMPARE(bar()->vipMark()->isVisible(), vip == QLatin1String("1"));

    const auto describe = [](const QWidget *w) {
        const QRect g = w->geometry();
        return QStringLiteral("%1 %2 at x %3..%4, y %5..%6").arg(QString::fromLatin1(w->metaObject()->className()),
                                                                 w->toolTip()).arg(g.left()).arg(g.right())
            .arg(g.top()).arg(g.bottom());
    };
    const QRect inBar(QPoint(0, 0), bar()->size());
    QList<QWidget *> parts;
    for (QWidget *child : bar()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            parts << child;
    }
    for (int i = 0; i < parts.size(); ++i) {
        QVERIFY2(inBar.contains(parts.at(i)->geometry()), qPrintable(describe(parts.at(i))));
        for (int j = i + 1; j < parts.size(); ++j)
            QVERIFY2(!parts.at(i)->geometry().intersects(parts.at(j)->geometry()),
                     qPrintable(describe(parts.at(i)) + QStringLiteral(" covers ") + describe(parts.at(j))));
    }
    const QPushButton *nameButton = bar()->userNameButton();
    QVERIFY(nameButton->width() >= nameButton->fontMetrics().horizontalAdvance(nameButton->text()));
    QCOMPARE(nameButton->text() == name, whole);
}

QTEST_MAIN(tst_AccountBarInWindow)
#include "tst_accountbar_inwindow.moc"
