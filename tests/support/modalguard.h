#pragma once

// Fails the running test at once when a modal dialog opens that the test
// did not ask for, naming it, instead of letting its exec() hold the test
// until the test's time-out.
//
// A test says that a dialog may come by holding a ModalGuard::Expected
// while it may (the closers and answerers of the support headers hold one
// while they wait); install() once, in initTestCase(), turns the guard on
// for the rest of the program. A modal dialog shown while nothing expects
// one is reported as a failure of the current test (its class, title and
// texts) and rejected, so that the test goes on to its end and reports it.
//
// GUI thread only.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace ModalGuard {

inline int &expectations()
{
    static int count = 0;
    return count;
}

// Held while a modal dialog may open.
class Expected
{
public:
    Expected() { ++expectations(); }
    ~Expected() { --expectations(); }
    Expected(const Expected &) = delete;
    Expected &operator=(const Expected &) = delete;
};

// "Alert_Dialog "温馨提示": 您还不是VIP会员…"
inline QString describe(const QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        const QString text = label->text().simplified();
        if (!text.isEmpty() && texts.size() < 4)
            texts << text.left(80);
    }
    QString name = QString::fromLatin1(dialog->metaObject()->className());
    if (!dialog->objectName().isEmpty() && dialog->objectName() != name)
        name += QLatin1Char(' ') + dialog->objectName();
    if (!dialog->windowTitle().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(dialog->windowTitle());
    return texts.isEmpty() ? name : name + QStringLiteral(": ") + texts.join(QStringLiteral(" | "));
}

class Watcher : public QObject
{
public:
    // The dialogs it rejected, described, in order.
    QStringList refused;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || expectations() > 0)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        // exec() shows its dialog application-modal; open() and show() do
        // not block, so they hold nothing up.
        if (!dialog || !dialog->isWindow() || dialog->windowModality() != Qt::ApplicationModal)
            return false;
        const QString what = describe(dialog);
        refused << what;
        if (QTest::currentTestFunction())
            QTest::qFail(qPrintable(QStringLiteral("a modal dialog the test did not expect opened: ") + what),
                         __FILE__, __LINE__);
        else
            qWarning("ModalGuard: a modal dialog opened outside a test: %s", qPrintable(what));
        // From inside exec(): its loop starts after the show, so the dialog
        // is rejected from that loop.
        const QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard] {
            if (guard)
                guard->reject();
        });
        return false;
    }
};

// Turns the guard on for the rest of the program; once is enough.
inline Watcher *install()
{
    static QPointer<Watcher> watcher;
    if (!watcher) {
        watcher = new Watcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
    }
    return watcher;
}

} // namespace ModalGuard
