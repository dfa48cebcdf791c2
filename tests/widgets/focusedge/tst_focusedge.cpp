#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// How the program's style sheet draws a focused push button. In a dialog
// the focused button is the one Enter presses and shows an edge; in the
// main window a click leaves the focus on a plain button, and a focus edge
// there would stay after the click as if the member had asked for it.
class tst_FocusEdge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void edgeOnlyWhereItMeansEnter_data();
    void edgeOnlyWhereItMeansEnter();
};

void tst_FocusEdge::initTestCase()
{
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void tst_FocusEdge::edgeOnlyWhereItMeansEnter_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("ownStyle");
    QTest::addColumn<bool>("edge");
    // The download page's bottom buttons: a colour of their own, the frame
    // of the program's sheet.
    QTest::newRow("window, grey text button")
        << false << QString() << QStringLiteral("color:grey;background-color:transparent;") << false;
    QTest::newRow("window, plain button") << false << QString() << QString() << false;
    QTest::newRow("dialog, plain button") << true << QString() << QString() << true;
    QTest::newRow("dialog, green button") << true << QStringLiteral("loginGreenButton2") << QString() << true;
    QTest::newRow("dialog, orange button") << true << QStringLiteral("loginOrangeButton2") << QString() << true;
}

void tst_FocusEdge::edgeOnlyWhereItMeansEnter()
{
    QFETCH(bool, inDialog);
    QFETCH(QString, objectName);
    QFETCH(QString, ownStyle);
    QFETCH(bool, edge);

    QDialog dialog;
    QWidget window;
    QWidget *top = inDialog ? static_cast<QWidget *>(&dialog) : &window;
    auto *layout = new QVBoxLayout(top);
    auto *field = new QLineEdit;
    auto *button = new QPushButton(QStringLiteral("同步网络下载记录"));
    button->setObjectName(objectName);
    button->setStyleSheet(ownStyle);
    button->setAutoDefault(false);
    layout->addWidget(field);
    layout->addWidget(button);
    top->show();
    QApplication::setActiveWindow(top);
    QVERIFY(QTest::qWaitForWindowActive(top));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    const QImage unfocused = button->grab().toImage();

    // A click gives a plain button the focus (its policy takes clicks).
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QTRY_COMPARE(button->grab().toImage() != unfocused, edge);

    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QCOMPARE(button->grab().toImage(), unfocused);
}

QTEST_MAIN(tst_FocusEdge)
#include "tst_focusedge.moc"
