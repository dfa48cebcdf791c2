// sonvi_accountbar_screenshots OUTPUT_FOLDER: shows the right column (the
// account bar, a page of the fake service in the web view and the bottom
// bar) on the window's skin, and the mini window, in a real X window, and
// saves what the screen shows:
//   accountbar-signed-out.png   the column with nobody signed in
//   accountbar-signed-in.png    after the automatic sign-in of a VIP member
//   accountbar-names.png        the bar with a short and with a long member name,
//                               760 and 658 px wide
//   bottombar-bubbles.png       comments switched on, bubbles over the page,
//                               the sleep timer counting
//   miniwindow.png              the mini window playing, volume popup open
//   miniwindow-menu.png         the mini window's menu
// Run it under Xvfb (scripts/screenshot-accountbar).

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

#include "../../support/screenshotsupport.h"
#include "accountbartestsupport.h"
#include "player/mediaplayer.h"
#include "service/entity_comment.h"
#include "soundcore.h"
#include "widgets/pushbutton.h"
#include "widgets/textscroller.h"
#include "window/dock.h"
#include "window/miniwidget.h"
#include "account/welcomewidget.h"

using namespace AccountBarTest;

namespace {

// The main window's own background: the skin picture over the whole window.
class SkinnedWindow : public FakeMainWindow
{
protected:
    // Stretches the skin picture over the whole window. It is painted before the child widgets, so
    // it shows wherever the column leaves its own background open.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPixmap picture(QStringLiteral(":/skin/skin_3_big"));
        painter.drawPixmap(rect(), picture, picture.rect());
    }
};

// Builds the page the web view loads from the fake service, with no outside images, so that each
// run shows the same content.
QByteArray homePage()
{
    QString cards;
    const QStringList titles = {QStringLiteral("2026 全中文慢摇串烧"), QStringLiteral("夜店电音 Club Mix"),
                                QStringLiteral("车载 DJ 舞曲精选"), QStringLiteral("经典老歌 Remix"),
                                QStringLiteral("Progressive House 专辑"), QStringLiteral("抖音热门 DJ 版")};
    // One colour for each title, used with the same index, so both lists must keep the same
    // length.
    const QStringList colours = {QStringLiteral("#3d9bff"), QStringLiteral("#7b61ff"), QStringLiteral("#1fa463"),
                                 QStringLiteral("#f1b524"), QStringLiteral("#e5484d"), QStringLiteral("#1f6fd1")};
    for (int i = 0; i < titles.size(); ++i) {
        // arg() fills the lowest numbers first: %0 takes the title, %1 the colour, and the second
        // call puts the play count into %2. For i = 2 that count is 12000 + 2 * 3471 = 18942.
        cards += QStringLiteral("<div class=card><div class=cover style=\"background:linear-gradient(135deg,%1,#16181d)\">"
                                "<span>&#9835;</span></div><div class=t>%0</div><div class=s>DJ小明 · %2 次播放</div></div>")
                     .arg(titles.at(i), colours.at(i))
                     .arg(12000 + i * 3471);
    }
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sonvi</title><style>"
               "body{margin:0;font-family:sans-serif;background:#12151c;color:#dfe6f0}"
               ".hero{margin:16px 18px;height:120px;border-radius:8px;"
               "background:linear-gradient(120deg,#1f6fd1,#7b61ff);padding:18px 22px;box-sizing:border-box}"
               ".hero h1{margin:0 0 6px;font-size:24px}.hero p{margin:0;color:#e8eaf0;font-size:13px}"
               "h2{font-size:15px;margin:14px 18px 8px;color:#fff}"
               ".grid{display:flex;flex-wrap:wrap;margin:0 10px}"
               ".card{width:30%%;margin:0 1.5%% 14px;}"
               ".cover{height:70px;border-radius:6px;display:flex;align-items:center;justify-content:center}"
               ".cover span{font-size:30px;color:rgba(255,255,255,.8)}"
               ".t{font-size:13px;margin-top:6px;color:#fff}.s{font-size:11px;color:#a3a9b6}"
               "</style></head><body><div class=hero><h1>今日推荐</h1><p>每日更新的 DJ 舞曲 · 高音质 320k 与无损试听</p></div>"
               "<h2>热门舞曲</h2><div class=grid>%0</div></body></html>")
        .arg(cards)
        .toUtf8();
}

// Draws the member's picture in memory and returns it as PNG bytes, so the service can hand it out
// without a file on disk.
QByteArray avatar()
{
    // A new QImage holds undefined pixels. The gradient fill below covers the full 120 x 120, so
    // none of them reach the PNG.
    QImage image(120, 120, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 120, 120);
    gradient.setColorAt(0, QColor(0xf1, 0xb5, 0x24));
    gradient.setColorAt(1, QColor(0xe5, 0x48, 0x4d));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(54);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("明"));
    // The painter has to let go of the image before it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The area is given in the window's own coordinates and turned into screen coordinates here. It
// may start at negative values or reach past the window, which is how the mini window's
// surroundings get into its pictures.
bool save(const QWidget *window, const QRect &area, const QString &path)
{
    return Screenshot::save(path, QRect(window->mapToGlobal(area.topLeft()), area.size()));
}

// Keeps the event loop turning for at least the given time. A plain sleep would stop the timers,
// network answers and repaints that the next picture waits for.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// Returns 2 without an output folder, and 1 when the environment fails or a step goes wrong. The
// steps are joined with &=, which does not short-circuit, so one failed picture does not keep the
// later ones from being taken.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = Screenshot::outputFolder(argc, argv);
    if (out.isEmpty())
        return 2;
    Screenshot::dressAsProgram(&app);

    Environment env;
    if (!env.isValid())
        return 1;
    FakeService &service = env.service();
    // The routes are in place before the first Window exists, because building a Window can
    // already send requests. The picture's address is made from baseUrl(), so it points at this
    // same service.
    service.setRoute(homePath(), homePage(), 200, "text/html; charset=utf-8");
    service.setFile(QStringLiteral("/pic/xiaoming.png"), avatar(), "image/png");
    service.setRoute(loginPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("欢迎回来"), QStringLiteral("DJ小明"),
                                               QStringLiteral("1"), service.baseUrl() + QStringLiteral("/pic/xiaoming.png")));
    service.setRoute(foldersPath(), folderAnswer({{QStringLiteral("11"), QStringLiteral("默认歌单")}}));
    // The application is the parent and deletes the player at the end.
    new MediaPlayer(&app);
    resetState();
    bool ok = true;

    // --- the column, signed out ----------------------------------------------------
    auto window = std::make_unique<Window>();
    // The column is lifted out of its Window and put into this one, so that it is captured on the
    // skin.
    auto skinned = std::make_unique<SkinnedWindow>();
    skinned->setWindowFlags(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(skinned.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->column->setParent(skinned.get());
    layout->addWidget(window->column);
    // Has to name the bar that is on screen now, because slot_logIned() is called on this window
    // further down. It is set again when the second Window brings a new bar.
    skinned->accountBar = window->column->topBar;
    skinned->setGeometry(20, 20, 760, 540);
    skinned->show();
    ok &= QTest::qWaitForWindowExposed(skinned.get());
    settle(1500);
    // The top 44 pixels of the column, also used below as the height of each row in the picture of
    // names.
    const QRect barArea(0, 0, 760, 44);
    ok &= save(skinned.get(), skinned->rect(), out + QStringLiteral("/accountbar-signed-out.png"));
    ok &= save(skinned.get(), barArea, out + QStringLiteral("/accountbar-signed-out-bar.png"));

    // --- signed in by the automatic sign-in --------------------------------------------
    skinned->hide();
    // The column leaves the skinned window and its layout before the Window it came from is
    // destroyed, since the skinned window lives on and takes the next column.
    window->column->setParent(nullptr);
    window.reset();
    // The account and the day count are set before the Window is built, because its constructor
    // starts the automatic sign-in and reads both.
    storeAccount(QStringLiteral("DJ小明"), QStringLiteral("secret"));
    GlobalVariables::systemSetting->days = 128;
    window = std::make_unique<Window>();
    window->column->setParent(skinned.get());
    layout->addWidget(window->column);
    skinned->accountBar = window->column->topBar;
    skinned->show();
    MainRightTopWidget *bar = window->column->topBar;
    QElapsedTimer clock;
    clock.start();
    // Waits for the sign-in and for the picture and folders that follow it, but no longer than 10
    // seconds. Running out of time is no failure here: the picture is then taken of whatever the
    // bar shows.
    while ((bar->autoLoginRunning() || bar->pictureDownloadRunning() || bar->folderFetchesRunning())
           && clock.elapsed() < 10000)
        settle(50);
    settle(1500);
    // The welcome panel exists only after a successful sign-in, hence the check. It is hidden to
    // keep it out of the picture, and the short wait after it lets the uncovered part repaint.
    if (WelcomeWidget *welcome = bar->welcomeWidget())
        welcome->hide();
    settle(200);
    ok &= save(skinned.get(), skinned->rect(), out + QStringLiteral("/accountbar-signed-in.png"));
    ok &= save(skinned.get(), barArea, out + QStringLiteral("/accountbar-signed-in-bar.png"));

    // --- a short and a long member name, in the bar at this width and at the
    // width it has in the program's smallest window ----------------------------------------
    {
        // Four rows of 44 pixels, two widths times two names, at tops 0, 44, 88 and 132. The black
        // fill stays visible to the right of the 658-pixel rows, where 102 pixels are left over.
        QImage names(760, 4 * 44, QImage::Format_ARGB32);
        names.fill(Qt::black);
        QPainter painter(&names);
        int top = 0;
        for (int width : {760, 658}) {
            skinned->resize(width, skinned->height());
            for (const QString &name : {QStringLiteral("auditor"), QStringLiteral("DJ小明的夜店慢摇舞曲专用账号2026")}) {
                // signIn() sets the member's data first, then slot_logIned() makes the bar show
                // it. The other way round the bar would still read the previous member.
                signIn(name, QStringLiteral("1"));
                skinned->slot_logIned(name);
                settle(300);
                const QPoint at = skinned->mapToGlobal(QPoint());
                // Window 0 stands for the whole screen, so the strip is addressed by its screen
                // position and is only as wide as the window is at that moment.
                painter.drawPixmap(0, top, QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), width,
                                                                                       barArea.height()));
                top += 44;
            }
        }
        painter.end();
        ok &= names.save(out + QStringLiteral("/accountbar-names.png"));
        // Back to the width that the later pictures are taken at.
        skinned->resize(760, skinned->height());
    }

    // --- bubbles over the page and the sleep timer ----------------------------------------
    MainRightBottomWidget2 *bottom = window->column->bottomBar;
    QTest::mouseClick(bottom->popButton(), Qt::LeftButton);
    // Nothing is really playing, so the position is announced by hand: 75000 ms is 1:15, the
    // moment one of the comments below speaks of.
    emit SoundCore::instance()->elapsedChanged(75000);
    // Twelve entries with the keys "0", "7" and so on up to "77", each with an empty list. The
    // bubbles themselves do not come from here but are sent to the web host below.
    auto *comments = new QMap<QString, QList<Entity_Comment *> *>;
    for (int i = 0; i < 12; ++i)
        comments->insert(QString::number(i * 7), new QList<Entity_Comment *>);
    GlobalVariables::g_CommentList = comments;
    bottom->updatePopCount();
    bottom->slotTimeCount(QStringLiteral("30"), QString());
    // Called by name through the meta-object. The bar lives in this thread, so the call runs at
    // once and its effect is there for the next picture.
    QMetaObject::invokeMethod(bottom, "updateTimeCount");
    // The seventh text carries a bold tag on purpose: the picture should show the tag as typed and
    // no bold words.
    const QStringList texts = {QStringLiteral("这首前奏太燃了！"), QStringLiteral("1分15秒的鼓点绝了"),
                               QStringLiteral("单曲循环中~"), QStringLiteral("开车必备"),
                               QStringLiteral("DJ小明yyds"), QStringLiteral("来自深圳的打卡"),
                               QStringLiteral("<b>不是粗体</b> 原样显示"), QStringLiteral("副歌一响全场起立")};
    // The host draws each bubble's place from a generator seeded with the
    // time in ms: bubbles sent in the same ms would cover each other.
    for (const QString &text : texts) {
        window->column->webHost->sendMessage(text, QString());
        settle(7);
    }
    settle(150);
    ok &= save(skinned.get(), skinned->rect(), out + QStringLiteral("/bottombar-bubbles.png"));

    // --- the mini window --------------------------------------------------------------------
    skinned->hide();
    // A full-screen backdrop behind the mini window, so the margin around it does not show a bare
    // screen.
    Screenshot::Desktop desktop;
    desktop.setWindowFlags(Qt::FramelessWindowHint);
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    ok &= QTest::qWaitForWindowExposed(&desktop);
    Dock::instance()->setMainWidget(skinned.get());
    auto mini = std::make_unique<MiniWidget>(skinned.get());
    mini->showWidget();
    ok &= QTest::qWaitForWindowExposed(mini.get());
    // Leaves room above for the 30-pixel margin of the pictures: they then start at screen row 10
    // and not above the screen.
    mini->move(mini->x(), 40);
    mini->title()->setText(QStringLiteral("DJ小明 - 2026 全中文慢摇串烧"));
    emit SoundCore::instance()->stateChanged(Qmmp::Playing);
    emit SoundCore::instance()->elapsedChanged(75000);
    mini->speak_button_Clicked();
    settle(700);
    // A margin of 30 pixels on each side, hence 60 more in width and height. The volume popup is a
    // separate window, and is caught only because the screen is captured.
    const QRect miniArea(-30, -30, mini->width() + 60, mini->height() + 60);
    ok &= save(mini.get(), miniArea, out + QStringLiteral("/miniwindow.png"));

    // The same button again puts the volume popup away before the menu opens.
    mini->speak_button_Clicked();
    // Set up before the menu is opened, because these steps run from the event loop while it is
    // open. They have to be over when bntLogo_Clicked() returns, as only 200 ms of event handling
    // follow it. The captured locals all live until main() ends.
    QTimer::singleShot(600, [&]() {
        // Null when no popup is open or when it is not a menu. The submenu is then skipped, but
        // the picture is still taken.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            for (QAction *action : menu->actions()) {
                if (action->menu() && action->text() == QStringLiteral("透明度")) {
                    menu->setActiveAction(action);
                    // popup() returns at once, unlike exec(), so the timer for the picture below
                    // can still be set. The submenu opens at the right edge of its entry.
                    action->menu()->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
                }
            }
        }
        QTimer::singleShot(400, [&]() {
            ok &= save(mini.get(), QRect(-30, -30, mini->width() + 250, 330), out + QStringLiteral("/miniwindow-menu.png"));
            // Closes the innermost popup first and then the menu under it, until none is left, so
            // that the menu call can end.
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
    });
    mini->bntLogo_Clicked();
    settle(200);
    return ok ? 0 : 1;
}
