#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "../../connectionguard.h"
#include "widgets/popupwidget.h"
#include "widgets/screenareas.h"

class tst_Toast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void construction();
    void hidesAfterTwoSeconds();
    void newNoticeRestartsTheTime();
    void clickHides();
    void textIsPlain_data();
    void textIsPlain();
    void sizeIsSetPerNotice_data();
    void sizeIsSetPerNotice();
    void placedBelowTheCentre();
    void placedOnTheActiveWindowsScreen();
    void panelPicture();
    void staysAboveModalDialogs_data();
    void staysAboveModalDialogs();
    void shownAgainAboveNewerWindows();
};

void tst_Toast::construction()
{
    PopupWidget toast;
    QVERIFY(!toast.isVisible());
    QVERIFY(toast.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(toast.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!toast.testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(toast.size(), QSize(290, 118));
    QCOMPARE(toast.windowOpacity(), 0.8);
    QCOMPARE(toast.iconLabel()->size(), QSize(32, 32));
    QVERIFY(toast.hideTimer()->isSingleShot());
    QCOMPARE(toast.hideTimer()->interval(), 2000);
}

void tst_Toast::hidesAfterTwoSeconds()
{
    PopupWidget toast;
    QElapsedTimer clock;
    clock.start();
    toast.showMetaData(QStringLiteral("音乐已收藏."));
    QVERIFY(toast.isVisible());
    QCOMPARE(toast.text(), QStringLiteral("音乐已收藏."));
    QCOMPARE(toast.textLabel()->styleSheet(), QStringLiteral("color:white;font-weight:bold;"));

    // The hide timer (2000 ms, checked above) hides it: never sooner, and a
    // busy machine only later.
    QVERIFY(toast.hideTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 30000);
    QVERIFY2(clock.elapsed() >= 1990, qPrintable(QString::number(clock.elapsed())));
}

void tst_Toast::newNoticeRestartsTheTime()
{
    PopupWidget toast;
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    toast.showMetaData(QStringLiteral("first"));
    // Most of the first notice's time has run.
    QTRY_VERIFY_WITH_TIMEOUT(sinceFirst.elapsed() >= 1500, 30000);
    QElapsedTimer clock;
    clock.start();
    toast.showMetaData(QStringLiteral("second"));
    QCOMPARE(toast.text(), QStringLiteral("second"));
    QVERIFY(toast.isVisible());
    // Hidden a full 2000 ms after the second notice: well past the first's end.
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 30000);
    QVERIFY2(clock.elapsed() >= 1990, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(sinceFirst.elapsed() >= 3490, qPrintable(QString::number(sinceFirst.elapsed())));
}

void tst_Toast::clickHides()
{
    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    QTest::mouseClick(&toast, Qt::LeftButton, {}, QPoint(100, 50));
    QVERIFY(!toast.isVisible());
    // The next notice shows normally, for a full 2000 ms.
    QElapsedTimer clock;
    clock.start();
    toast.showMetaData(QStringLiteral("y"));
    QVERIFY(toast.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 30000);
    QVERIFY2(clock.elapsed() >= 1990, qPrintable(QString::number(clock.elapsed())));
}

void tst_Toast::textIsPlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup from the service") << QStringLiteral("<b>VIP</b> <img src='http://127.0.0.1:1/x.png'>");
    QTest::newRow("entity") << QStringLiteral("Tom &amp; Jerry");
    QTest::newRow("empty") << QString();
    QTest::newRow("long") << QStringLiteral("这是一条很长很长很长很长很长很长很长很长很长很长很长的提示");
}

void tst_Toast::textIsPlain()
{
    QFETCH(QString, text);
    PopupWidget toast;
    toast.showMetaData(text);
    QVERIFY(toast.isVisible());
    QCOMPARE(toast.textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(toast.text(), text);
    // Shown literally (broken into lines where it is long).
    QCOMPARE(toast.textLabel()->text().remove(QLatin1Char('\n')), text);
}

// One toast through a run: every notice gets the size it needs, within one
// width cap, and the next short one the smallest panel again.
void tst_Toast::sizeIsSetPerNotice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");   // every character on the panel
    QTest::addColumn<bool>("wraps");   // on more than one line
    const QString name = QStringLiteral("Various_Artists-Extended_Club_Mix_Collection_Volume_12_") + QString(40, QLatin1Char('x'))
        + QStringLiteral(".flac");
    QTest::newRow("short") << QStringLiteral("音乐已收藏.") << true << false;
    QTest::newRow("a sentence wider than the cap")
        << QStringLiteral("这是一条很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的提示。")
        << true << true;
    QTest::newRow("a file name past the cap")
        << QStringLiteral("文件无法解码，无法播放：\r\n %0").arg(name) << true << true;
    QTest::newRow("a service text of many lines") << QStringLiteral("很长的服务器消息。").repeated(200) << false << true;
    QTest::newRow("a title of megabytes") << QStringLiteral("long title ").repeated(200000) << false << true;
}

void tst_Toast::sizeIsSetPerNotice()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(bool, wraps);
    PopupWidget toast;
    // A long notice first: what it did to the panel must not stay.
    toast.showMetaData(QStringLiteral("很长的服务器消息。").repeated(50));
    toast.showMetaData(text);

    QCOMPARE(toast.text(), text);
    QVERIFY(toast.isVisible());
    QVERIFY(toast.width() >= 290);
    QVERIFY(toast.width() <= PopupWidget::MaxWidth);
    QVERIFY(toast.height() >= 118);
    if (!wraps)
        QCOMPARE(toast.size(), QSize(290, 118));

    QLabel *label = toast.textLabel();
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    QVERIFY(lines.size() <= PopupWidget::MaxLines);
    QCOMPARE(lines.size() > 1, wraps);
    // Every line fits the label, and the label fits the panel.
    for (const QString &line : lines)
        QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->width(), qPrintable(line));
    QVERIFY(toast.rect().contains(label->geometry()));
    QVERIFY(label->height() >= lines.size() * label->fontMetrics().lineSpacing());

    QString shown = label->text();
    shown.remove(QLatin1Char('\n'));
    QString given = text;
    given.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (whole) {
        QCOMPARE(shown, given);
    } else {
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(shown.left(20), given.left(20));
    }

    toast.showMetaData(QStringLiteral("已加入下载。"));
    QCOMPARE(toast.size(), QSize(290, 118));
    QCOMPARE(label->text(), QStringLiteral("已加入下载。"));
}

void tst_Toast::placedBelowTheCentre()
{
    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(toast.pos(), QPoint(area.x() + area.width() / 2 - toast.width() / 2,
                                 area.y() + 5 + area.height() / 2 - toast.height() / 2));
}

void tst_Toast::placedOnTheActiveWindowsScreen()
{
    // The member works in a window on a second screen: the notice shows
    // there, where it is seen, below that screen's centre.
    const QScreen *real = QGuiApplication::primaryScreen();
    const QRect secondWhole(real->geometry().right() + 1, 0, 1280, 720);
    const ScreenAreas::Area second{secondWhole, secondWhole.adjusted(0, 30, 0, 0)};
    ScreenAreas::setForTest({{real->geometry(), real->availableGeometry()}, second});
    struct Reset
    {
        ~Reset() { ScreenAreas::setForTest({}); }
    } reset;

    QWidget window;
    window.setGeometry(secondWhole.x() + 100, 100, 400, 300);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    const QRect area = second.available;
    QCOMPARE(toast.pos(), QPoint(area.x() + area.width() / 2 - toast.width() / 2,
                                 area.y() + 5 + area.height() / 2 - toast.height() / 2));
}

void tst_Toast::panelPicture()
{
    QCOMPARE(QPixmap(QStringLiteral(":/dialogui/toast")).size(), QSize(287, 115));
    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    QImage image(toast.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    toast.render(&image, QPoint(), QRegion(), QWidget::RenderFlags(QWidget::DrawWindowBackground));
    // The stretched blue panel fills the middle.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() - 10);
    QVERIFY2(middle.blue() > middle.red() + 60, qPrintable(middle.name()));
}

namespace {

// The order in which the program's windows went on top, as a window system
// stacks them: a window that is shown for the first time or raised goes
// above the rest, and so does one the window manager activates; one shown
// again after a hide keeps its old place, as X keeps an unmapped window's
// place in the stack, and the window manager neither activates nor moves a
// window that bypasses it (the toast). Menus and tool tips are left out, as
// the toast leaves them.
class StackingOrder : public QObject
{
public:
    StackingOrder() { qApp->installEventFilter(this); }
    ~StackingOrder() override { qApp->removeEventFilter(this); }

    QWidget *top() const
    {
        for (int i = m_order.size() - 1; i >= 0; --i) {
            if (m_order.at(i) && m_order.at(i)->isVisible())
                return m_order.at(i);
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::ZOrderChange && type != QEvent::WindowActivate)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget->windowType() != Qt::Window && widget->windowType() != Qt::Dialog))
            return false;
        if (type == QEvent::Show && m_order.contains(widget))
            return false;
        if (type == QEvent::WindowActivate && widget->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            return false;
        m_order.removeAll(widget);
        m_order.append(widget);
        return false;
    }

private:
    QList<QPointer<QWidget>> m_order;
};

} // namespace

void tst_Toast::staysAboveModalDialogs_data()
{
    QTest::addColumn<bool>("toastFirst");
    // A sign-in that fails: the dialog shows the notice and then takes the
    // front again as it re-enables its button.
    QTest::newRow("notice from inside the dialog") << false;
    // A notice on screen when a modal question opens.
    QTest::newRow("dialog opened under a notice") << true;
}

void tst_Toast::staysAboveModalDialogs()
{
    QFETCH(bool, toastFirst);
    PopupWidget toast;
    StackingOrder order;
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    QDialog dialog(&owner);
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.resize(300, 200);
    QWidget *topWhileModal = nullptr;
    bool toastShownWhileModal = false;
    QTimer::singleShot(0, &dialog, [&] {
        if (!toastFirst)
            toast.showMetaData(QStringLiteral("用户名或密码错误。"));
        // Up for as long as the check needs: a slow machine must not see
        // the notice time out.
        toast.hideTimer()->stop();
        dialog.raise();
        dialog.activateWindow();
        const bool onTop = QTest::qWaitFor([&] { return order.top() == &toast; }, 10000);
        Q_UNUSED(onTop) // checked below, once the dialog is closed
        topWhileModal = order.top();
        toastShownWhileModal = toast.isVisible();
        dialog.reject();
    });
    if (toastFirst)
        toast.showMetaData(QStringLiteral("请输入用户名和密码."));
    dialog.exec();
    QCOMPARE(topWhileModal, static_cast<QWidget *>(&toast));
    QVERIFY(toastShownWhileModal);
}

// A notice shown again goes above the windows opened since it was last up
// (the equaliser, which refuses to delete a built-in preset with a notice).
void tst_Toast::shownAgainAboveNewerWindows()
{
    PopupWidget toast;
    StackingOrder order;
    toast.showMetaData(QStringLiteral("设置成功保存."));
    toast.hide();

    QWidget later;
    later.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    later.resize(300, 200);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QTRY_COMPARE(order.top(), &later);

    toast.showMetaData(QStringLiteral("系统均衡器设置不能删除."));
    toast.hideTimer()->stop();
    QTRY_COMPARE(order.top(), static_cast<QWidget *>(&toast));
}

QTEST_MAIN(tst_Toast)
#include "tst_toast.moc"
