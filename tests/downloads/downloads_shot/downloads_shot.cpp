// sonvi_downloads_shot <output folder>: shows the downloads page on the left
// column's skin with a queue of every state, then empty with its hint, then
// the finished tab with its context menu; the single-track dialog loading
// and priced, the VIP and re-download alerts, and the batch dialog with its
// rows and totals. Saves "sonvi-downloads-*.png" into the folder and quits.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "../../support/screenshotsupport.h"
#include "../downloadtestsupport.h"
#include "account/alert_dialog.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "downloads/downloadlistwidget.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/m_download_widget3.h"
#include "fakedownloads.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "widgets/globalwidgets.h"
#include "widgets/listwidget.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"

using namespace DownloadTest;

namespace {

// Stands in for the column window that holds the page: it stretches the skin picture over its
// whole area, and the page is then laid over it as a child.
class Column : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/skin/skin_1_big")));
    }
};

// Set once in main from the command line, before the first shot; every output path is built on it.
QString g_out;

// Runs the event loop for at least the given milliseconds instead of sleeping, so painting, timers
// and pending replies go on while the caller waits. Since it dispatches timers, a slot that calls
// it can be entered again.
void settle(int ms = 300)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString shotPath(const QString &name)
{
    return g_out + QStringLiteral("/sonvi-downloads-%1.png").arg(name);
}

bool saveWindow(QWidget *window, const QString &name)
{
    return Screenshot::saveWindow(window, shotPath(name));
}

// A frameless translucent dialog, on a grey desk so that its shadow shows.
bool saveDialog(QWidget *dialog, const QString &name)
{
    return Screenshot::saveOnDesk(dialog, shotPath(name));
}

// Saves the next alert as it shows, then closes it.
void shootNextAlert(const QString &name)
{
    // Has to be armed before the click that raises the alert, because the poll can only find the
    // alert while some event loop is running. The lambda copies the name, as it runs after this
    // function has returned.
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        // Null both when no modal window is up and when it is of another type; in either case the
        // poll tries again 50 ms later.
        auto *alert = qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget());
        if (!alert)
            return;
        // Stopped before settle, which dispatches timers: a live poll would find the same alert
        // and start a second shot inside the first.
        poll->stop();
        poll->deleteLater();
        settle(300);
        saveDialog(alert, name);
        alert->close();
    });
    poll->start();
}

} // namespace

// There is no app.exec(): the steps run straight down, and events move only inside settle or a
// nested loop. The order matters, as later shots build on the state left by earlier ones; both
// alerts, for instance, come from the single-track dialog that is still open.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        qWarning("usage: sonvi_downloads_shot <output folder>");
        return 2;
    }
    // Arguments arrive in the system's encoding, so this keeps non-ASCII folder names intact.
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);

    Environment env;
    if (!env.start())
        return 1;
    GlobalVariables::g_PopupWidget = new PopupWidget;
    Entity_Setting *s = GlobalVariables::systemSetting;
    // Puts the download folder beside the work folder: a work folder /t/work gives /t/dl.
    s->download_folder = QFileInfo(env.workFolder()).path() + QStringLiteral("/dl");
    s->download_thread_count = 2;
    s->skin_name = QStringLiteral(":/skin/skin_1");
    Entity_Userinfo *u = GlobalVariables::currentUserInfo;
    u->HYname = QStringLiteral("舞曲达人");
    u->HYpwd = QStringLiteral("pw");
    u->HYVIP = QStringLiteral("1");
    u->DJbi = QStringLiteral("36");
    u->JinBi = QStringLiteral("8");
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Download;
    // What start-up works out for a screen of 96 dpi.
    GlobalVariables::g_WindowRatio = 1.0f;

    // A queue of every state, and three finished tracks.
    const QStringList tags{QStringLiteral("Electro House 2016 开场"), QStringLiteral("Deep Bass Mix"),
                           QStringLiteral("夜店慢摇 Remix"), QStringLiteral("Trance Night"),
                           QStringLiteral("Funky 舞曲串烧")};
    // Nothing further down adds to the queue, so its rows can come only from these inserts. The
    // second track is 64k, the others 320k.
    for (int i = 0; i < tags.size(); ++i) {
        Entity_Music m = env.music(QStringLiteral("q%1").arg(i), i == 1 ? QStringLiteral("64k") : QStringLiteral("320k"));
        m.name = tags.at(i);
        m.filesize = QStringLiteral("12.4");
        env.store()->insertMusicDownloadLog(&m);
    }
    for (int i = 0; i < 3; ++i) {
        Entity_Music m = env.music(QStringLiteral("f%1").arg(i));
        m.musicid = 900 + i;
        m.name = QStringLiteral("已下载的舞曲 %1").arg(i + 1);
        m.local_url = env.finalFolder() + QStringLiteral("/f%1.mp3").arg(i);
        m.playtime = QStringLiteral("05:1%1").arg(i);
        // Puts a one-byte file at local_url, so that each finished record points to a file that
        // exists.
        writeFile(m.local_url, "x");
        env.store()->insertMusicDownloaded(&m);
    }

    // These are declared before column, so they are destroyed after it and after the page and
    // dialogs it owns as children.
    DownloadManager manager;
    PlayListManager lists;
    FolderManager folders;
    Column column;
    column.resize(282, 520);
    auto *page = new M_Download_Widget3(&column);
    page->setGeometry(5, 5, 272, 510);
    // Stopped before the first settle, so that no tick comes between setting the rows by hand and
    // taking the shot.
    page->taskTimer()->stop();
    column.show();
    settle(500);

    DownloadModel *queue = manager.selectedPlayList();
    // Matched to the queue by index, one entry for each of the five tags; a sixth queued track
    // would need a sixth entry.
    const QStringList status{QStringLiteral("waiting"), QStringLiteral("downing"), QStringLiteral("stop"),
                             QStringLiteral("error"), QStringLiteral("downing")};
    for (int i = 0; i < queue->count(); ++i) {
        PlayListItem *row = queue->item(i);
        row->setValue(PlayListItem::Status, status.at(i));
        row->setValue(PlayListItem::TotalBytes, QStringLiteral("13002342"));
        // A further fifth of the total for each row: row 1 gets 13002342 * 2 / 10 = 2600468 and
        // row 4 gets 10401873. Multiplying first matters, as i * 2 / 10 alone would be 0 in
        // integers.
        const qint64 received = i == 0 ? 0 : 13002342 * (i * 2) / 10;
        row->setValue(PlayListItem::ReceivedBytes, QString::number(received));
        row->setValue(PlayListItem::Speed, status.at(i) == QLatin1String("downing") ? QStringLiteral("356.2KB/S")
                                                                                    : QStringLiteral("0KB/S"));
    }
    page->loadDownloadList();
    page->updateList();
    // The pointer on the second row.
    QMouseEvent hover(QEvent::MouseMove, QPoint(120, 62 + 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Delivered straight to the list, so the hover look doesn't depend on where the real pointer
    // is.
    QApplication::sendEvent(page->downloadList(), &hover);
    settle();
    saveWindow(&column, QStringLiteral("queue"));

    // The same page with nothing queued.
    for (int i = queue->count() - 1; i >= 0; --i)
        page->slot_deleteDownload(i);
    // Rows were deleted from the last to the first, so that no removal shifted an index still to
    // be visited.
    settle();
    saveWindow(&column, QStringLiteral("empty"));

    // The finished tab and its context menu.
    page->bntDownloadedBlock_Click();
    PlayListModel *finished = page->finishedList()->model();
    finished->setSelected(1, true);
    page->finishedList()->updateList();
    settle();

    // Armed before the menu event is sent, because the shot has to happen while sendEvent is still
    // busy with the open menu. The 600 ms outlast the 300 ms settle below, so that settle alone
    // would not reach it. Capturing by reference is fine, as main's locals outlive the shot.
    QTimer::singleShot(600, [&] {
        saveWindow(&column, QStringLiteral("finished"));
        // Grabs the screen, since a menu is a window of its own and is not part of the column's
        // contents. The 560 pixels are about twice the column's width, which leaves room for a
        // menu reaching past its right edge.
        const QPixmap screen = column.screen()->grabWindow(0, column.x(), column.y(), 560, 520);
        screen.save(g_out + QStringLiteral("/sonvi-downloads-menu.png"), "PNG");
        qInfo("saved %s", qPrintable(g_out + QStringLiteral("/sonvi-downloads-menu.png")));
        if (QMenu *menu = page->finishedList()->contextMenu())
            menu->close();
    });
    const QPoint at(80, 80);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, page->finishedList()->mapToGlobal(at));
    QApplication::sendEvent(page->finishedList(), &menuEvent);
    settle();

    // The single-track dialog: loading, then priced.
    FakeService &service = env.service();
    FakeDownloads::servePrices(service, false,
                               {{QStringLiteral("down64"), FakeDownloads::price(12345, QStringLiteral("夜店舞曲 Electro Mix"), "-1", "0", "3.1")},
                                {QStringLiteral("down320"), FakeDownloads::price(12345, QStringLiteral("夜店舞曲 Electro Mix"), "12", "6", "12.4")},
                                {QStringLiteral("downSQ"), FakeDownloads::price(12345, QStringLiteral("夜店舞曲 Electro Mix"), "12", "10", "41.0")}});
    // Set before the dialog asks for prices: the reply is held back for 1500, so the shot after
    // settle(500) still finds the dialog loading.
    service.setFailure(FakeDownloads::singlePricePath(), FakeService::Delay, 1500);
    auto *single = new DownloadDialog(page);
    auto *music = new Entity_Music;
    music->musicid = 12345;
    music->name = QStringLiteral("夜店舞曲 Electro Mix");
    single->reloadCenter(music);
    single->show();
    settle(500);
    saveDialog(single, QStringLiteral("single-loading"));
    // Follows the dialog's own state rather than a fixed wait, so the priced shot can't come
    // before the delayed reply.
    while (single->isBusy())
        settle(50);
    settle();
    saveDialog(single, QStringLiteral("single-priced"));

    // The VIP alert, then the re-download question.
    u->HYVIP = QStringLiteral("0");
    shootNextAlert(QStringLiteral("alert-vip"));
    QTest::mouseClick(single->downloadButton(), Qt::LeftButton);
    // Restored so that the second click gets past the VIP alert and can reach the re-download
    // question.
    u->HYVIP = QStringLiteral("1");
    Entity_Music done = env.music(QStringLiteral("done"));
    done.musicid = 12345;
    // The same id and 320k quality as the track in the open dialog, so that the next click meets a
    // track already recorded as downloaded.
    done.musickey = QStringLiteral("12345_320k");
    env.store()->insertMusicDownloaded(&done);
    shootNextAlert(QStringLiteral("alert-redownload"));
    QTest::mouseClick(single->downloadButton(), Qt::LeftButton);
    single->close();

    // The batch dialog.
    FakeDownloads::servePrices(service, true,
                               {{QStringLiteral("down320"), FakeDownloads::price(101, QStringLiteral("Electro House 2016 开场"), "1", "3", "12.4")},
                                {QStringLiteral("down320"), FakeDownloads::price(102, QStringLiteral("Deep Bass Mix"), "10", "2.5", "9.8")},
                                {QStringLiteral("down320"), FakeDownloads::price(103, QStringLiteral("夜店慢摇 Remix"), "12", "6", "14.0")},
                                {QStringLiteral("down320"), FakeDownloads::price(104, QStringLiteral("Trance Night"), "4", "6", "11.2")}});
    auto *batch = new DownloadBatchDialog(page);
    // Bare objects separated by commas, without the brackets of a JSON array. The ids 101 to 104
    // are those priced above.
    batch->setList(QStringLiteral(R"({"a":"101"},{"a":"102"},{"a":"103"},{"a":"104"})"));
    batch->show();
    while (batch->isBusy())
        settle(50);
    settle();
    saveDialog(batch, QStringLiteral("batch"));
    batch->close();
    return 0;
}
