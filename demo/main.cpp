// sonvi_demoservice [--port N]: the demo service (DemoService) on
// 127.0.0.1, for trying the program without the online service. Its first
// line of output is its address, which SONVI_SERVICE_BASE takes; it runs
// until it is ended.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "democatalogue.h"
#include "demoservice.h"
#include "fakeservice.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonvi_demoservice"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Sonvi demo service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Listen on port (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);
    bool ok = false;
    const quint16 port = parser.value(portOption).toUShort(&ok);
    if (!ok) {
        std::fprintf(stderr, "sonvi_demoservice: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    FakeService service;
    if (!service.start(port)) {
        std::fprintf(stderr, "sonvi_demoservice: cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    DemoService demo(service);
    demo.install();
    std::printf("%s\n", qPrintable(service.baseUrl()));
    std::printf("demo account: %s, password %s\n", qPrintable(DemoCatalogue::accountName()),
                qPrintable(DemoCatalogue::accountPassword()));
    std::printf("not VIP members: guest (password guest), broke (password broke, one DJ coin)\n");
    std::fflush(stdout);
    return app.exec();
}
