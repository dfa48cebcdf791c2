// Shows the program's main window the way a member sees it and saves
// pictures of the screen: a local list of generated tracks in the left
// column, one of them playing, and a page of the fake service in the web
// view; then the same window shrunk to the left column.
//
//   sonvi_window_screenshot <output folder>
//
// Run under a real X server (scripts/screenshot-window runs it under
// Xvfb). Not a test.

#include <QApplication>
#include <QFile>
#include <QWebView>

#include "../../support/screenshotsupport.h"
#include "../windowpictures.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "web/mainrightmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"

namespace {

// Puts the page together from eight cards, five chart rows and a fixed frame with the styles.
// Covers are CSS gradients and links lead to "#", so the page needs no second file from the
// service.
QByteArray servicePage()
{
    QByteArray cards;
    const char *const titles[] = {"夜店热播 Electro House 串烧",   "午夜慢摇 Deep House 精选", "车载低音 Bass Boost",
                                  "中文舞曲 DJ 版 2024",           "Progressive Trance 现场", "Future Bass 节奏控",
                                  "经典复古 Disco 回忆",           "Hardstyle 能量全开"};
    const char *const djs[] = {"DJ小鱼", "DJ阿哲", "DJ Kevin", "DJ麦子", "DJ Lily", "DJ Ray", "DJ老K", "DJ Nova"};
    const char *const colors[] = {"#ff416c,#ff4b2b", "#1fa2ff,#12d8fa", "#f7971e,#ffd200", "#8e2de2,#4a00e0",
                                  "#11998e,#38ef7d", "#fc466b,#3f5efb", "#c94b4b,#4b134f", "#00c6ff,#0072ff"};
    // The three lists are read side by side, so each needs at least eight entries; a shorter one
    // would be read past its end.
    for (int i = 0; i < 8; ++i) {
        // The three texts go in with a single arg() call, which does not look for markers inside
        // the inserted text. The number then fills the remaining %4: 12 for the first card, 61 for
        // the eighth (12 + 7 * 7).
        cards += QStringLiteral("<div class=card><div class=cover style=\"background:linear-gradient(135deg,%1)\">"
                                "<span class=play>&#9654;</span></div><div class=t>%2</div><div class=d>%3 · %4万次播放</div></div>")
                     .arg(QLatin1String(colors[i]), QString::fromUtf8(titles[i]), QString::fromUtf8(djs[i]))
                     .arg(12 + i * 7)
                     .toUtf8();
    }
    QByteArray rows;
    const char *const chart[] = {"Animals (Martin Garrix Remix)", "最美的期待 DJ 版", "Faded (Club Mix)",
                                 "野狼 Disco 加长版", "Tremor 2024 Bootleg"};
    for (int i = 0; i < 5; ++i) {
        // Each arg() fills the lowest marker still left, so the order of the calls matters, and a
        // title holding a marker such as %3 would upset the row. The fifth row becomes number 5
        // with the length 7:46. The seconds run from 10 to 46, so they need no leading zero.
        rows += QStringLiteral("<tr><td class=n>%1</td><td>%2</td><td class=g>%3:%4</td><td class=g>320k</td></tr>")
                    .arg(i + 1)
                    .arg(QString::fromUtf8(chart[i]))
                    .arg(3 + i)
                    .arg(10 + i * 9)
                    .toUtf8();
    }
    // No arg() is applied to this part, so the percent sign in the table's width stays as written.
    // The pieces are UTF-8 bytes throughout, matching the charset in the page's head.
    return QByteArrayLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sonvi 高音质DJ</title><style>"
               "body{margin:0;font-family:'WenQuanYi Micro Hei',sans-serif;background:#11151f;color:#dfe6f0}"
               ".nav{padding:14px 24px;background:#0b0e15;font-size:14px}"
               ".nav a{color:#9aa6b8;text-decoration:none;margin-right:26px}.nav a.on{color:#ffb400;border-bottom:2px solid #ffb400;padding-bottom:4px}"
               ".banner{margin:16px 24px;height:120px;border-radius:8px;background:linear-gradient(120deg,#2b5876,#4e4376);"
               "padding:34px 0 0 28px;box-sizing:border-box}"
               ".banner b{display:block;font-size:24px;color:#fff}.banner span{display:block;margin-top:8px;color:#c9d3e3}"
               "h2{font-size:16px;margin:18px 24px 10px;color:#fff}"
               ".grid{margin:0 24px;overflow:hidden}"
               ".card{width:138px;float:left;margin:0 16px 14px 0}.cover{height:96px;border-radius:6px;position:relative}"
               ".play{position:absolute;right:8px;bottom:6px;color:#fff;font-size:18px}"
               ".t{font-size:12px;margin-top:6px;color:#e8edf5;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}"
               ".d{font-size:11px;color:#7f8a9c;margin-top:2px}"
               "table{margin:0 24px;border-collapse:collapse;width:calc(100% - 48px);font-size:13px}"
               "td{padding:7px 6px;border-bottom:1px solid #1e2533}.n{color:#ffb400;width:24px}.g{color:#7f8a9c;width:60px}"
               "</style></head><body>"
               "<div class=nav><a class=on href=#>推荐</a><a href=#>舞曲榜</a><a href=#>DJ电台</a><a href=#>串烧</a>"
               "<a href=#>新歌</a><a href=#>会员专区</a></div>"
               "<div class=banner><b>本周热门 · 高音质 320k 舞曲</b><span>VIP 会员畅享无损音质，每日更新百首新歌</span></div>"
               "<h2>今日推荐</h2><div class=grid>")
           + cards + QByteArrayLiteral("</div><h2>舞曲排行</h2><table>") + rows
           + QByteArrayLiteral("</table></body></html>");
}

// Keeps the event loop running, unlike a plain sleep, so painting, page loading and timers go on
// meanwhile.
void wait(int ms)
{
    QTest::qWait(ms);
}

} // namespace

// Returns 0 only when both pictures were saved, 1 when the tracks could not be prepared or a
// picture failed, and the picture world's own code when that could not be set up.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WindowTest::PictureWorld world(&app, argc, argv);
    if (!world.isValid())
        return world.exitCode();
    const QString out = world.outputFolder();
    WindowTest::Environment &env = world.env();
    // Set before the window is made, so the page is ready whenever the new window asks for its
    // home address.
    env.service().setRoute(QString::fromLatin1(WindowTest::kHomePath), servicePage(), 200, "text/html; charset=utf-8");
    if (!WindowTest::seedPictureTracks(env))
        return 1;

    auto window = WindowTest::makePictureWindow();

    // The second track plays, as after a double click.
    PlayListModel *shown = PlayListManager::instance()->selectedPlayList();
    // Rows count from 0, so 1 is the second track. It is chosen before replay(), which is told no
    // track itself.
    shown->setCurrent(1);
    window->leftWidget()->replay();
    // A fixed time and not a condition: the page, the playback and what moves with it all need to
    // be on the screen before the picture is taken.
    wait(3500);

    bool ok = Screenshot::save(out + QStringLiteral("/sonvi-window.png"));
    window->clickShink();
    // Lets the smaller window be laid out and painted, so that the second picture does not catch
    // the change halfway.
    wait(800);
    // The call stands left of &&, so the second picture is attempted even when the first failed,
    // while an earlier failure is still kept in ok.
    ok = Screenshot::save(out + QStringLiteral("/sonvi-window-shrunk.png")) && ok;
    // Closes the window while the picture world and the application it was built on still exist.
    window.reset();
    return ok ? 0 : 1;
}
