// Shows the main window and saves pictures of the screen for the views that
// tell the member what happened or why they are empty:
//   views-added.png          the toast after a folder of mixed files is added
//   views-card.png           the track card of one of two files of one name
//   views-radio-offline.png  the radio page when its catalogue cannot be had
//   views-phone-noaddress.png the phone page without a network address
//
//   sonvi_views_shot <output folder>
//
// Run under a real X server (scripts/screenshot-views runs it under Xvfb).
// Not a test.

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "../../support/screenshotsupport.h"
#include "../windowpictures.h"
#include "fakeradio.h"
#include "pages/m_music_widget3.h"
#include "pages/m_radio_widget3.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "tonefiles.h"
#include "utility/globalvariables.h"
#include "widgets/listwidget.h"
#include "widgets/popup_musicdetail_widget.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WindowTest::PictureWorld world(&app, argc, argv);
    if (!world.isValid())
        return world.exitCode();
    const QString out = world.outputFolder();
    WindowTest::Environment &env = world.env();
    // No saved station, and a catalogue that cannot be fetched: offline.
    QSqlQuery(WindowTest::store()->connection()).exec(QStringLiteral("DELETE FROM radio"));
    env.service().setFailure(FakeRadio::catalogPath(), FakeService::Refuse);
    if (!WindowTest::seedPictureTracks(env))
        return 1;

    auto window = WindowTest::makePictureWindow();
    bool ok = true;

    // A folder as members keep them: two tracks of one name in two
    // albums, a broken file of a playable type, a cover and a text.
    const QString folder = env.path() + QStringLiteral("/Downloads/DJ Sets");
    QDir().mkpath(folder + QStringLiteral("/2023 Live"));
    QDir().mkpath(folder + QStringLiteral("/2024 Club"));
    ToneFiles::writeWav(folder + QStringLiteral("/2023 Live/01 Intro.wav"), 2.0);
    ToneFiles::writeWav(folder + QStringLiteral("/2024 Club/01 Intro.wav"), 2.0, 660.0);
    writeFile(folder + QStringLiteral("/2024 Club/02 Broken.mp3"), QByteArray(4096, 'x'));
    writeFile(folder + QStringLiteral("/cover.jpg"), QByteArray("not a picture"));
    writeFile(folder + QStringLiteral("/notes.txt"), QByteArray("tracklist"));
    PlayListModel *shown = PlayListManager::instance()->selectedPlayList();
    const int before = shown->count();
    shown->add(folder);
    QElapsedTimer clock;
    clock.start();
    while (WindowTest::toastText().isEmpty() && clock.elapsed() < 15000)
        QTest::qWait(50);
    QTest::qWait(300);
    ok = Screenshot::save(out + QStringLiteral("/views-added.png")) && ok;
    WindowTest::hideToast();

    // The card of the second "01 Intro", as after the pointer rested on it.
    ListWidget *list = window->leftWidget()->middleWidget()->musicPage()->trackView();
    const int row = before + 1;
    for (int y = 0; y < list->height(); ++y) {
        if (list->rowAt(y) == row) {
            QTest::mouseMove(list, QPoint(60, y + 8));
            QHelpEvent tip(QEvent::ToolTip, QPoint(60, y + 8), list->mapToGlobal(QPoint(60, y + 8)));
            QApplication::sendEvent(list, &tip);
            break;
        }
    }
    QTest::qWait(1200);
    ok = Screenshot::save(out + QStringLiteral("/views-card.png")) && ok;
    // The pointer leaves the list, and the card goes.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    if (auto *card = list->findChild<Popup_MusicDetail_Widget *>())
        card->deactivate();

    MainLeftMiddleWidget *strip = window->leftWidget()->middleWidget();
    QTest::mouseClick(strip->radioButton(), Qt::LeftButton);
    clock.restart();
    while (!strip->radioPage()->emptyNotice()->isVisible() && clock.elapsed() < 15000)
        QTest::qWait(50);
    QTest::qWait(300);
    ok = Screenshot::save(out + QStringLiteral("/views-radio-offline.png")) && ok;

    // The phone page is made when its tab is first shown: with no address.
    GlobalVariables::ip_address.clear();
    QTest::mouseClick(strip->transferButton(), Qt::LeftButton);
    QTest::qWait(800);
    ok = Screenshot::save(out + QStringLiteral("/views-phone-noaddress.png")) && ok;

    window.reset();
    return ok ? 0 : 1;
}
