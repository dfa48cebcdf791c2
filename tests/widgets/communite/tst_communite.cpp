/*
 * Checks the relay object through its public face: the event methods, each of which must emit its
 * matching signal, and the static pointer to the one live instance. Since that pointer is shared
 * by the whole process, each test destroys its relay before it ends, or the next construction
 * would be a second one. The fatal case cannot run in this process, so the test program starts
 * itself again as a child and reads how it died.
 */
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "communite.h"

class tst_Communite : public QObject
{
    Q_OBJECT

private slots:
    void builtAsSharedLibrary();
    void instanceLifecycle();
    void eventsRelaySignals();
    void eventsWithoutReceivers();
    void stringConnectionsByName();
    void secondInstanceIsFatal();
};

void tst_Communite::builtAsSharedLibrary()
{
    // The relay lives in its own shared library, linked by name.
    const QString path = QString::fromLocal8Bit(SONVI_COMMUNITE_FILE);
    // A substring check, so a directory in front or a version suffix after ".so" is accepted.
    QVERIFY2(path.contains(QLatin1String("libsonvi_communite.so")), qPrintable(path));
    QVERIFY(QFileInfo::exists(path));
    QLibrary byPath(path);
    QVERIFY2(byPath.load(), qPrintable(byPath.errorString()));
    // These are mangled C++ names, where the number gives the length of the name after it: 9 for
    // Communite, 19 for Event_ClickHideIcon. Renaming the class or a method, or changing its
    // parameters, needs a new string here.
    QVERIFY(byPath.resolve("_ZN9Communite8instanceEv")); // Communite::instance()
    QVERIFY(byPath.resolve("_ZN9Communite19Event_ClickHideIconEv"));
    QCOMPARE(QString::fromLatin1(Communite::staticMetaObject.className()), QStringLiteral("Communite"));
}

void tst_Communite::instanceLifecycle()
{
    QCOMPARE(Communite::instance(), nullptr);
    // A made-up address that is only stored and compared; nothing here may dereference it.
    auto *player = reinterpret_cast<MediaPlayer *>(quintptr(0x1234));
    {
        QObject window;
        // Owned by window, so the closing brace of this block deletes it.
        auto *relay = new Communite(&window, player);
        QCOMPARE(Communite::instance(), relay);
        QCOMPARE(Communite::m_player, player);
        QCOMPARE(relay->parent(), &window);
    }
    // Destroyed with its parent; a new one may be made afterwards.
    QCOMPARE(Communite::instance(), nullptr);
    Communite again(nullptr, nullptr);
    QCOMPARE(Communite::instance(), &again);
}

void tst_Communite::eventsRelaySignals()
{
    Communite relay(nullptr, nullptr);
    QSignalSpy close(&relay, &Communite::clickClose);
    QSignalSpy exitApp(&relay, &Communite::clickExitApp);
    QSignalSpy hideIcon(&relay, &Communite::clickHideIcon);

    relay.Event_ClickClose();
    QCOMPARE(close.count(), 1);
    relay.Event_ClickExitApp();
    QCOMPARE(exitApp.count(), 1);
    relay.Event_ClickHideIcon();
    relay.Event_ClickHideIcon();
    QCOMPARE(hideIcon.count(), 2);
    QCOMPARE(close.count(), 1);
    QCOMPARE(exitApp.count(), 1);
}

void tst_Communite::eventsWithoutReceivers()
{
    Communite relay(nullptr, nullptr);
    relay.Event_ClickHideIcon();
    relay.Event_ClickClose();
    relay.Event_ClickExitApp();
    QCOMPARE(Communite::instance(), &relay);
}

void tst_Communite::stringConnectionsByName()
{
    // The main window and plug-ins connect by name.
    Communite relay(nullptr, nullptr);
    const QMetaObject *mo = relay.metaObject();
    QVERIFY(mo->indexOfSignal("clickClose()") >= 0);
    QVERIFY(mo->indexOfSignal("clickExitApp()") >= 0);
    QVERIFY(mo->indexOfSignal("clickHideIcon()") >= 0);
    QVERIFY(mo->indexOfSlot("Event_ClickExitApp()") >= 0);
    QVERIFY(mo->indexOfSlot("Event_ClickHideIcon()") >= 0);
    QCOMPARE(mo->indexOfMethod("Event_ClickClose()"), -1); // a plain method, not a slot

    Communite *sender = &relay;
    QSignalSpy exitApp(sender, SIGNAL(clickExitApp()));
    // The default connection type calls directly within one thread, so the signal has been counted
    // when this returns.
    QVERIFY(QMetaObject::invokeMethod(sender, "Event_ClickExitApp"));
    QCOMPARE(exitApp.count(), 1);
}

void tst_Communite::secondInstanceIsFatal()
{
    // The child's branch. Should the second constructor return, the child would end normally with
    // exit code 0 and the parent's check would fail.
    if (qEnvironmentVariableIsSet("TST_COMMUNITE_TWICE")) {
        Communite first(nullptr, nullptr);
        Communite second(nullptr, nullptr); // must not return
        return;
    }
    QProcess child;
    // readAll() reads standard output, so error output is merged into it and the message is found
    // on either stream.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_COMMUNITE_TWICE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Naming the function keeps the child from running the other tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("secondInstanceIsFatal")});
    QVERIFY(child.waitForFinished(30000));
    // An abort shows as a crash, a handled one as a non-zero exit code; either counts.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY2(child.readAll().contains("Communite: only one instance is allowed"),
             "the fatal message names the fault");
}

QTEST_GUILESS_MAIN(tst_Communite)
#include "tst_communite.moc"
