/*
 * Checks the frameless shadow dialog and the message box, both by behaviour and by the pixels they
 * paint. Looks are read from an off-screen image that holds only the widget's own painting, so
 * labels and buttons cannot disturb the sampled points. Drags are driven by hand-made mouse events
 * with chosen global positions, and modal results by a timer that acts once exec() has started its
 * event loop.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "../../connectionguard.h"
#include "widgets/dropshadowdialog.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"

namespace {

// Paints the widget over full transparency with no render flags, which leaves out both the window
// background and the child widgets. Any alpha above 0 in the result therefore comes from the
// widget's own paint code.
QImage renderBare(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Delivers a mouse event synchronously at a global position, so the effect can be checked on the
// next line. The local position is worked out from where the widget is now, which matters once a
// drag has moved it. For a move, button is NoButton and buttons holds what is pressed.
void sendMouse(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void shadowDialogLook();
    void shadowDialogDrag();
    void shadowDialogOtherButtons();
    void messageBoxResults_data();
    void messageBoxResults();
    void messageBoxLabels();
    void messageBoxPlainTextAndWrap();
    void messageBoxLook();
};

void tst_Dialogs::shadowDialogLook()
{
    DropShadowDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!dialog.isDragging());

    dialog.resize(280, 160);
    const QImage image = renderBare(dialog);
    // The white body is 260 x 140 from (10, 10); its edge pixels carry the
    // first, antialiased shadow line.
    for (const QPoint &p : {QPoint(11, 11), QPoint(268, 148), QPoint(140, 80), QPoint(268, 11)})
        QCOMPARE(image.pixelColor(p), QColor(Qt::white));
    // The body spans x 10 to 269 (10 + 260 - 1) and y 10 to 149, so these four lie on its edges.
    // Only their alpha is compared, as the shadow line may tint them.
    for (const QPoint &p : {QPoint(10, 80), QPoint(269, 80), QPoint(140, 10), QPoint(140, 149)})
        QCOMPARE(image.pixelColor(p).alpha(), 255);
    // The shadow fades outwards and the outermost ring stays untouched.
    const int a9 = qAlpha(image.pixel(9, 80));
    const int a6 = qAlpha(image.pixel(6, 80));
    const int a3 = qAlpha(image.pixel(3, 80));
    // Samples 1, 4 and 7 pixels outside the body's left edge must grow fainter and still be
    // visible at the last.
    QVERIFY2(a9 > a6 && a6 > a3 && a3 > 0, qPrintable(QStringLiteral("%1 %2 %3").arg(a9).arg(a6).arg(a3)));
    for (int x = 0; x < 280; ++x) {
        QCOMPARE(qAlpha(image.pixel(x, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(x, 159)), 0);
    }
    for (int y = 0; y < 160; ++y) {
        QCOMPARE(qAlpha(image.pixel(0, y)), 0);
        QCOMPARE(qAlpha(image.pixel(279, y)), 0);
    }
    // Only shades of black in the margin.
    QCOMPARE(qRed(image.pixel(5, 80)), 0);
}

void tst_Dialogs::shadowDialogDrag()
{
    DropShadowDialog dialog;
    dialog.resize(280, 160);
    dialog.move(100, 100);
    const QPoint start = dialog.pos();

    // A move without a left press leaves the dialog alone.
    sendMouse(&dialog, QEvent::MouseMove, start + QPoint(80, 80), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), start);

    // The press point (50, 50) becomes the grip: while dragging, the dialog moves so that this
    // point stays under the cursor.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(dialog.isDragging());
    sendMouse(&dialog, QEvent::MouseMove, dialog.mapToGlobal(QPoint(50, 50)) + QPoint(70, 30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(dialog.pos(), start + QPoint(70, 30));
    // mapToGlobal() already includes the first move, so the steps add up: (70, 30) + (-20, 5) =
    // (50, 35) from the start.
    sendMouse(&dialog, QEvent::MouseMove, dialog.mapToGlobal(QPoint(50, 50)) + QPoint(-20, 5), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(dialog.pos(), start + QPoint(50, 35));

    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!dialog.isDragging());
    const QPoint after = dialog.pos();
    // With the button up again, even a distant move must not shift the dialog.
    sendMouse(&dialog, QEvent::MouseMove, after + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), after);
}

void tst_Dialogs::shadowDialogOtherButtons()
{
    DropShadowDialog dialog;
    dialog.resize(200, 100);
    dialog.move(0, 0);

    // A right press alone starts no drag.
    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(20, 20));
    QVERIFY(!dialog.isDragging());
    sendMouse(&dialog, QEvent::MouseMove, QPoint(120, 120), Qt::NoButton, Qt::RightButton);
    QCOMPARE(dialog.pos(), QPoint(0, 0));
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(20, 20));

    // During a left drag a right press keeps the drag going and replaces
    // the offset; releasing the right button ends the drag.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(60, 20));
    QVERIFY(dialog.isDragging());
    // The cursor goes to (60, 20) + (10, 10) = (70, 30). Less the new offset (60, 20) this puts
    // the dialog at (10, 10); with the left press's offset (20, 20) it would land at (50, 10).
    sendMouse(&dialog, QEvent::MouseMove, dialog.mapToGlobal(QPoint(60, 20)) + QPoint(10, 10), Qt::NoButton,
              Qt::LeftButton | Qt::RightButton);
    QCOMPARE(dialog.pos(), QPoint(10, 10));
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(60, 20));
    QVERIFY(!dialog.isDragging());
}

// Each row names a way to end the box and what exec() must return. The single button rejects
// because it is the cancel button with another label.
void tst_Dialogs::messageBoxResults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    QTest::newRow("ok accepts") << "ok" << int(QDialog::Accepted);
    QTest::newRow("cancel rejects") << "cancel" << int(QDialog::Rejected);
    QTest::newRow("close button rejects") << "close" << int(QDialog::Rejected);
    QTest::newRow("Escape rejects") << "escape" << int(QDialog::Rejected);
    QTest::newRow("single button rejects") << "single" << int(QDialog::Rejected);
}

void tst_Dialogs::messageBoxResults()
{
    QFETCH(QString, action);
    QFETCH(int, result);

    MsgBox box;
    box.setInfo(QStringLiteral("问题"), QStringLiteral("你真的要删除该歌曲列表?"),
                QPixmap(QStringLiteral(":/sysButton/attention")), action == QLatin1String("single"));

    bool acted = false;
    // exec() blocks, so the action is queued first and fires from the dialog's own event loop. The
    // captured references stay valid because exec() returns before they go out of scope.
    QTimer::singleShot(0, &box, [&] {
        QVERIFY(box.isVisible());
        acted = true;
        if (action == QLatin1String("ok")) {
            QTest::mouseClick(box.okButton(), Qt::LeftButton);
        } else if (action == QLatin1String("cancel") || action == QLatin1String("single")) {
            QTest::mouseClick(box.cancelButton(), Qt::LeftButton);
        } else if (action == QLatin1String("close")) {
            QTest::mousePress(box.closeButton(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(box.closeButton(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QTest::keyClick(&box, Qt::Key_Escape);
        }
        // A dialog still open here would hang the test: close it.
        if (box.isVisible())
            box.done(99);
    });
    // Accepted is 1 and Rejected 0, so a box that had to be forced shut with 99 fails here. The
    // acted flag shows that the action ran, and that the box did not close by itself before it.
    QCOMPARE(box.exec(), result);
    QVERIFY(acted);
    QVERIFY(!box.isVisible());
}

void tst_Dialogs::messageBoxLabels()
{
    MsgBox box;
    QCOMPARE(box.size(), QSize(280, 160));
    box.setInfo(QStringLiteral("问题"), QStringLiteral("?"), QPixmap(), false);
    QCOMPARE(box.okButton()->text(), QStringLiteral("确认"));
    QCOMPARE(box.cancelButton()->text(), QStringLiteral("取消"));
    // The box is never shown in this test, so isVisible() would be false for both buttons;
    // isHidden() tells whether one was explicitly hidden.
    QVERIFY(!box.okButton()->isHidden());
    QCOMPARE(box.okButton()->objectName(), QStringLiteral("loginGreenButton2"));
    QCOMPARE(box.okButton()->size(), QSize(60, 25));
    QCOMPARE(box.closeButton()->picName(), QStringLiteral(":/sysButton/close"));
    QCOMPARE(box.closeButton()->size(), QPixmap(QStringLiteral(":/sysButton/close")).size());
    QCOMPARE(box.closeButton()->toolTip(), QStringLiteral("close"));

    // Relabelled for one use only.
    box.setText(QStringLiteral("删除"), QStringLiteral("忽略"));
    QCOMPARE(box.okButton()->text(), QStringLiteral("删除"));
    QCOMPARE(box.cancelButton()->text(), QStringLiteral("忽略"));
    // setInfo() puts the default labels back, so setText() has to come after it each time other
    // labels are wanted.
    box.setInfo(QStringLiteral("问题"), QStringLiteral("?"), QPixmap(), false);
    QCOMPARE(box.okButton()->text(), QStringLiteral("确认"));
    QCOMPARE(box.cancelButton()->text(), QStringLiteral("取消"));

    // One button: the cancel button carries the ok text.
    box.setInfo(QStringLiteral("移除账号"), QStringLiteral("?"), QPixmap(), true);
    QVERIFY(box.okButton()->isHidden());
    QVERIFY(!box.cancelButton()->isHidden());
    QCOMPARE(box.cancelButton()->text(), QStringLiteral("确认"));
    QCOMPARE(box.titleText(), QStringLiteral("移除账号"));
}

void tst_Dialogs::messageBoxPlainTextAndWrap()
{
    MsgBox box;
    const QString title = QStringLiteral("<b>Guest</b>");
    // Markup and an entity that must stay literal, followed by 20 wide characters without a blank,
    // to make the text long enough to wrap.
    const QString message = QStringLiteral("<img src=x>&amp; a name the service sent: <a href='x'>link</a> ") + QString(20, QChar(0x6b4c));
    box.setInfo(title, message, QPixmap(QStringLiteral(":/sysButton/attention")), false);
    QCOMPARE(box.titleText(), title);
    QCOMPARE(box.messageText(), message);
    QCOMPARE(box.messageLabel()->textFormat(), Qt::PlainText);
    QVERIFY(box.messageLabel()->wordWrap());

    box.show();
    // Sizes are read only after the box is on screen, when its layout has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.width(), 280); // wrapped, not widened
    // More than two line heights means that the message really takes several lines.
    QVERIFY(box.messageLabel()->height() > box.messageLabel()->fontMetrics().height() * 2);
}

void tst_Dialogs::messageBoxLook()
{
    MsgBox box;
    box.setInfo(QStringLiteral("问题"), QStringLiteral("?"), QPixmap(QStringLiteral(":/sysButton/attention")), false);
    const QImage image = renderBare(box);
    const QImage band = QImage(QStringLiteral(":/skin/-1_big"));
    QVERIFY(!band.isNull());
    QCOMPARE(band.size(), QSize(965, 632));
    // The title band shows the dialog picture (dark blue), the body is white
    // from y = 35 down, and the picture covers the shadow to the 1 px ring.
    const QColor title = image.pixelColor(140, 3);
    // value() is the largest of the three colour parts, so a limit of 200 rules out a white or
    // pale band.
    QVERIFY2(title.blue() > title.red() && title.value() < 200, qPrintable(title.name()));
    QCOMPARE(image.pixelColor(140, 36), QColor(Qt::white));
    // Here the plain shadow dialog would show only shadow, its body starting at x = 10; white at x
    // = 2 proves that the picture is painted over the margin.
    QCOMPARE(image.pixelColor(2, 150), QColor(Qt::white));
    QCOMPARE(image.pixelColor(1, 20).alpha(), 255);
    QCOMPARE(qAlpha(image.pixel(0, 80)), 0);
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
