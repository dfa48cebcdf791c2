#include <QResource>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include "enginewarmup.h"
#include "startup/afterfirstpaint.h"
#include "startup/displayloss.h"
#include "startup/heaprelease.h"
#include "startup/qttranslation.h"
#include "startup/singleapplication.h"
#include "startup/systemcodec.h"
#include "startup/startupsteps.h"
#include "startup/terminationsignals.h"
#include "utility/globalvariables.h"
#include "utility/startupclock.h"
#include "widgets/picturepreload.h"
#include "widgets/translucentwindowmask.h"
#include "window/mainwidget.h"

namespace {
const char kApplicationId[] = "ad94c8c5-c3c2-4def-82ce-3898fab17899";
const char kRaiseMessage[] = "bzxbb_hjtppj_dzcw";
// How long after the window's first paint the audio engine comes up.
const int kEngineWarmUpDelayMs = 1500;
// How long after the warm-up the heap the start freed is given back.
const int kHeapReleaseDelayMs = 2000;
// How long a start waits for a copy that is ending: its exit waits a few
// seconds for the service, and its store's writes may wait for a lock.
const int kTakeOverWaitMs = 30000;

// The symbol font the track names fall back on, read in place from the
// resource tree rather than copied (it is 3 MB); a compressed resource is
// read the usual way.
void addSymbolFont()
{
    const QString name = QStringLiteral(":/default/SymbolaGoomoji.ttf");
    const QResource font(name);
    if (font.isValid() && font.compressionAlgorithm() == QResource::NoCompression && font.size() <= INT_MAX)
        QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), int(font.size())));
    else
        QFontDatabase::addApplicationFont(name);
}
} // namespace

int main(int argc, char **argv)
{
    StartupClock::mark("main entered");
    HeapRelease::limitArenas();
    QCoreApplication::setApplicationName(QStringLiteral("sonviplayer"));
    // Nothing here draws with OpenGL, yet on X11 Qt gives every window a
    // GL-capable surface by default, so the first show loads the GL driver
    // (a software renderer where there is no GPU: half a second and some
    // 50 MB). Plain raster windows paint the same.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // The launcher the install puts in the desktop's menus, whose icon the
    // desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("sonviplayer"));
    SingleApplication app(QString::fromLatin1(kApplicationId), argc, argv);
    StartupClock::mark("application made");
    if (app.isRunning()) {
        // Another copy owns the data folder: ask it to come forward and leave.
        if (app.sendMessage(QString::fromLatin1(kRaiseMessage), 5000))
            return 0;
        // It did not answer: it is ending (a member who quits and starts
        // again at once), or hung. This start goes on in its place once it
        // has let go of the data folder, and leaves when it does not.
        if (app.isRunning()) {
            qDebug("SingleApplication: the running copy did not answer; waiting for it to end");
            if (!app.waitToTakeOver(kTakeOverWaitMs))
                return 0;
        }
        qDebug("SingleApplication: the copy that ran before has ended; starting in its place");
    }

    // The window's pictures decode on the pool while the fonts are read and
    // the store opens; the start steps hand them over before the first
    // widget that shows one is made.
    PicturePreload pictures(MainWidget::picturesShownAtStart());
    addSymbolFont();
    StartupClock::mark("font added");

    SystemCodec::apply();
    // Dialogs and popups keep a clean edge on a desktop without a compositor.
    app.installEventFilter(new TranslucentWindowMask(&app));

    // Qt's own texts first, so that the program's translation, installed
    // after it and so asked first, has the last word on any text both hold.
    QTranslator *qtTranslator = QtTranslation::install();
    auto *translator = new QTranslator;
    translator->load(QStringLiteral(":/qm/sonvi_zh"));
    app.installTranslator(translator);

    GlobalVariables::applyStyleSheet();
    StartupClock::mark("translation and style sheet set");

    qDebug("start");
    GlobalVariables::initVariables(&pictures);
    StartupClock::mark("store and settings read");

    // The engine comes up once the window has painted (below); a track the
    // window starts before then waits for it off the GUI thread.
    EngineWarmUp::expect();
    auto *window = new MainWidget;
    StartupClock::mark("window made");
    QObject::connect(&app, &SingleApplication::messageReceived, window, &MainWidget::handleMessage);
    app.startListening();
    // An ending copy answers no other start: that start waits for the end
    // and goes on in its place.
    QObject::connect(window, &MainWidget::exitBegun, &app, &SingleApplication::stopListening);
    // The session ending or a terminal's Ctrl-C leaves as the exit menu does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::requested, window, &MainWidget::clickExitApp);
    // A log-out through the session manager closes the windows and then
    // ends the program without its exit sequence: what the exit keeps is
    // stored when the session asks the program to save its data.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window, [window] { window->storeLastState(); });
    // The display gone (the X server ended under the program) leaves no
    // event loop to exit through: what the exit keeps is stored at once and
    // the store closed before Qt ends the process.
    auto displayLoss = std::make_unique<DisplayLoss>([window, &app] {
        app.stopListening();
        window->storeLastState();
        GlobalVariables::closeDatabase();
    });
    window->showWidget();
    StartupClock::mark("window asked to show");
    GlobalVariables::showStoreProblem(window);
    GlobalVariables::watchStoreLock([window] { return window->exiting(); }, window);
    GlobalVariables::watchStoreRoom([window] { return window->exiting(); }, window);
    // The engine's warm-up is the start's last work: what the start freed
    // goes back to the system a little after it is done, once the warm-up's
    // thread and what the start set going beside it (the service's first
    // answers, the first page's loads) have ended too. Given back at the
    // warm-up's end, some 0.3 MB more stayed.
    QObject::connect(
        EngineWarmUp::instance(), &EngineWarmUp::ready, window,
        [window] { QTimer::singleShot(kHeapReleaseDelayMs, window, &HeapRelease::releaseFreed); },
        Qt::QueuedConnection);
    // GStreamer and its plug-in registry come up on a thread of their own
    // once the window is up, so that the first play does not wait for them
    // (a new profile's registry takes seconds). Right after the first paint
    // the web engine's module loads and the first page is drawn; begun with
    // them, the warm-up delayed the page by a few hundred milliseconds.
    AfterFirstPaint::run(window, kEngineWarmUpDelayMs, [] { EngineWarmUp::start(); });

    const int code = app.exec();
    displayLoss.reset();
    delete window;
    GlobalVariables::closeDatabase();
    delete translator;
    delete qtTranslator;
    return code;
}
