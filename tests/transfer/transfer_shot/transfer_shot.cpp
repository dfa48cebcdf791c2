// sonvi_transfer_shot <output folder>: shows the phone-transfer page on the
// left column's skin, first with its QR block, then paired with the fake
// phone, then the transfer dialog while a file is on its way to the phone;
// saves "sonvi-transfer-qr.png", "sonvi-transfer-connected.png" and
// "sonvi-transfer-dialog.png" into the folder, then the dialog with its send
// button reached by Tab ("sonvi-transfer-focus-send.png"), and quits.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "../../support/focusshots.h"
#include "../../support/screenshotsupport.h"
#include "../phonelink/phonetestsupport.h"
#include "transfer/m_transfer_widget.h"
#include "transfer/musicconnecttransferingtablewidget.h"
#include "transfer/musicconnecttransfertablewidget.h"
#include "transfer/transfermusic_ui.h"
#include "transfer/transfermusicdialog.h"
#include "utility/entity_setting.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"

namespace {

// The left column's ground: the skin picture with the column's shade.
class Column : public QWidget
{
protected:
    // Stretches the picture to the widget's whole rectangle, ignoring its proportions, so no strip
    // of the ground stays bare.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/skin/skin_1_big")));
    }
};

// Writes a real file of the given number of bytes and stores a track for it in list 1. The size
// argument is only the text put in the track, so it need not match the bytes on disk. With queue
// set the track also goes into the transfer list; status counts only then, and an empty one leaves
// the row as the insert made it.
void addTrack(PhoneTest::World &world, const QString &name, const QString &size, const QString &format, int bytes,
              bool queue, const QString &status = QString())
{
    // The file is named by the hash because a title may hold characters that a path cannot take:
    // the slash in "</b>" would point into another folder.
    const QString path = world.device + QStringLiteral("/%1.mp3").arg(qHash(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(PhoneTest::fileBytes(bytes));
    file.close();
    PlayListItem item;
    item.setValue(PlayListItem::Name, name);
    item.setValue(PlayListItem::MusicId, QString::number(qHash(name) % 90000));
    item.setValue(PlayListItem::FileSize, size);
    item.setValue(PlayListItem::Format, format);
    item.setValue(PlayListItem::UploadUrl, path);
    item.setValue(PlayListItem::LocalUrl, path);
    item.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item.setValue(PlayListItem::MusicKey, QStringLiteral("k%1").arg(qHash(name)));
    world.store()->insertFolderMusicList(&item, 1);
    if (queue) {
        // The row must be in the transfer list before its status is set, because the update finds
        // it by its MusicKey.
        world.store()->insertTransferMusicList(&item);
        if (!status.isEmpty())
            world.store()->updateTransferMusicStatus(item.value(PlayListItem::MusicKey), status);
    }
}

} // namespace

// Returns 1 when the folder argument, the temporary home or the test world is missing, otherwise
// the number of failed shots, so 0 means that all four were saved.
int main(int argc, char *argv[])
{
    // Declared first and so destroyed last: the folder outlives the world and the windows that
    // work on files in it.
    QTemporaryDir home;
    if (!home.isValid() || argc < 2)
        return 1;
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    DbTest::useHome(home);
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    auto *setting = new Entity_Setting;
    setting->skin_name = QStringLiteral(":/skin/skin_1");
    GlobalVariables::systemSetting = setting;
    GlobalVariables::msg_box = new MsgBox;
    GlobalVariables::folder_root_images = home.path() + QStringLiteral("/images");
    QDir().mkpath(GlobalVariables::folder_root_images);

    PhoneTest::World world;
    if (!world.ready())
        return 1;

    Column column;
    column.setWindowTitle(QStringLiteral("Sonvi — 手机传歌"));
    column.setFixedSize(270, 420);
    // The main window's own text size, which the page inherits there.
    column.setStyleSheet(QStringLiteral("font-size:12px;"));
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new M_Transfer_Widget;
    layout->addWidget(page);
    // The slot is called by its name, so a renamed slot still compiles here and the call then
    // merely does nothing but warn at run time.
    QMetaObject::invokeMethod(page, "refersh_button_Click");
    column.show();

    int failures = 0;
    // All three timers start now and count from here, not from one another: the phone has 1000 ms
    // to pair before the second step, and the file 1700 ms to get under way before the third.
    QTimer::singleShot(800, &column, [&] {
        failures += !Screenshot::saveWindow(&column, out + QStringLiteral("/sonvi-transfer-qr.png"));
        // The phone connects only after the first shot, which therefore still shows the unpaired
        // page. The greeting goes out on the connection whose id was just returned.
        const int id = world.phone.connectTo(world.server->listenPort());
        world.phone.send(id, PhoneTest::hello(QStringLiteral("127.0.0.2"), QStringLiteral("Pixel 7"),
                                              QStringLiteral("65536"), QStringLiteral("20480")));
    });
    QTimer::singleShot(1800, &column, [&] {
        failures += !Screenshot::saveWindow(&column, out + QStringLiteral("/sonvi-transfer-connected.png"));
        addTrack(world, QStringLiteral("Neon Harbour (Club Mix)"), QStringLiteral("9.6M"), QStringLiteral("320k"), 1000, true,
                 QStringLiteral("finished"));
        // At 30000000 bytes this file is far too big to disappear into socket buffers while the
        // phone has stopped reading, so it is still on its way when the dialog is shot.
        addTrack(world, QStringLiteral("Midnight Express 2026 - DJ Wave Extended Remix"), QStringLiteral("12.40MB"),
                 QStringLiteral("flac"), 30000000, true);
        addTrack(world, QStringLiteral("Sunrise Boulevard"), QStringLiteral("7.1M"), QStringLiteral("64k"), 1000, true);
        addTrack(world, QStringLiteral("Deep Blue Lounge"), QStringLiteral("5.25MB"), QStringLiteral("320k"), 1000, false);
        addTrack(world, QStringLiteral("<b>Literal</b> & Friends"), QStringLiteral("3.5M"), QStringLiteral("64k"), 1000, false);
        // Set before the send starts, so that the phone already holds back when the file arrives.
        world.phone.setAnswer(FakePhone::StopReading);
        page->startButton_Click();
        TransferMusicDialog *dialog = page->transferDialog();
        // Rows 3 and 4 are the two tracks added without queueing. Checking them fills the summary,
        // and the two entered cells after them give each table a tinted row.
        dialog->form()->lstLocalMusic->listCellClicked(3, 1);
        dialog->form()->lstLocalMusic->listCellClicked(4, 1);
        dialog->form()->lstTransferMusic->listCellEntered(2, 1);
        dialog->form()->lstLocalMusic->listCellEntered(1, 1);
        // Starts the link directly instead of clicking the send button, which would first queue
        // the two checked tracks.
        world.server->SendFile();
    });
    QTimer::singleShot(3500, &column, [&] {
        failures += !Screenshot::saveOnDesk(page->transferDialog(), out + QStringLiteral("/sonvi-transfer-dialog.png"));
        TransferMusicDialog *dialog = page->transferDialog();
        // If Tab does not reach the button, the shot is skipped; either way this step adds at most
        // one failure.
        failures += !FocusShot::tabTo(dialog, dialog->form()->bntSend)
                    || !Screenshot::saveOnDesk(dialog, out + QStringLiteral("/sonvi-transfer-focus-send.png"));
        // The answer mode changes before reading resumes, so the held-back bytes are already
        // handled in the new mode.
        world.phone.setAnswer(FakePhone::Prompt);
        world.phone.resumeReading();
        QCoreApplication::exit(failures);
    });
    return app.exec();
}
