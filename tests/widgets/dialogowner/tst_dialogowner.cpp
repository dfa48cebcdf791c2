// The owner of the shared dialogs: one live dialog per kind, brought
// forward when asked for again, a fresh one once it has closed, and a new
// one when asked for other arguments; and, for the popups each opener keeps
// its own of, a new one each time that quietly replaces the one it held.

#include <QtTest>

#include <QDialog>
#include <QPointer>

#include "widgets/dialogowner.h"

class tst_DialogOwner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void givesBackTheLiveDialog();
    void opensAFreshOneAfterItClosed_data();
    void opensAFreshOneAfterItClosed();
    void otherArgumentsReplaceTheDialog();
    void preparesNewAndLiveDialogs();
    void kindWithoutMakerOpensNothing();
    void dialogGoesWithItsWindow();
    void eachOpenerGetsItsOwnAndReplacesItQuietly();

private:
    QDialog *openAbout() { return m_owner->open(DialogOwner::About, m_window.get()); }

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<DialogOwner> m_owner;
    int m_made = 0;
    QList<QStringList> m_argsSeen;
};

void tst_DialogOwner::init()
{
    m_made = 0;
    m_argsSeen.clear();
    m_window = std::make_unique<QWidget>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_owner = std::make_unique<DialogOwner>();
    const auto maker = [this](QWidget *parent, const QStringList &args) {
        ++m_made;
        m_argsSeen << args;
        return new QDialog(parent);
    };
    m_owner->setMaker(DialogOwner::About, maker);
    m_owner->setMaker(DialogOwner::Comment, maker);
    m_owner->setMaker(DialogOwner::News, maker, DialogOwner::Modeless);
}

void tst_DialogOwner::cleanup()
{
    m_owner.reset();
    m_window.reset();
}

void tst_DialogOwner::givesBackTheLiveDialog()
{
    QPointer<QDialog> first = openAbout();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->parentWidget(), m_window.get());
    // Window-modal: the window under it waits, the program's loop runs on.
    QCOMPARE(first->windowModality(), Qt::WindowModal);

    QDialog *again = openAbout();
    QCOMPARE(again, first.data());
    QCOMPARE(m_made, 1);
    QCOMPARE(m_owner->live(DialogOwner::About), first.data());
    QCOMPARE(m_window->findChildren<QDialog *>().size(), 1);
}

void tst_DialogOwner::opensAFreshOneAfterItClosed_data()
{
    QTest::addColumn<QString>("howItEnds");
    QTest::newRow("closed") << "close";
    QTest::newRow("accepted") << "accept";
    QTest::newRow("rejected") << "reject";
    QTest::newRow("hidden") << "hide";
}

void tst_DialogOwner::opensAFreshOneAfterItClosed()
{
    QFETCH(QString, howItEnds);
    QPointer<QDialog> first = openAbout();
    QVERIFY(first);
    if (howItEnds == QLatin1String("close"))
        first->close();
    else if (howItEnds == QLatin1String("accept"))
        first->accept();
    else if (howItEnds == QLatin1String("reject"))
        first->reject();
    else
        first->hide();
    QVERIFY(!m_owner->live(DialogOwner::About));
    // Kept, closed, for whoever looks at what it holds.
    QCOMPARE(m_owner->last(DialogOwner::About), first.data());

    QPointer<QDialog> second = openAbout();
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(second->isVisible());
    QCOMPARE(m_owner->last(DialogOwner::About), second.data());
    QCOMPARE(m_made, 2);
    // The ended one does not linger beside the new one.
    QTRY_VERIFY(!first);
    QCOMPARE(m_window->findChildren<QDialog *>().size(), 1);
}

void tst_DialogOwner::otherArgumentsReplaceTheDialog()
{
    QPointer<QDialog> first = m_owner->open(DialogOwner::Comment, m_window.get(), {"17"});
    QCOMPARE(m_owner->open(DialogOwner::Comment, m_window.get(), {"17"}), first.data());
    bool finishedHeard = false;
    connect(first, &QDialog::finished, this, [&finishedHeard] { finishedHeard = true; });

    QPointer<QDialog> second = m_owner->open(DialogOwner::Comment, m_window.get(), {"18"});
    QVERIFY(second && second != first);
    QCOMPARE(m_argsSeen, (QList<QStringList>{{"17"}, {"18"}}));
    // The replaced one goes quietly: nobody hears it finish.
    QVERIFY(!finishedHeard);
    QTRY_VERIFY(!first);
    QCOMPARE(m_owner->live(DialogOwner::Comment), second.data());
}

void tst_DialogOwner::preparesNewAndLiveDialogs()
{
    QList<QDialog *> prepared;
    const auto prepare = [&prepared](QDialog *dialog) {
        // Prepared before it shows the first time.
        if (prepared.isEmpty())
            QVERIFY(!dialog->isVisible());
        prepared << dialog;
    };
    QDialog *made = m_owner->open(DialogOwner::About, m_window.get(), {}, prepare);
    QDialog *again = m_owner->open(DialogOwner::About, m_window.get(), {}, prepare);
    QCOMPARE(prepared, (QList<QDialog *>{made, made}));
    QCOMPARE(again, made);
}

void tst_DialogOwner::kindWithoutMakerOpensNothing()
{
    QVERIFY(!m_owner->hasMaker(DialogOwner::Signin));
    QVERIFY(!m_owner->open(DialogOwner::Signin, m_window.get()));
    QVERIFY(!m_owner->live(DialogOwner::Signin));
    m_owner->close(DialogOwner::Signin);
}

void tst_DialogOwner::dialogGoesWithItsWindow()
{
    QPointer<QDialog> modeless = m_owner->open(DialogOwner::News, m_window.get());
    QVERIFY(modeless && modeless->isVisible());
    QCOMPARE(modeless->windowModality(), Qt::NonModal);
    QPointer<QDialog> about = openAbout();
    m_window.reset();
    QVERIFY(!about);
    QVERIFY(!m_owner->live(DialogOwner::About));
    QPointer<QDialog> fresh = m_owner->open(DialogOwner::About, nullptr);
    QVERIFY(fresh);
    // A dialog with no window goes with the owner.
    m_owner.reset();
    QVERIFY(!fresh);
}

void tst_DialogOwner::eachOpenerGetsItsOwnAndReplacesItQuietly()
{
    QVERIFY(!m_owner->make(DialogOwner::SkinChooser, m_window.get()));
    m_owner->setOwnMaker(DialogOwner::SkinChooser, [this](QWidget *opener) {
        ++m_made;
        return new QDialog(opener);
    });
    QWidget otherOpener;
    auto *first = m_owner->make<QDialog>(DialogOwner::SkinChooser, m_window.get());
    auto *beside = m_owner->make<QDialog>(DialogOwner::SkinChooser, &otherOpener);
    QVERIFY(first && beside && first != beside);
    QCOMPARE(first->parentWidget(), m_window.get());
    QCOMPARE(beside->parentWidget(), &otherOpener);
    QCOMPARE(m_made, 2);

    // An opener that keeps one: the one it held goes without a word.
    QPointer<QDialog> held = first;
    const QPointer<QDialog> old = first;
    first->show();
    bool finishedHeard = false;
    connect(first, &QDialog::finished, this, [&finishedHeard] { finishedHeard = true; });
    auto *fresh = m_owner->make<QDialog>(DialogOwner::SkinChooser, m_window.get());
    QCOMPARE(DialogOwner::replace(held, fresh), fresh);
    QCOMPARE(held.data(), fresh);
    QVERIFY(old && !old->isVisible());
    QVERIFY(!finishedHeard);
    QTRY_VERIFY(!old);
}

QTEST_MAIN(tst_DialogOwner)
#include "tst_dialogowner.moc"
