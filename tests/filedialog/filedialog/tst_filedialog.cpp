// The file dialog registry: the chosen paths reach the receiver, the last
// folder follows the choice, the setting picks the factory, and the
// remembered dialog does not outlive the window it belonged to.
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QScopedPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "../../connectionguard.h"
#include "../../playback/playbacktestsupport.h"
#include "filedialog/filedialog.h"
#include "filedialog/filedialogfactory.h"
#include "qmmp.h"

// Keeps one list per call rather than one flat list, so a call with nothing chosen still counts
// and a double call shows.
class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<QStringList> calls;
public slots:
    void add(const QStringList &files) { calls << files; }
};

namespace {

void chooseFactory(const QString &name)
{
    // The settings object is local: its destructor writes the value out before the function
    // returns, so the next popup finds it.
    QSettings ini(Qmmp::configFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("FileDialog"), name);
}

// Sets what the test dialog will return and empties its call log, so asked() covers only popups
// made after this. The count behind made() is left alone and keeps growing through all cases.
void answer(const QStringList &files, const QString &folder = QString())
{
    qApp->setProperty("testDialogFiles", files);
    qApp->setProperty("testDialogFolder", folder);
    qApp->setProperty("testDialogCalls", QStringList());
}

QStringList asked()
{
    return qApp->property("testDialogCalls").toStringList();
}

int made()
{
    return qApp->property("testDialogMade").toInt();
}

} // namespace

class tst_FileDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(DbTest::useHome(m_home));
        // The setting every case starts from; the one case that changes it puts it back at its
        // end.
        chooseFactory(QStringLiteral("test_dialog"));
        const QList<FileDialogFactory *> factories = FileDialog::factories();
        // The built-in dialog comes first, then the plug-in, and nothing else may be found.
        QCOMPARE(factories.count(), 2);
        QCOMPARE(factories.at(0)->properties().shortName, QStringLiteral("qt_dialog"));
        QCOMPARE(factories.at(1)->properties().shortName, QStringLiteral("test_dialog"));
    }

    // Besides the files and folder the dialog returns, each row gives the list the receiver gets,
    // the last folder afterwards, and which question the dialog was asked. Modes 0, 2 and 4 ask
    // for files, 1 and 3 for a folder.
    void choice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QString>("lastDir");
        QTest::addColumn<QString>("askedFor");
        const QStringList two = {"/music/set2/a.mp3", "/music/set2/b.mp3"};
        QTest::newRow("files") << 4 << two << "" << two << "/music/set2" << "files";
        QTest::newRow("files, mode 0") << 0 << two << "" << two << "/music/set2" << "files";
        // For a folder the remembered place is its parent, so /music/set2 leaves /music.
        QTest::newRow("folder") << 3 << QStringList() << "/music/set2" << QStringList({"/music/set2"}) << "/music"
                                << "folder";
        // The receiver gets the path with its slash, but the slash does not count as a level: the
        // last folder is /music again, not /music/set2.
        QTest::newRow("folder with a slash at the end")
            << 1 << QStringList() << "/music/set2/" << QStringList({"/music/set2/"}) << "/music" << "folder";
        // With no slash there is no folder part to cut off, and the whole path becomes the last
        // folder.
        QTest::newRow("path without a slash")
            << 2 << QStringList({"track.mp3"}) << "" << QStringList({"track.mp3"}) << "track.mp3" << "files";
        QTest::newRow("cancelled") << 4 << QStringList() << "" << QStringList() << "/start" << "files";
        QTest::newRow("cancelled folder") << 3 << QStringList() << "" << QStringList() << "/start" << "folder";
        // Files and a folder are both on offer, so the empty result shows that the dialog was not
        // asked at all.
        QTest::newRow("mode outside 0 to 4") << 7 << two << "/x" << QStringList() << "/start" << "";
    }
    void choice()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(QStringList, received);
        QFETCH(QString, lastDir);
        QFETCH(QString, askedFor);
        answer(files, folder);
        QWidget window;
        Receiver receiver;
        QString last = QStringLiteral("/start");
        // The cast lets the row with 7 pass a value that no mode has.
        FileDialog::popup(&window, FileDialog::Mode(mode), &last, &receiver, SLOT(add(const QStringList&)),
                          QStringLiteral("Pick"), QStringLiteral("Audio (*.mp3 *.flac)"));
        // The receiver is called once, also with nothing chosen.
        QCOMPARE(receiver.calls, QList<QStringList>({received}));
        QCOMPARE(last, lastDir);
        if (askedFor.isEmpty()) {
            QVERIFY(asked().isEmpty());
        } else {
            QCOMPARE(asked().count(), 1);
            // Only the start is compared because a files entry goes on with the filter, while a
            // folder entry ends after the directory.
            QVERIFY(asked().first().startsWith(askedFor + QStringLiteral("|Pick|/start")));
        }
    }

    // Both popups go through the remembered dialog, so the second has to replace the first one's
    // receiver. Were the old connection kept, the first receiver would count 2 after the second
    // popup.
    void latestReceiverOnly()
    {
        answer({QStringLiteral("/a/b.mp3")});
        QWidget window;
        Receiver first;
        Receiver second;
        QString last;
        FileDialog::popup(&window, FileDialog::AddFiles, &last, &first, SLOT(add(QStringList)), QString());
        FileDialog::popup(&window, FileDialog::AddFiles, &last, &second, SLOT(add(QStringList)), QString());
        QCOMPARE(first.calls.count(), 1);
        QCOMPARE(second.calls.count(), 1);

        // Without a receiver nobody hears of the choice, and the last folder
        // stays.
        last = QStringLiteral("/start");
        FileDialog::popup(&window, FileDialog::AddFiles, &last, nullptr, nullptr, QString());
        QCOMPARE(first.calls.count(), 1);
        QCOMPARE(second.calls.count(), 1);
        QCOMPARE(last, QStringLiteral("/start"));
    }

    void dialogDiesWithItsWindow()
    {
        answer({QStringLiteral("/a/b.mp3")});
        Receiver receiver;
        QString last;
        QScopedPointer<QWidget> first(new QWidget);
        FileDialog::popup(first.data(), FileDialog::AddFiles, &last, &receiver, SLOT(add(QStringList)), QString());
        // A QPointer turns null when its object is destroyed, which is how the end of the dialog
        // is seen below.
        QPointer<FileDialog> dialog = FileDialog::instance();
        QCOMPARE(dialog->parent(), first.data());
        // Other cases have made dialogs too, so only the difference from this number means
        // anything.
        const int before = made();
        FileDialog::popup(first.data(), FileDialog::AddFiles, &last, &receiver, SLOT(add(QStringList)), QString());
        QCOMPARE(made(), before);   // one dialog serves every popup

        // Deleting the window deletes its child, the dialog. The registry must then make a new one
        // for the next window instead of using the dead pointer.
        first.reset();
        QVERIFY(dialog.isNull());
        QWidget second;
        FileDialog::popup(&second, FileDialog::AddFiles, &last, &receiver, SLOT(add(QStringList)), QString());
        QCOMPARE(made(), before + 1);
        // Two popups on the first window and one on the second, each heard once although the
        // dialog changed in between.
        QCOMPARE(receiver.calls.count(), 3);
        QCOMPARE(FileDialog::instance()->parent(), &second);
    }

    // A name that no factory has falls back to Qt's dialog, and cancelling that counts as choosing
    // nothing: one call with an empty list, last folder unchanged.
    void unknownSettingUsesBuiltIn()
    {
        chooseFactory(QStringLiteral("no_such_dialog"));
        QWidget window;
        Receiver receiver;
        QString last = QStringLiteral("/start");
        int closed = 0;
        // Qt's own dialog runs modally: cancel it as soon as it shows.
        QTimer closer;
        // popup() does not return while the dialog is open, so the closing has to come from a
        // timer that fires inside the dialog's own event loop. Ticks without a modal file dialog
        // do nothing.
        connect(&closer, &QTimer::timeout, this, [&closed] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialog->reject();
                ++closed;
            }
        });
        closer.start(20);
        FileDialog::popup(&window, FileDialog::AddFiles, &last, &receiver, SLOT(add(QStringList)),
                          QStringLiteral("Pick"));
        QCOMPARE(closed, 1);
        QCOMPARE(QString::fromLatin1(FileDialog::instance()->metaObject()->className()), QStringLiteral("QtFileDialog"));
        QCOMPARE(receiver.calls, QList<QStringList>({QStringList()}));
        QCOMPARE(last, QStringLiteral("/start"));

        FileDialog *builtIn = FileDialog::instance();
        // A folder is asked for this time, and the same built-in dialog serves it; the timer,
        // still running, cancels it as the second one.
        FileDialog::popup(&window, FileDialog::AddFolder, &last, &receiver, SLOT(add(QStringList)), QString());
        QCOMPARE(FileDialog::instance(), builtIn);
        QCOMPARE(closed, 2);
        closer.stop();
        chooseFactory(QStringLiteral("test_dialog"));
    }

private:
    // A member, so the directory lasts through all cases and is removed with the test object.
    QTemporaryDir m_home;
};

// This main creates a QApplication, which the widgets here need.
QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
