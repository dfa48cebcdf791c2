/*
 * Builds the right column and wires its three parts together. Signals come up from the account bar
 * and the web host; those the main window must act on are emitted again, while requests for a page
 * or a browser step end here as a call on the web host. The slots hold no state of their own,
 * apart from a flag that lets just the first finished page load be reported. The parts exist from
 * the constructor on, and the dialog owner is handed to them afterwards in a separate call.
 */
#include "window/mainrightwidget.h"

#include <QVBoxLayout>

#include "utility/startupclock.h"
#include "web/mainrightmiddlewidget.h"
#include "webview/servicehosts.h"
#include "webview/webview.h"
#include "window/mainrightbottomwidget2.h"
#include "window/mainrighttopwidget.h"

MainRightWidget::MainRightWidget(QWidget *parent)
    : QWidget(parent)
{
    // The parts are made with their parent and laid out once all are built,
    // as in the left column.
    m_topWidget = new MainRightTopWidget(this);
    // Signal to signal: the column adds nothing and just passes these on. A minWidget from the bar
    // becomes the column's minWidget, which MainWidget connects to showMinimized().
    connect(m_topWidget, &MainRightTopWidget::minWidget, this, &MainRightWidget::minWidget);
    connect(m_topWidget, &MainRightTopWidget::changeSkin, this, &MainRightWidget::changeSkin);
    connect(m_topWidget, &MainRightTopWidget::changeColorSkin, this, &MainRightWidget::changeColorSkin);
    connect(m_topWidget, &MainRightTopWidget::changeSkinOpacity, this, &MainRightWidget::changeSkinOpacity);
    // From here on the bar's signals end in slots of this class, because the web host that answers
    // them is a sibling the bar does not know.
    connect(m_topWidget, &MainRightTopWidget::browserLeft, this, &MainRightWidget::left_button_WebBrowser_Click);
    connect(m_topWidget, &MainRightTopWidget::browserRight, this, &MainRightWidget::right_button_WebBrowser_Click);
    connect(m_topWidget, &MainRightTopWidget::browserRefresh, this, &MainRightWidget::refresh_button_WebBrowser_Click);
    connect(m_topWidget, &MainRightTopWidget::browserHome, this, &MainRightWidget::home_button_WebBrowser_Click);
    connect(m_topWidget, &MainRightTopWidget::special1Requested, this, &MainRightWidget::slot_Special1);
    connect(m_topWidget, &MainRightTopWidget::special2Requested, this, &MainRightWidget::slot_Special2);
    connect(m_topWidget, &MainRightTopWidget::special3Requested, this, &MainRightWidget::slot_Special3);
    connect(m_topWidget, &MainRightTopWidget::special4Requested, this, &MainRightWidget::slot_Special4);
    connect(m_topWidget, &MainRightTopWidget::special5Requested, this, &MainRightWidget::slot_Special5);
    connect(m_topWidget, &MainRightTopWidget::helpCenterRequested, this, &MainRightWidget::slot_HelpCenter);
    connect(m_topWidget, &MainRightTopWidget::commentRequested, this, &MainRightWidget::slot_Comment);
    connect(m_topWidget, &MainRightTopWidget::mobileSiteRequested, this, &MainRightWidget::slot_Sonvi);
    connect(m_topWidget, &MainRightTopWidget::chongJiRequested, this, &MainRightWidget::slot_ChongJi);
    connect(m_topWidget, &MainRightTopWidget::buyJinBiRequested, this, &MainRightWidget::slot_BuyJinBi);
    connect(m_topWidget, &MainRightTopWidget::userCenterRequested, this, &MainRightWidget::slot_UserCenter);
    connect(m_topWidget, &MainRightTopWidget::extendVipRequested, this, &MainRightWidget::slot_ExtendVip);

    // The marks stand on both sides of the web host's construction, so its share of the start-up
    // time can be told from the bar's.
    StartupClock::mark("right column: top bar made");
    m_middleWidget = new MainRightMiddleWidget(this);
    StartupClock::mark("right column: web view made");
    // The host makes its page view, and asks for the home page, once the
    // window has first been painted; this does not make it any sooner.
    connect(m_middleWidget, &MainRightMiddleWidget::pageLoadFinished, this, &MainRightWidget::pageLoadFinished);
    // The one music signal that goes through a slot: addMusic() is public and emits
    // transferAddMusic itself, so a direct caller and the pages take the same way out.
    connect(m_middleWidget, &MainRightMiddleWidget::transferAddMusic, this, &MainRightWidget::addMusic);
    connect(m_middleWidget, &MainRightMiddleWidget::transferAddRadio, this, &MainRightWidget::transferAddRadio);
    connect(m_middleWidget, &MainRightMiddleWidget::transferAddMusicWithFolder, this,
            &MainRightWidget::transferAddMusicWithFolder);
    connect(m_middleWidget, &MainRightMiddleWidget::transferAppenMusic, this, &MainRightWidget::transferAppenMusic);
    connect(m_middleWidget, &MainRightMiddleWidget::transferAppenMusicWidhFolder, this,
            &MainRightWidget::transferAppenMusicWidhFolder);
    connect(m_middleWidget, &MainRightMiddleWidget::transferCollectMusic, this, &MainRightWidget::transferCollectMusic);
    connect(m_middleWidget, &MainRightMiddleWidget::transferCollectZuoZhe, this, &MainRightWidget::transferCollectZuoZhe);
    connect(m_middleWidget, &MainRightMiddleWidget::transferCollectRadio, this, &MainRightWidget::transferCollectRadio);

    m_bottomWidget = new MainRightBottomWidget2(this);

    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // A bar is never lower than it was made nor than it asks to be; the web
    // area takes the rest.
    m_topWidget->setMinimumHeight(m_topWidget->height());
    // height() is read before the layout exists, while the bar still has the height it was made
    // with; once laid out, it would give whatever the layout had assigned.
    m_bottomWidget->setMinimumHeight(m_bottomWidget->height());
    // The stretch factors 0, 1, 0 give spare height to the web host alone. With bars of 70 and 40
    // pixels in a column 600 high, it gets 490.
    layout->addWidget(m_topWidget, 0);
    layout->addWidget(m_middleWidget, 1);
    layout->addWidget(m_bottomWidget, 0);
    // The parts are children of this widget already, so installing the layout changes no parent;
    // the widget now owns the layout.
    setLayout(layout);
}

// Call it once the column is built, as MainWidget does straight after making it; before this call
// the parts have no owner from here to open dialogs with.
void MainRightWidget::setDialogOwner(DialogOwner *dialogs)
{
    m_topWidget->setDialogOwner(dialogs);
    m_middleWidget->setDialogOwner(dialogs);
    m_bottomWidget->setDialogOwner(dialogs);
}

// The parts are children, deleted by the base class destructor after this body has run, so the web
// host still exists for the disconnect. The null slot stands for whatever slot of this object is
// connected to that signal.
MainRightWidget::~MainRightWidget()
{
    // A page still loading is cut off by the window going away; that is no
    // first page.
    disconnect(m_middleWidget, &MainRightMiddleWidget::pageLoadFinished, this, nullptr);
}

void MainRightWidget::pageLoadFinished(bool ok)
{
    // Every later load ends here. A failed first load counts too: if the first page fails and the
    // second succeeds, the one report sent is firstPageFinished(false).
    if (m_firstPageLoaded)
        return;
    // Set before the emit, so that a receiver asking firstPageLoaded() already gets true, and a
    // load that ends during the emit is not reported a second time.
    m_firstPageLoaded = true;
    StartupClock::mark(ok ? "first page loaded" : "first page failed");
    qDebug("MainRightWidget: first page loaded (%s)", ok ? "ok" : "failed");
    emit firstPageFinished(ok);
}

void MainRightWidget::addMusic(QString musicList)
{
    emit transferAddMusic(musicList);
}

void MainRightWidget::left_button_WebBrowser_Click()
{
    // The step is taken in the page view's own history; the column keeps no list of visited pages.
    m_middleWidget->pageView()->triggerAction(WebEngine::Action::Back);
}

void MainRightWidget::right_button_WebBrowser_Click()
{
    m_middleWidget->pageView()->triggerAction(WebEngine::Action::Forward);
}

void MainRightWidget::refresh_button_WebBrowser_Click()
{
    m_middleWidget->pageView()->triggerAction(WebEngine::Action::Reload);
}

void MainRightWidget::home_button_WebBrowser_Click()
{
    // Home is a page to load, not a step in the history, so it goes to the host and not to the
    // view as an action.
    m_middleWidget->loadHome();
}

void MainRightWidget::slot_ChongJi()
{
    // Reached from the member popup: signal_ChongJi, then the bar's chongJiRequested, then this
    // slot. slot_BuyJinBi() below has the same route but loads a different page.
    m_middleWidget->loadChongJiDJBi();
}

void MainRightWidget::slot_BuyJinBi()
{
    m_middleWidget->loadChongJiJinbi();
}

void MainRightWidget::slot_UserCenter()
{
    m_middleWidget->loadUserCenter();
}

void MainRightWidget::slot_ExtendVip()
{
    m_middleWidget->loadExtendVip();
}

void MainRightWidget::slot_Special1()
{
    // The numbers 1 to 5 follow the order of the entries in the bar's VIP submenu, so this one
    // explains how VIP and ordinary members differ. Reordering one side alone would open the wrong
    // explanation.
    m_middleWidget->loadVIPSpecial1();
}

void MainRightWidget::slot_Special2()
{
    m_middleWidget->loadVIPSpecial2();
}

void MainRightWidget::slot_Special3()
{
    m_middleWidget->loadVIPSpecial3();
}

void MainRightWidget::slot_Special4()
{
    m_middleWidget->loadVIPSpecial4();
}

void MainRightWidget::slot_Special5()
{
    m_middleWidget->loadVIPSpecial5();
}

void MainRightWidget::slot_HelpCenter()
{
    m_middleWidget->loadHelpCenter();
}

QString MainRightWidget::feedbackAddress()
{
    // Host and path are joined by ServiceHosts, so the host is not written here. Being static, the
    // address can be asked for without a column.
    return ServiceHosts::address(ServiceHosts::User, QStringLiteral("/yijian.asp")).toString();
}

QString MainRightWidget::mobileSiteAddress()
{
    return ServiceHosts::address(ServiceHosts::Mobile, QStringLiteral("/")).toString();
}

void MainRightWidget::slot_Comment()
{
    // The target "blank" is what sends the page to the system browser instead of the web view.
    m_middleWidget->loadURL(feedbackAddress(), QStringLiteral("blank"));
}

void MainRightWidget::slot_Sonvi()
{
    m_middleWidget->loadURL(mobileSiteAddress(), QStringLiteral("blank"));
}

void MainRightWidget::slot_Comment_Button()
{
    // Not the same as slot_Comment(): the host chooses the page itself, and no address or target
    // is passed from here.
    m_middleWidget->loadComment();
}

void MainRightWidget::slot_Newguide_Button()
{
}

void MainRightWidget::slot_Iphone_Button()
{
    // Here too the host knows the address, unlike slot_Sonvi(), which builds its own.
    m_middleWidget->loadIphone();
}

void MainRightWidget::slot_Android_Button()
{
    m_middleWidget->load_Android();
}
