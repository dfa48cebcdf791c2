// sonvi_dialogs_screenshots OUTPUT_FOLDER: shows the option dialogs and the
// player bar's popups over a desktop in a real X window, with a real store
// and the fake service, and saves what the screen shows:
//   settings-general.png, settings-play.png, settings-download.png
//   equaliser.png        the equaliser on the preset "流行"
//   sleep.png            the sleep-timer popup, custom minutes chosen
//   prompt.png           the list-name prompt
//   skins-pictures.png, skins-colours.png  the skin chooser with an own picture
//   skins-focus-N.png    the chooser with its Nth tab button reached by Tab
//   segments.png         the mix-segment list, the second segment playing
//   listeners.png        the listeners card with the "more" mark
//   trackinfo.png        the track information of a download
//   about.png            the about box
// Run it under Xvfb (scripts/screenshot-dialogs).

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include "../../support/focusshots.h"
#include "../../support/screenshotsupport.h"
#include "../support/dialogtestsupport.h"
#include "database/entity_skin.h"
#include "dialogs/aboutus_dialog.h"
#include "dialogs/addfolderdialog.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/chunshao_dialog.h"
#include "dialogs/dingcai_dialog.h"
#include "dialogs/eq_dialog.h"
#include "dialogs/musicinfo2_dialog.h"
#include "widgets/pushbutton.h"
#include "dialogs/settingdialog.h"
#include "dialogs/timecountdown_dialog.h"
#include "playback/entity_music.h"
#include "service/entity_chunshao.h"
#include "service/entity_musicifo.h"
#include "soundcore.h"

using namespace DialogTest;

namespace {

// Shows the widget, lets it paint, and saves the part of the screen it covers plus a margin, so
// the file holds what the screen shows there and not a render of the widget alone. The widget is
// still shown on return, which lets a caller change its state and shoot it again.
bool shoot(QWidget *widget, const QString &path, int margin = 16)
{
    widget->show();
    widget->raise();
    // Waits with the event loop running: show, raise and paint are handled as events, so a plain
    // sleep would leave the window unpainted.
    QTest::qWait(400);
    // The margin is added on all four sides: a frame of 353 x 252 asks for an area of 385 x 284.
    return Screenshot::save(path, widget->frameGeometry().adjusted(-margin, -margin, margin, margin));
}

// Uses the size the widget has before it is shown, so content that changes that size has to be set
// first. A widget 400 wide on a desktop 1280 wide lands at x = 440.
void centre(QWidget *widget)
{
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    widget->move((desktop.width() - widget->width()) / 2, (desktop.height() - widget->height()) / 2);
}

// An own picture skin: a picture and its thumbnail in the background
// folder, and its row.
void addOwnSkin()
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1280, 720);
    gradient.setColorAt(0, QColor(0xe0, 0x6c, 0x3c));
    gradient.setColorAt(1, QColor(0x3c, 0x2a, 0x8c));
    painter.fillRect(image.rect(), gradient);
    // Painting ends here by hand; the painter would otherwise stay active on the image while it is
    // saved and scaled.
    painter.end();
    const QString folder = GlobalVariables::folder_root_images_background;
    image.save(folder + QStringLiteral("/sunset.png"));
    // Scaling to a width keeps the proportions: 1280 x 720 becomes 69 x 39.
    image.scaledToWidth(69).save(folder + QStringLiteral("/thumbnail_sunset.png"));
    // The thumbnail's path goes before the full picture's; swapped, the skin's tile and background
    // would trade files.
    store()->insertSkin(QStringLiteral("local_2026-12-14 20:00:00"), folder + QStringLiteral("/thumbnail_sunset.png"),
                        folder + QStringLiteral("/sunset.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = Screenshot::outputFolder(argc, argv);
    // Status 2 means no output folder; 1 stands for an invalid environment or a failed picture.
    if (out.isEmpty())
        return 2;
    Screenshot::dressAsProgram(&app);

    // Declared before the sound core and the desktop, so it is destroyed after both.
    WebTest::Environment env;
    if (!env.isValid())
        return 1;
    SoundCore core;
    setting()->skin_name = QStringLiteral(":/skin/skin_3");
    setting()->version = 17;

    // Covers the whole primary screen and stays up for every scene, so the margin around each
    // dialog shows this desktop.
    Screenshot::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    QTest::qWait(200);
    bool ok = true;
    const QDir dir(out);

    {
        SettingDialog dialog;
        centre(&dialog);
        const char *names[] = {"settings-general.png", "settings-play.png", "settings-download.png"};
        for (int tab = 0; tab < 3; ++tab) {
            dialog.tabs()->setCurrentIndex(tab);
            // The shot stands left of && so that it is taken even after an earlier one failed;
            // with ok first, one failure would skip all later pictures.
            ok = shoot(&dialog, dir.filePath(QLatin1String(names[tab]))) && ok;
        }
    }
    {
        setting()->eq_name = QStringLiteral("流行");
        EQ_Dialog dialog;
        centre(&dialog);
        ok = shoot(&dialog, dir.filePath(QStringLiteral("equaliser.png"))) && ok;
    }
    {
        GlobalVariables::g_timeStopSelection = 999;
        GlobalVariables::g_timeStopValue = 45;
        timeCountDown_dialog popup;
        centre(&popup);
        ok = shoot(&popup, dir.filePath(QStringLiteral("sleep.png"))) && ok;
        // From here until the popup is destroyed, its events no longer pass through its own
        // filter.
        popup.removeEventFilter(&popup);
    }
    {
        AddfolderDialog prompt;
        prompt.nameEdit()->setText(QStringLiteral("周末派对"));
        centre(&prompt);
        ok = shoot(&prompt, dir.filePath(QStringLiteral("prompt.png"))) && ok;
    }
    {
        // The row has to be in the store before the chooser is built, or its tile would be
        // missing.
        addOwnSkin();
        ChangeSkin_Dialog chooser;
        centre(&chooser);
        // Done before the first shot, since this one chooser stays open through several pictures
        // and focus changes.
        chooser.removeEventFilter(&chooser);
        ok = shoot(&chooser, dir.filePath(QStringLiteral("skins-pictures.png"))) && ok;
        // The slot is found by its name at run time: renaming it still compiles, but the call then
        // fails and the pictures tab is shot again.
        QMetaObject::invokeMethod(&chooser, "bntColor_Click");
        ok = shoot(&chooser, dir.filePath(QStringLiteral("skins-colours.png"))) && ok;
        int n = 0;
        for (PushButton *tab : chooser.findChildren<PushButton *>()) {
            const QString path = dir.filePath(QStringLiteral("skins-focus-%1.png").arg(++n));
            // If Tab cannot reach the button, its picture is skipped and the run counts as failed,
            // but the loop goes on to the next button.
            ok = FocusShot::tabTo(&chooser, tab) && shoot(&chooser, path) && ok;
        }
    }
    {
        QList<Entity_ChunShao *> segments;
        const QStringList titles{QStringLiteral("Intro - Night Drive"), QStringLiteral("Take Me Higher"),
                                 QStringLiteral("Bassline Story"), QStringLiteral("Outro")};
        for (int i = 0; i < titles.size(); ++i) {
            auto *segment = new Entity_ChunShao;
            // Segments start seven minutes apart: 00:00, 07:00, 14:00, 21:00. The next field holds
            // the same starts in seconds: 0, 420, 840, 1260.
            segment->showTime = QStringLiteral("%1:00").arg(i * 7, 2, 10, QLatin1Char('0'));
            segment->CQsecond = QString::number(i * 420);
            segment->QSmusicName = titles.at(i);
            segment->current = i == 1;
            segments << segment;
        }
        ChunShao_Dialog popup;
        popup.loadData(&segments);
        centre(&popup);
        popup.removeEventFilter(&popup);
        ok = shoot(&popup, dir.filePath(QStringLiteral("segments.png"))) && ok;
        // The segments belong to this scene and the popup outlives them by a moment, so it is
        // hidden before they are deleted.
        popup.hide();
        qDeleteAll(segments);
    }
    {
        Dingcai_Dialog card;
        Entity_MusicIfo info;
        *info.homeID = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6")};
        card.loadData(&info);
        centre(&card);
        ok = shoot(&card, dir.filePath(QStringLiteral("listeners.png"))) && ok;
    }
    {
        // Declared before the dialog that gets its address, so it outlives the dialog.
        Entity_Music music;
        music.name = QStringLiteral("DJ 阿福 - 2026 夜店串烧");
        music.upload_url = GlobalVariables::folder_root_music_320k + QStringLiteral("/DJ 阿福 - 2026 夜店串烧.mp3");
        music.filesize = QStringLiteral("145.2MB");
        music.playtime = QStringLiteral("63:27");
        music.format = QStringLiteral("320k");
        Musicinfo2_Dialog dialog(&music, nullptr);
        centre(&dialog);
        ok = shoot(&dialog, dir.filePath(QStringLiteral("trackinfo.png"))) && ok;
    }
    {
        Aboutus_Dialog box;
        centre(&box);
        ok = shoot(&box, dir.filePath(QStringLiteral("about.png"))) && ok;
    }
    return ok ? 0 : 1;
}
