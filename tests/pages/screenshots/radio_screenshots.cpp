// Shows the program's window with the radio page and the quality
// comparison player, and saves what the screen shows:
//   radio-page.png            stations with pictures, the playing station
//                             expanded with its radio track, a hover frame
//   radio-compare-loading.png the comparison player while its list loads
//   radio-compare-playing.png the comparison player playing a sample
//   radio-compare-focus-*.png the player with its play, mute, upgrade and
//                             first sample button reached by Tab
//
//   sonvi_radio_screenshots <output folder>
//
// Run under a real X server (scripts/screenshot-radio runs it under Xvfb).
// Not a test.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>

#include "fakeradio.h"
#include "../../support/focusshots.h"
#include "../../support/screenshotsupport.h"
#include "windowpictures.h"
#include "windowtestsupport.h"
#include "account/high_songtest_dialog.h"
#include "database/entity_radio.h"
#include "pages/m_radio_widget3.h"
#include "pages/radiolistwidget.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"
#include "soundcore.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"

namespace {

bool grabScreen(const QString &path)
{
    return Screenshot::save(path);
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
    QList<FakeRadio::Station> stations = FakeRadio::sampleStations();
    // The station that plays has a name too long for the expanded row.
    stations[1].name = QStringLiteral("慢摇串烧 · 2026 夜店车载精选");
    stations << FakeRadio::Station{10, QStringLiteral("Electro House 热播榜"), QStringLiteral("radio/10.png"), 880}
             << FakeRadio::Station{11, QStringLiteral("中文 DJ 慢摇精选 Vol.3"), QStringLiteral("radio/11.png"), 4521}
             << FakeRadio::Station{12, QStringLiteral("夜店开场串烧"), QStringLiteral("radio/12.png"), 66};
    FakeRadio::install(env.service(), stations, 4, 240.0);
    QSqlQuery(WindowTest::store()->connection()).exec(QStringLiteral("DELETE FROM radio"));
    for (const FakeRadio::Station &s : stations) {
        Entity_Radio radio{s.id, s.name, s.picture, s.likes};
        WindowTest::store()->insertRadioList(&radio);
    }
    const QString base = env.service().baseUrl();
    FakeRadio::serveTone(env.service(), QStringLiteral("/sample/low.wav"), 60.0, 440.0, 200000);
    FakeRadio::serveTone(env.service(), QStringLiteral("/sample/high.wav"), 60.0, 660.0, 200000);
    env.service().setRoute(FakeRadio::samplesPath(),
                           FakeRadio::samples({{QStringLiteral("Animals (Martin Garrix Remix)"), base + "/sample/low.wav",
                                                base + "/sample/high.wav", QStringLiteral("01:00")},
                                               {QStringLiteral("最美的期待 DJ 版"), base + "/sample/low.wav",
                                                base + "/sample/high.wav", QStringLiteral("01:00")},
                                               {QStringLiteral("午夜慢摇 Deep House"), base + "/sample/low.wav",
                                                base + "/sample/high.wav", QStringLiteral("01:00")}}));
    env.service().setFailure(FakeRadio::samplesPath(), FakeService::Delay, 2500);

    auto window = WindowTest::makeWindow();
    window->move(30, 30);
    window->resize(1120, 700);
    QElapsedTimer clock;
    clock.start();
    while (!window->rightWidget()->firstPageLoaded() && clock.elapsed() < 15000)
        QTest::qWait(50);
    MainLeftMiddleWidget *strip = window->leftWidget()->middleWidget();
    QTest::mouseClick(strip->radioButton(), Qt::LeftButton);
    M_Radio_Widget3 *page = strip->radioPage();
    QTest::qWait(300);

    bool ok = true;
    // The second station plays, as after a double click on its row.
    page->listView()->mouseDoubleClickEvent(1);
    QTest::qWait(4000);
    // The pointer rests on the heart of the fourth row.
    RadioListWidget *view = page->listView();
    const QPoint heart(222, 43 * 4 + 15);
    QTest::mouseMove(view, heart);
    QTest::mouseMove(view, heart + QPoint(1, 1));
    QTest::qWait(1500);
    view->repaint();
    ok = grabScreen(out + QStringLiteral("/radio-page.png")) && ok;

    auto *dialog = new High_SongTest_Dialog(window.get());
    dialog->setList(QString());
    QTimer::singleShot(800, [&] {
        ok = grabScreen(out + QStringLiteral("/radio-compare-loading.png")) && ok;
    });
    QTimer::singleShot(5000, [&, dialog] {
        if (dialog->sampleList()->count() > 0) {
            QWidget *row = dialog->sampleList()->itemWidget(dialog->sampleList()->item(1));
            row->findChildren<QPushButton *>().at(1)->click();
        } else {
            ok = false;
        }
    });
    QTimer::singleShot(9000, [&, dialog] {
        ok = grabScreen(out + QStringLiteral("/radio-compare-playing.png")) && ok;
        const QList<QPair<const char *, QWidget *>> targets{
            {"play", dialog->findChild<QPushButton *>(QStringLiteral("bntPlay"))},
            {"mute", dialog->findChild<QPushButton *>(QStringLiteral("bntMute"))},
            {"upgrade", dialog->findChild<QPushButton *>(QStringLiteral("bntUpgrade"))},
            {"sample", dialog->sampleList()->itemWidget(dialog->sampleList()->item(0))
                           ->findChildren<QPushButton *>().value(0)},
        };
        for (const auto &target : targets) {
            const QString path = out + QStringLiteral("/radio-compare-focus-%1.png").arg(QLatin1String(target.first));
            ok = target.second && FocusShot::tabTo(dialog, target.second) && grabScreen(path) && ok;
        }
        dialog->close();
    });
    dialog->exec();
    delete dialog;

    if (SoundCore::instance())
        SoundCore::instance()->stop();
    window.reset();
    return ok ? 0 : 1;
}
