#include "web/mainrightmiddlewidget.h"

#include "widgets/dialogowner.h"
#include "utility/membersession.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "service/entity_result.h"
#include "utility/globalvariables.h"
#include "web/barrageitem.h"
#include "webview/dorevapi.h"
#include "webview/linkpolicy.h"
#include "webview/webview.h"
#include "webview/webviewsetup.h"

namespace {

bool isDigits(const QString &text, bool emptyAllowed = false)
{
    if (text.isEmpty())
        return emptyAllowed;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A value put into a page address: encoded whole, so that "&", "=", "#",
// "%" or "/" in it cannot change the address around it.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

MainRightMiddleWidget::MainRightMiddleWidget(QWidget *parent)
    : QWidget(parent)
{
    m_bridge = new DorevApi(this);
    connectBridge();

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    // The block is one plain colour: as a tile it fills the same as a copy
    // scaled to the widget, which cost a smooth scaling at every start. It
    // is also what shows until the page view is made.
    QPalette palette;
    palette.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/sysButton/grey_block"))));
    setPalette(palette);
    setAutoFillBackground(true);

    installEventFilter(this);
    // The page view is made once the window the host sits in has first been
    // painted, whether or not the host itself is on show then.
    if (window() != this)
        window()->installEventFilter(this);
}

WebView *MainRightMiddleWidget::pageView()
{
    if (!m_pageView)
        createPageView(homeAddress());
    return m_pageView;
}

void MainRightMiddleWidget::createPageView(const QUrl &first)
{
    m_pageView = new WebView;
    QWidget *engineView = m_pageView->engineWidget();
    engineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(engineView, &QWidget::customContextMenuRequested, this, &MainRightMiddleWidget::ShowContextMenu);
    m_pageView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pageView->setLinkRule(LinkPolicy::forMainView);
    connect(m_pageView, &WebView::loadFinished, this, &MainRightMiddleWidget::pageLoadFinished);
    connect(m_pageView, &WebView::linkClicked, this, &MainRightMiddleWidget::openLinkSlot);
    connect(m_pageView, &WebView::windowRequested, this, &MainRightMiddleWidget::openLinkSlot);

    // The bridge is wired before the first page starts, so that no page can
    // come up without it.
    connect(m_pageView, &WebView::windowObjectCleared, this, &MainRightMiddleWidget::attachWindowObject);
    m_pageView->load(first);

    layout()->addWidget(m_pageView);
    if (isVisible())
        m_pageView->show();
}

MainRightMiddleWidget::~MainRightMiddleWidget()
{
    // A collect request still under way keeps running on the pool with its
    // own copies; only its hand-over to this host is dropped.
    for (auto *watcher : qAsConst(m_collectWatchers))
        watcher->disconnect(this);
    // The view goes with this widget's children, after this part of it is
    // gone; a page still loading then reports its end (and a frame its
    // clearing), which must not reach this host any more.
    if (m_pageView) {
        m_pageView->disconnect(this);
        m_pageView->engineWidget()->disconnect(this);
    }
}

// --- page loads --------------------------------------------------------------

void MainRightMiddleWidget::load(ServiceHosts::Role role, const QString &pathAndQuery)
{
    emit pageRequested();
    loadAddress(ServiceHosts::address(role, pathAndQuery));
}

void MainRightMiddleWidget::loadAddress(const QUrl &address)
{
    // A load asked for before the view exists is its first page.
    if (m_pageView)
        m_pageView->load(address);
    else
        createPageView(address);
}

QUrl MainRightMiddleWidget::homeAddress()
{
    return ServiceHosts::address(ServiceHosts::Content, QStringLiteral("/txt/index.htm"));
}

void MainRightMiddleWidget::loadHome()
{
    emit pageRequested();
    loadAddress(homeAddress());
}

void MainRightMiddleWidget::loadLogout()
{
    // The program's own, at a sign-out: it leaves the window as it is.
    loadAddress(ServiceHosts::address(ServiceHosts::Member, QStringLiteral("/HY_exitLogon.asp")));
}

void MainRightMiddleWidget::loadRadio()
{
    load(ServiceHosts::Content, QStringLiteral("/txt/dianTai/index.htm"));
}

void MainRightMiddleWidget::loadChongJiJinbi()
{
    load(ServiceHosts::Member, QStringLiteral("/payJB.asp"));
}

void MainRightMiddleWidget::loadChongJiDJBi()
{
    load(ServiceHosts::Member, QStringLiteral("/pay.asp"));
}

void MainRightMiddleWidget::loadUserCenter()
{
    load(ServiceHosts::Member, QStringLiteral("/userHome.asp"));
}

void MainRightMiddleWidget::loadDownloadRecords()
{
    load(ServiceHosts::Member, QStringLiteral("/downDJ.asp"));
}

void MainRightMiddleWidget::loadExtendVip()
{
    load(ServiceHosts::Member, QStringLiteral("/pay.asp"));
}

void MainRightMiddleWidget::loadAuthor(QString homeID, QString name)
{
    // Tracks without an uploader home id still open the uploader's page.
    if (!isDigits(homeID, true))
        return;
    load(ServiceHosts::Content,
         QStringLiteral("/txt/zhouZhe/index.asp?HYhomeID=%0&UPLOADHY=%1").arg(homeID, encoded(name)));
}

void MainRightMiddleWidget::loadRadio(QString id)
{
    if (!isDigits(id))
        return;
    load(ServiceHosts::Content, QStringLiteral("/txt/dianTai/%0.htm").arg(id));
}

void MainRightMiddleWidget::loadRadioZuoZhe(QString id)
{
    if (!isDigits(id))
        return;
    load(ServiceHosts::Content, QStringLiteral("/txt/zhouZhe/%0.htm").arg(id));
}

void MainRightMiddleWidget::uploadUserIcon()
{
    load(ServiceHosts::Member, QStringLiteral("/userHome.asp"));
}

void MainRightMiddleWidget::loadRedbag()
{
    load(ServiceHosts::Member, QStringLiteral("/hongbao.asp"));
}

void MainRightMiddleWidget::updateUserInfo()
{
    load(ServiceHosts::Member, QStringLiteral("/AQset.asp"));
}

void MainRightMiddleWidget::loadVIPSpecial1()
{
    load(ServiceHosts::Help, QStringLiteral("/help2014/1.htm"));
}

void MainRightMiddleWidget::loadVIPSpecial2()
{
    load(ServiceHosts::Help, QStringLiteral("/help2014/2.htm"));
}

void MainRightMiddleWidget::loadVIPSpecial3()
{
    load(ServiceHosts::Help, QStringLiteral("/help2014/3.htm"));
}

void MainRightMiddleWidget::loadVIPSpecial4()
{
    load(ServiceHosts::Help, QStringLiteral("/help2014/4.htm"));
}

void MainRightMiddleWidget::loadVIPSpecial5()
{
    // The fifth special is the help site's page 6.
    load(ServiceHosts::Help, QStringLiteral("/help2014/6.htm"));
}

void MainRightMiddleWidget::loadHelpCenter()
{
    load(ServiceHosts::Help, QStringLiteral("/help2014/"));
}

void MainRightMiddleWidget::loadComment()
{
    load(ServiceHosts::User, QStringLiteral("/yijian.asp"));
}

void MainRightMiddleWidget::loadIphone()
{
    load(ServiceHosts::Mobile, QStringLiteral("/iPhone.htm"));
}

void MainRightMiddleWidget::load_Android()
{
    load(ServiceHosts::Mobile, QStringLiteral("/android.htm"));
}

void MainRightMiddleWidget::loadForgetPassword()
{
    load(ServiceHosts::Member, QStringLiteral("/password.asp"));
}

void MainRightMiddleWidget::loadURL(QString url)
{
    // As every other load of the view: web pages only, never file: or a
    // scheme some other program on the desktop handles.
    const QUrl address(url, QUrl::TolerantMode);
    if (!LinkPolicy::isWebLink(address))
        return;
    emit pageRequested();
    loadAddress(address);
}

void MainRightMiddleWidget::loadURL(QString url, QString target)
{
    if (target == QLatin1String("blank"))
        LinkPolicy::openInBrowserOrSay(QUrl(url, QUrl::TolerantMode));
    else
        loadURL(url);
}

// --- link policy, menu, area ---------------------------------------------------

void MainRightMiddleWidget::openLinkSlot(QUrl url)
{
    pageView()->followLink(url);
}

QMenu *MainRightMiddleWidget::createContextMenu()
{
    auto *menu = new QMenu(this);
    WebView *view = pageView();
    const struct {
        WebEngine::Action action;
        const char *text;
    } entries[] = {
        {WebEngine::Action::Cut, "剪切"},
        {WebEngine::Action::Copy, "复制"},
        {WebEngine::Action::Paste, "粘贴"},
    };
    bool first = true;
    for (const auto &entry : entries) {
        QAction *action = view->pageAction(entry.action);
        if (!action)
            continue;
        if (!first)
            menu->addSeparator();
        first = false;
        action->setText(QString::fromUtf8(entry.text));
        menu->addAction(action);
    }
    return menu;
}

void MainRightMiddleWidget::ShowContextMenu(QPoint point)
{
    // Without the engine there is no page to cut from or paste into.
    if (!pageView()->hasEngine())
        return;
    const QPoint at = pageView()->engineWidget()->mapToGlobal(point);
    const QPointer<QMenu> menu = createContextMenu();
    menu->exec(at);
    // The menu's loop may take the host (and the menu with it) away: after
    // it, only the guarded menu is read.
    if (menu)
        menu->deleteLater();
}

bool MainRightMiddleWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Resize && m_pageView)
        m_pageView->setGeometry(0, 0, width(), height());
    if (event->type() == QEvent::Paint && watched == window() && !m_pageView && !m_pageViewAsked) {
        // On the next turn of the event loop: after this paint has reached
        // the screen, not within it.
        m_pageViewAsked = true;
        QTimer::singleShot(0, this, [this] { pageView(); });
        if (watched != this)
            watched->removeEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

void MainRightMiddleWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    GlobalVariables::g_PopMessageWidth = width();
    GlobalVariables::g_PopMessageHeight = height();
}

// --- comment bubbles -------------------------------------------------------------

QPoint MainRightMiddleWidget::barragePosition(int width, int height, quint32 r1, quint32 r2)
{
    // The bubble lands 50 px inside the area on each side. An area of 100 px
    // or less (also before the first resize, when it is 0 x 0) leaves no
    // room for that: the bubble goes to the middle of that axis instead of
    // dividing by zero or by a negative size.
    const int spanX = width - 100;
    const int spanY = height - 100;
    const int x = spanX > 0 ? int(r2 % quint32(spanX)) + 50 : qMax(0, width / 2);
    const int y = spanY > 0 ? int(r1 % quint32(spanY)) + 50 : qMax(0, height / 2);
    return QPoint(x, y);
}

void MainRightMiddleWidget::sendMessage(QString text, QString)
{
    if (!GlobalVariables::g_ispop_message)
        return;

    // The bubbles float over the whole right column, the host's parent; a
    // host on its own shows them over itself.
    QWidget *column = parentWidget() ? parentWidget() : this;
    auto *bubble = new BarrageItem(column);
    bubble->init(text);
    bubble->show();

    // A child of the bubble, so that a bubble taken down with its column
    // takes its animation along.
    auto *fade = new QPropertyAnimation(bubble, "windowOpacity", bubble);
    fade->setStartValue(1);
    fade->setEndValue(0);
    fade->setDuration(5000);
    fade->setEasingCurve(QEasingCurve::Linear);
    connect(fade, &QAbstractAnimation::finished, bubble, &QObject::deleteLater);

    // A generator of its own, seeded once: the process-wide one drives the
    // shuffled play orders and is left alone, and seeding per bubble put
    // every comment of one second on the same spot.
    static QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    const quint32 r1 = random.generate();
    const quint32 r2 = random.generate();
    QPoint at = barragePosition(GlobalVariables::g_PopMessageWidth, GlobalVariables::g_PopMessageHeight, r1, r2);
    // A long comment near the right edge is moved left so it shows whole.
    const int room = qMax(GlobalVariables::g_PopMessageWidth, column->width()) - bubble->width();
    if (room >= 0 && at.x() > room)
        at.setX(room);
    bubble->move(at);

    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainRightMiddleWidget::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}

void MainRightMiddleWidget::setMemberSession(MemberSession *session)
{
    connect(session, &MemberSession::signOutAnnounced, this, &MainRightMiddleWidget::loadLogout);
}
