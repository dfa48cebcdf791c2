// The phone-transfer page: the QR block until a phone pairs, then the
// connected block with the phone's figures; "断开" and the phone's own
// "disconnect"; the transfer dialog it opens; the QR picture that a reader
// decodes back to the link's address; the app and help links.

#include <QDesktopServices>
#include <QDesktopWidget>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QTcpServer>
#include <QStandardPaths>
#include <QtTest>

#include "../phonelink/phonetestsupport.h"
#include "transfer/m_transfer_widget.h"
#include "transfer/qrpicture.h"
#include "transfer/transfermusicdialog.h"
#include "utility/entity_setting.h"
#include "widgets/imageview.h"
#include "widgets/mainwindowlink.h"

using PhoneTest::World;

namespace {

class BrowserCatcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

// A main window that only records what the page asks of it.
class WindowStandIn : public QWidget
{
public:
    // As the main window connects the page.
    void connectPage(M_Transfer_Widget *page)
    {
        connect(page, &M_Transfer_Widget::appPageWanted, this, [this](QString url) { loadURL(url); });
    }
    void loadURL(QString url) { loaded << url; }
    QStringList loaded;
};

QString decodeQr(const QString &path)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("(zbarimg did not finish)");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

class tst_TransferPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(m_home.isValid());
        DbTest::useHome(m_home);
        auto *setting = new Entity_Setting;
        setting->skin_name = QStringLiteral(":/skin/skin_1");
        GlobalVariables::systemSetting = setting;
        GlobalVariables::folder_root_images = m_home.path() + QStringLiteral("/images");
        QDir().mkpath(GlobalVariables::folder_root_images);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    }

    void beforePairing()
    {
        World world;
        M_Transfer_Widget page;
        QVERIFY(page.qrBlock()->isVisibleTo(&page));
        QVERIFY(!page.connectedBlock()->isVisibleTo(&page));
        QCOMPARE(page.phoneLabel()->text(), QStringLiteral("我的设备"));
        QCOMPARE(page.usedLabel()->text(), QStringLiteral("已用：0G"));
        QCOMPARE(page.freeLabel()->text(), QStringLiteral("剩余：0G"));
        QCOMPARE(page.storageBar()->value(), 50);
        QCOMPARE(page.storageBar()->maximum(), 100);
        QCOMPARE(page.qrView()->size(), QSize(80, 80));
    }

    void pairedFigures_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("free");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("barValue");
        QTest::addColumn<int>("barMaximum");
        QTest::newRow("16384/4096") << "16384" << "4096" << "已用：12.00GB" << "剩余：4.00GB" << 12288 << 16384;
        QTest::newRow("free 1024") << "16384" << "1024" << "已用：15.00GB" << "剩余：1024.00MB" << 15360 << 16384;
        QTest::newRow("free 1025") << "16384" << "1025" << "已用：15.00GB" << "剩余：1.00GB" << 15359 << 16384;
        // A phone that reports more free room than room at all.
        QTest::newRow("free above total") << "1000" << "5000" << "已用：0.00GB" << "剩余：4.88GB" << 0 << 5000;
        // A phone that knows no size: the bar is empty, not busy.
        QTest::newRow("no size") << "0" << "0" << "已用：0.00GB" << "剩余：0.00MB" << 0 << 1;
    }
    void pairedFigures()
    {
        QFETCH(QString, total);
        QFETCH(QString, free);
        QFETCH(QString, used);
        QFETCH(QString, left);
        QFETCH(int, barValue);
        QFETCH(int, barMaximum);
        World world;
        QVERIFY(world.ready());
        M_Transfer_Widget page;
        const int id = world.phone.connectTo(world.server->listenPort());
        world.phone.send(id, PhoneTest::hello(QStringLiteral("127.0.0.2"), QStringLiteral("<i>Pixel</i>"), total, free));
        QTRY_VERIFY_WITH_TIMEOUT(page.connectedBlock()->isVisibleTo(&page), 30000);
        QVERIFY(!page.qrBlock()->isVisibleTo(&page));
        QCOMPARE(page.phoneLabel()->text(), QStringLiteral("连接成功 <i>Pixel</i>"));
        QCOMPARE(page.phoneLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(page.usedLabel()->text(), used);
        QCOMPARE(page.freeLabel()->text(), left);
        QCOMPARE(page.storageBar()->value(), barValue);
        QCOMPARE(page.storageBar()->maximum(), barMaximum);
    }

    // The page is made the first time it is shown, which may be after the
    // phone paired: it shows that phone, not the placeholders.
    void madeWhilePaired()
    {
        World world;
        QVERIFY(world.ready());
        const int id = world.phone.connectTo(world.server->listenPort());
        world.phone.send(id, PhoneTest::hello(QStringLiteral("127.0.0.2"), QStringLiteral("Pixel 7"),
                                              QStringLiteral("16384"), QStringLiteral("4096")));
        QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"), 30000);

        M_Transfer_Widget page;
        QVERIFY(page.connectedBlock()->isVisibleTo(&page));
        QVERIFY(!page.qrBlock()->isVisibleTo(&page));
        QCOMPARE(page.phoneLabel()->text(), QStringLiteral("连接成功 Pixel 7"));
        QCOMPARE(page.usedLabel()->text(), QStringLiteral("已用：12.00GB"));
        QCOMPARE(page.freeLabel()->text(), QStringLiteral("剩余：4.00GB"));
        QCOMPARE(page.storageBar()->maximum(), 16384);
        QCOMPARE(page.storageBar()->value(), 12288);
    }

    // A model too long for the block ends in "…" inside it, and is whole
    // (as plain text) in the tooltip.
    void longModelFits()
    {
        World world;
        QVERIFY(world.ready());
        M_Transfer_Widget page;
        page.show();
        const QString model = QStringLiteral("华为超级无敌长型号名字的手机ProMaxUltraPlus2026特别纪念版<b>号码</b>很长很长");
        const int id = world.phone.connectTo(world.server->listenPort());
        world.phone.send(id, PhoneTest::hello(QStringLiteral("127.0.0.2"), model));
        QTRY_VERIFY_WITH_TIMEOUT(page.connectedBlock()->isVisibleTo(&page), 30000);
        QLabel *label = page.phoneLabel();
        QTRY_VERIFY(label->geometry().isValid());
        QVERIFY(label->text().startsWith(QStringLiteral("连接成功 华为")));
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY2(label->geometry().left() >= 0 && label->geometry().right() < page.connectedBlock()->width(),
                 qPrintable(QStringLiteral("label at %1..%2").arg(label->geometry().left()).arg(label->geometry().right())));
        QVERIFY(label->toolTip().contains(model.toHtmlEscaped()));
    }

    // "断开": the phone gets exactly "disconnect" on a fresh connection, the
    // QR block returns, the dialog stays; the phone's own "disconnect"
    // closes the dialog.
    void disconnecting()
    {
        World world;
        QVERIFY(world.ready());
        M_Transfer_Widget page;
        QVERIFY(world.pair() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(page.connectedBlock()->isVisibleTo(&page), 30000);
        page.startButton_Click();
        QPointer<TransferMusicDialog> dialog = page.transferDialog();
        QVERIFY(dialog && dialog->isVisible());

        page.disConnectButton_Click();
        QVERIFY(page.qrBlock()->isVisibleTo(&page));
        QVERIFY(GlobalVariables::ip_mobile_address.isEmpty());
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.incomingCount(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(world.phone.incoming().at(0).closed, 30000);
        QCOMPARE(world.phone.incoming().at(0).bytes, QByteArray("disconnect"));

        const int id = world.pair();
        QVERIFY(id > 0);
        QTRY_VERIFY_WITH_TIMEOUT(page.connectedBlock()->isVisibleTo(&page), 30000);
        world.phone.send(id, "disconnected");
        QTRY_VERIFY_WITH_TIMEOUT(page.qrBlock()->isVisibleTo(&page), 30000);
        QVERIFY(!dialog->isVisible());
    }

    // "开始传歌" twice: the first dialog closes, a fresh one opens, centred.
    void startTwice()
    {
        World world;
        M_Transfer_Widget page;
        page.startButton_Click();
        QPointer<TransferMusicDialog> first = page.transferDialog();
        page.startButton_Click();
        TransferMusicDialog *second = page.transferDialog();
        QVERIFY(second && second != first);
        QVERIFY(!first || !first->isVisible());
        QVERIFY(second->isVisible());
        // Centred on the desktop; wider than the test's screen, it starts
        // at the screen's left edge so that its title band stays on it.
        const QRect desktop = QApplication::desktop()->geometry();
        const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(second->pos(), QPoint(qMax(usable.x(), (desktop.width() - second->width()) / 2),
                                       qMax(usable.y(), (desktop.height() - second->height()) / 2)));
        QTRY_VERIFY_WITH_TIMEOUT(!first, 30000);
    }

    // The refreshed picture holds the link's address for a reader to find;
    // with no address it holds no code.
    void qrPicture_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("listen address") << "127.0.0.1";
        QTest::newRow("no address") << "";
    }
    void qrPicture()
    {
        QFETCH(QString, address);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(), "zbarimg: run scripts/install-deps --tests");
        World world;
        M_Transfer_Widget page;
        QCOMPARE(world.server->advertisedAddress(), QStringLiteral("127.0.0.1"));
        if (address.isEmpty()) {
            GlobalVariables::ip_address.clear();
            QVERIFY(page.saveImage(QrPicture::path(), 150));
        } else {
            QMetaObject::invokeMethod(&page, "refersh_button_Click");
            QCOMPARE(GlobalVariables::ip_address, address);
            QCOMPARE(page.qrView()->size(), QSize(130, 130));
        }
        QCOMPARE(QImage(QrPicture::path()).size(), QSize(150, 150));
        QCOMPARE(decodeQr(QrPicture::path()), address);
    }

    // With no address a phone could reach, the page says so in the QR
    // picture's place instead of a blank white square; a refresh that finds
    // one shows the picture.
    void noAddressSaysWhy()
    {
        World world;
        GlobalVariables::ip_address.clear();
        M_Transfer_Widget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.noAddressNotice()->isVisible());
        QVERIFY(!page.qrView()->isVisible());
        QVERIFY(page.noAddressNotice()->text().contains(QStringLiteral("刷新二维码")));
        QVERIFY(page.noAddressNotice()->height() >= page.noAddressNotice()->heightForWidth(page.noAddressNotice()->width()));

        QMetaObject::invokeMethod(&page, "refersh_button_Click");
        QCOMPARE(GlobalVariables::ip_address, QStringLiteral("127.0.0.1"));
        QVERIFY(page.qrView()->isVisible());
        QVERIFY(!page.noAddressNotice()->isVisible());
    }

    // A second member's copy on the same computer finds the phone link's
    // port taken by the first. Its page must not show a QR picture: the
    // phone would reach the first member's copy and hand it the tracks.
    // It says why instead, and a refresh once the port is free listens and
    // shows the picture.
    void portTakenShowsNoPicture()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const QByteArray listenBefore = qgetenv("SONVI_TRANSFER_LISTEN");
        qputenv("SONVI_TRANSFER_LISTEN", QByteArrayLiteral("127.0.0.1:") + QByteArray::number(other.serverPort()));
        World world;
        qputenv("SONVI_TRANSFER_LISTEN", listenBefore);
        QCOMPARE(world.server->listenPort(), quint16(0));
        GlobalVariables::ip_address = QStringLiteral("127.0.0.1");

        M_Transfer_Widget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!page.qrView()->isVisible());
        QVERIFY(page.noAddressNotice()->isVisible());
        const QString notice = page.noAddressNotice()->text();
        QVERIFY2(notice.contains(QString::number(other.serverPort())) && notice.contains(QStringLiteral("占用")),
                 qPrintable(notice));
        QVERIFY2(page.noAddressNotice()->height() >= page.noAddressNotice()->heightForWidth(page.noAddressNotice()->width()),
                 qPrintable(QString::number(page.noAddressNotice()->heightForWidth(page.noAddressNotice()->width()))));

        // Still taken: the refresh changes nothing.
        QMetaObject::invokeMethod(&page, "refersh_button_Click");
        QVERIFY(!page.qrView()->isVisible());
        QCOMPARE(world.server->listenPort(), quint16(0));

        const quint16 port = other.serverPort();
        other.close();
        QMetaObject::invokeMethod(&page, "refersh_button_Click");
        QCOMPARE(world.server->listenPort(), port);
        QVERIFY(page.qrView()->isVisible());
        QVERIFY(!page.noAddressNotice()->isVisible());
    }

    void links()
    {
        World world;
        WindowStandIn window;
        auto *page = new M_Transfer_Widget(&window);
        window.connectPage(page);
        QMetaObject::invokeMethod(page, "android_button_Click");
        QMetaObject::invokeMethod(page, "iphone_button_Click");
        QCOMPARE(window.loaded, QStringList({"Android", "iPhone"}));

        m_browser.opened.clear();
        QMetaObject::invokeMethod(page, "help_button_Click");
        QCOMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened.at(0).path(), QStringLiteral("/help2014/10.htm"));

        // A page with no window above it asks nobody.
        M_Transfer_Widget alone;
        QMetaObject::invokeMethod(&alone, "android_button_Click");
        QCOMPARE(window.loaded.size(), 2);
    }

private:
    QTemporaryDir m_home;
    BrowserCatcher m_browser;
};

QTEST_MAIN(tst_TransferPage)
#include "tst_transferpage.moc"
