#include <QFile>
#include <QFontDatabase>
#include <QTextCodec>
#include <QTranslator>

#include "startup/singleapplication.h"
#include "startup/startupsteps.h"
#include "utility/globalvariables.h"
#include "window/mainwidget.h"

namespace {
const char kApplicationId[] = "ad94c8c5-c3c2-4def-82ce-3898fab17899";
const char kRaiseMessage[] = "bzxbb_hjtppj_dzcw";
}

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("sonviplayer"));
    SingleApplication app(QString::fromLatin1(kApplicationId), argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/default/SymbolaGoomoji.ttf"));

    if (app.isRunning()) {
        // Another copy owns the data folder: ask it to come forward and leave.
        app.sendMessage(QString::fromLatin1(kRaiseMessage), 5000);
        return 0;
    }

    QTextCodec::setCodecForLocale(QTextCodec::codecForName("System"));

    auto *translator = new QTranslator;
    translator->load(QStringLiteral(":/qm/sonvi_zh"));
    app.installTranslator(translator);

    QFile styleSheet(QStringLiteral(":/qss/sonvi"));
    if (styleSheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(styleSheet.readAll().constData()));
        styleSheet.close();
    }

    qDebug("start");
    GlobalVariables::initVariables();

    auto *window = new MainWidget;
    QObject::connect(&app, &SingleApplication::messageReceived, window, &MainWidget::handleMessage);
    app.startListening();
    window->showWidget();

    const int code = app.exec();
    delete window;
    delete translator;
    return code;
}
