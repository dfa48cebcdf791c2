#pragma once

// Walking a window's Tab chain as a keyboard user does: Tab (or Shift+Tab)
// pressed on whatever holds the focus, one press at a time.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QtTest>

#include <functional>

#include "readability.h"

namespace TabChain {

// The widget that holds the focus when w is given it.
inline QWidget *focusTarget(QWidget *w)
{
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Shows the window, makes it active and waits until something in it holds
// the focus (giving the first widget of its chain the focus if nothing took it).
inline bool openWithFocus(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return false;
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window)
        QTest::keyClick(window, Qt::Key_Tab);
    return QTest::qWaitFor([&]() { return QApplication::focusWidget() && QApplication::focusWidget()->window() == window; });
}

// One press of key (Qt::Key_Tab or Qt::Key_Backtab) on the focus widget;
// waits for the focus to move and returns where it went (it stays where it
// was when the chain holds nothing else).
inline QWidget *press(Qt::Key key)
{
    QWidget *before = QApplication::focusWidget();
    if (!before)
        return nullptr;
    QTest::keyClick(before, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    (void)QTest::qWaitFor([&]() { return QApplication::focusWidget() != before; }, 500);
    return QApplication::focusWidget();
}

// The focus widgets met pressing key from the current focus until it comes
// back to a widget already met (at most limit presses), the start first.
inline QList<QWidget *> walk(Qt::Key key, int limit = 80)
{
    QList<QWidget *> met;
    QWidget *w = QApplication::focusWidget();
    while (w && !met.contains(w) && met.size() < limit) {
        met << w;
        w = press(key);
    }
    return met;
}

// Whether the chain holds the widget (or the widget its focus goes to).
inline bool reaches(const QList<QWidget *> &chain, QWidget *w)
{
    return chain.contains(focusTarget(w));
}

// Presses key until w holds the focus; false when the chain never gets there.
inline bool moveTo(QWidget *w, Qt::Key key = Qt::Key_Tab, int limit = 80)
{
    QWidget *target = focusTarget(w);
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i)
        press(key);
    return QApplication::focusWidget() == target;
}

// A group of exclusive radio buttons is one stop of the chain: Tab enters
// it on the checked button and the arrow keys move between the buttons.
inline bool inReachedRadioGroup(const QList<QWidget *> &chain, QWidget *w)
{
    auto *radio = qobject_cast<QRadioButton *>(w);
    if (!radio)
        return false;
    const QList<QAbstractButton *> group = radio->group() && radio->group()->exclusive()
        ? radio->group()->buttons()
        : (radio->autoExclusive() && radio->parentWidget()
               ? radio->parentWidget()->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)
               : QList<QAbstractButton *>());
    for (QAbstractButton *member : group)
        if (qobject_cast<QRadioButton *>(member) && member->autoExclusive() == radio->autoExclusive() && reaches(chain, member))
            return true;
    return false;
}

// The visible, enabled controls in window that a mouse operates but the
// chain never reaches: what a keyboard user cannot use.
inline QList<QWidget *> unreached(QWidget *window, const QList<QWidget *> &chain)
{
    QList<QWidget *> missed;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QAbstractItemView *>(w);
        if (!control || !w->isVisibleTo(window) || !w->isEnabled() || w->window() != window)
            continue;
        if (qobject_cast<QAbstractSlider *>(w) && qobject_cast<QAbstractScrollArea *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            continue; // a scroll bar of a view: the view takes the keys
        if (!reaches(chain, w) && !inReachedRadioGroup(chain, w))
            missed << w;
    }
    return missed;
}

// unreached(), without the widgets keptOut says stay out of the chain.
inline QList<QWidget *> unreached(QWidget *window, const QList<QWidget *> &chain,
                                  const std::function<bool(QWidget *)> &keptOut)
{
    QList<QWidget *> missed;
    for (QWidget *w : unreached(window, chain))
        if (!keptOut(w))
            missed << w;
    return missed;
}

inline QString describe(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (QWidget *w : widgets) {
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        names << QStringLiteral("%1(%2 \"%3\")").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
    }
    return names.join(QStringLiteral(", "));
}

// Checks, in the window that has the focus, that Tab and Shift+Tab both
// reach control and that one Tab from the widget before it lands on it. A
// failed check leaves a test failure behind (QTest::currentTestFailed()).
inline void checkReached(QWidget *control)
{
    QWidget *target = focusTarget(control);
    const QList<QWidget *> forward = walk(Qt::Key_Tab);
    QVERIFY2(reaches(forward, target), qPrintable(describe(forward)));
    const QList<QWidget *> backward = walk(Qt::Key_Backtab);
    QVERIFY2(reaches(backward, target), qPrintable(describe(backward)));

    const int at = forward.indexOf(target);
    QWidget *before = forward.at((at + forward.size() - 1) % forward.size());
    before->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), before);
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), target);
}

// Checks that Tab and Shift+Tab from the focus of window each reach
// mustReach (when given) and every control of window a mouse can use but
// keptOut. A failed check leaves a test failure behind
// (QTest::currentTestFailed()).
inline void checkNothingLeftOut(QWidget *window, QWidget *mustReach, QWidget *keptOut)
{
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        const QList<QWidget *> chain = walk(key);
        if (mustReach)
            QVERIFY2(reaches(chain, mustReach), qPrintable(describe(chain)));
        QList<QWidget *> missed = unreached(window, chain);
        missed.removeAll(keptOut);
        QVERIFY2(missed.isEmpty(), qPrintable(describe(missed)));
    }
}

// Moves the focus to button by Tab and checks that Space then clicks it
// once. A failed check leaves a test failure behind
// (QTest::currentTestFailed()).
inline void checkSpaceClicks(QAbstractButton *button)
{
    QVERIFY(button);
    QVERIFY(moveTo(button));
    QTRY_VERIFY(button->hasFocus());
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, Qt::Key_Space);
    QTRY_COMPARE(clicked.count(), 1);
}

// Presses button and slides off it before the release: checks that it
// opens nothing and that the focus stays on focused, then that Tab still
// reaches the button. A failed check leaves a test failure behind
// (QTest::currentTestFailed()).
inline void checkPressSlidOffKeepsFocus(QAbstractButton *button, QWidget *focused)
{
    QVERIFY(button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(QApplication::focusWidget(), focused);

    QVERIFY(moveTo(button));
    QTRY_VERIFY(button->hasFocus());
}

// Moves the focus to target by Tab and checks that its focus ring, against
// the look Tab away leaves, covers most of its edge. A failed check leaves a
// test failure behind (QTest::currentTestFailed()).
inline void checkRingShows(QWidget *target)
{
    QVERIFY(moveTo(target));
    const QImage focused = target->grab().toImage();
    press(Qt::Key_Tab);
    QTRY_VERIFY(!target->hasFocus());
    const QImage unfocused = target->grab().toImage();
    const double share = Readability::focusEdgeShare(unfocused, focused);
    QVERIFY2(share > 0.6, qPrintable(QStringLiteral("ring on %1 of the edge").arg(share)));
}

} // namespace TabChain
