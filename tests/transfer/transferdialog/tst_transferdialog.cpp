// The transfer dialog over a real store and the phone link: the phone's
// figures, the summary of the checked tracks, select all, queueing with the
// question about tracks already queued, the status words and progress of
// the queue, a send cut off by the phone, deleting queued rows (the one in
// flight included), and titles shown as plain text.

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "../phonelink/phonetestsupport.h"
#include "transfer/musicconnecttransferingtablewidget.h"
#include "transfer/musicconnecttransfertablewidget.h"
#include "transfer/transfermusic_ui.h"
#include "transfer/transfermusicdialog.h"
#include "utility/entity_setting.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "readability.h"
#include "tabchain.h"
#include "widgets/pushbutton.h"

using PhoneTest::World;

namespace {

// A local track whose file exists, stored in list 1.
PlayListItem *localTrack(World &world, const QString &key, const QString &size, int bytes = 1000)
{
    const QString path = world.device + QStringLiteral("/") + QString::number(qHash(key)) + QStringLiteral(".mp3");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(PhoneTest::fileBytes(bytes));
    file.close();
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, key);
    item->setValue(PlayListItem::MusicId, QString::number(100 + qHash(key) % 1000));
    item->setValue(PlayListItem::FileSize, size);
    item->setValue(PlayListItem::Format, QStringLiteral("320k"));
    item->setValue(PlayListItem::UploadUrl, path);
    item->setValue(PlayListItem::LocalUrl, path);
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::MusicKey, QStringLiteral("key-") + key);
    world.store()->insertFolderMusicList(item, 1);
    return item;
}

void addLocal(World &world, const QString &key, const QString &size = QStringLiteral("1M"), int bytes = 1000)
{
    delete localTrack(world, key, size, bytes);
}

void queueLocal(World &world, const QString &key, const QString &status = QStringLiteral("saved"), int bytes = 1000)
{
    QScopedPointer<PlayListItem> item(localTrack(world, key, QStringLiteral("1M"), bytes));
    world.store()->insertTransferMusicList(item.data());
    if (status != QLatin1String("saved"))
        world.store()->updateTransferMusicStatus(item->value(PlayListItem::MusicKey), status);
}

QStringList queueNames(const TransferMusicDialog &dialog)
{
    QStringList out;
    const MusicConnectTransferingTableWidget *table = dialog.form()->lstTransferMusic;
    for (int row = 0; row < table->rowCount(); ++row)
        out << table->item(row, 0)->data(Qt::UserRole + 5).toString() + QLatin1Char(' ') + table->item(row, 1)->text()
                   + QLatin1Char(' ') + table->item(row, 4)->data(Qt::UserRole + 5).toString();
    return out;
}

void check(TransferMusicDialog &dialog, int row)
{
    dialog.form()->lstLocalMusic->listCellClicked(row, 1);
}

// Answers the next run of the shared question box with ok or cancel.
void answerQuestion(bool ok, QString *asked)
{
    QTimer::singleShot(0, [ok, asked] {
        MsgBox *box = GlobalVariables::msg_box;
        *asked = box->messageText();
        (ok ? box->okButton() : box->cancelButton())->click();
    });
}

} // namespace

class tst_TransferDialog : public QObject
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
        GlobalVariables::msg_box = new MsgBox;
    }

    void phoneFigures_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("free");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("left");
        QTest::newRow("512 MB free") << 65536.0 << 512.0 << "63.50GB" << "512.00MB";
        QTest::newRow("2048 MB free") << 65536.0 << 2048.0 << "62.00GB" << "2.00GB";
        QTest::newRow("1024 MB free") << 4096.0 << 1024.0 << "3.00GB" << "1024.00MB";
        // The phone claims more free room than room at all.
        QTest::newRow("free above total") << 1000.0 << 5000.0 << "0.00GB" << "4.88GB";
        // A phone that knows no size: the bar is empty, not busy.
        QTest::newRow("no size") << 0.0 << 0.0 << "0.00GB" << "0.00MB";
    }
    void phoneFigures()
    {
        QFETCH(double, total);
        QFETCH(double, free);
        QFETCH(QString, used);
        QFETCH(QString, left);
        World world;
        GlobalVariables::mobile_model = QStringLiteral("<b>Mi</b>");
        GlobalVariables::mobile_hd_size = total;
        GlobalVariables::mobile_avahd_size = free;
        TransferMusicDialog dialog;
        QCOMPARE(dialog.size(), QSize(852, 500));
        QCOMPARE(dialog.form()->lblUsage->text(), used);
        QCOMPARE(dialog.form()->lblAva->text(), left);
        QCOMPARE(dialog.form()->progressBar->maximum(), qMax(1, int(qMax(total, free))));
        QCOMPARE(dialog.form()->progressBar->value(), int(qMax(0.0, total - free)));
        QCOMPARE(dialog.form()->lblMobileModel->textFormat(), Qt::PlainText);
    }

    // A model too long for its label ends in "…" and is whole, as plain
    // text, in the tooltip; a short one is shown as it is.
    void longModel()
    {
        World world;
        const QString model = QStringLiteral("华为超级无敌长型号名字的手机<b>ProMax</b>特别纪念版");
        GlobalVariables::mobile_model = model;
        TransferMusicDialog dialog;
        QLabel *label = dialog.form()->lblMobileModel;
        QVERIFY(label->text().startsWith(QStringLiteral("华为")));
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(label->toolTip().contains(model.toHtmlEscaped()));

        GlobalVariables::mobile_model = QStringLiteral("Mi 9");
        TransferMusicDialog shortOne;
        QCOMPARE(shortOne.form()->lblMobileModel->text(), QStringLiteral("Mi 9"));
        QVERIFY(shortOne.form()->lblMobileModel->toolTip().isEmpty());
    }

    // The white title stands out from the skin's band: a light skin is
    // darkened behind it, a dark one is drawn as it is.
    void titleStandsOutOnEverySkin_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("shaded");
        QTest::newRow("pale yellow") << ":/skin/color4" << true;
        QTest::newRow("middle grey") << ":/skin/color8" << true;
        QTest::newRow("dark colour") << ":/skin/color11" << false;
    }
    void titleStandsOutOnEverySkin()
    {
        QFETCH(QString, skin);
        QFETCH(bool, shaded);
        World world;
        const QString stored = GlobalVariables::systemSetting->skin_name;
        const auto restore = qScopeGuard([stored] { GlobalVariables::systemSetting->skin_name = stored; });
        GlobalVariables::systemSetting->skin_name = skin;

        TransferMusicDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Readability::checkTitleBand(&dialog, dialog.form()->label_12, skin, shaded);
    }

    // Tab and Shift+Tab reach every control a mouse can use, the two lists
    // among them (the title bar's close picture stays out: Escape closes),
    // and Tab leaves a list rather than walking its cells.
    void keyboardReachesEveryControl()
    {
        World world;
        addLocal(world, QStringLiteral("a"), QStringLiteral("3.5M"));
        queueLocal(world, QStringLiteral("q"), QStringLiteral("sent"));
        TransferMusicDialog dialog;
        QVERIFY(TabChain::openWithFocus(&dialog));
        Ui_TransferMusic_UI *form = dialog.form();
        TabChain::checkNothingLeftOut(&dialog, nullptr, form->bntClose2);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(TabChain::moveTo(form->lstLocalMusic));
        QTest::keyClick(form->lstLocalMusic, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->bntSend));
    }

    // The send button reached by Tab shows a plain ring along its edge on
    // its blue face; Tab on, the ring goes.
    void sendButtonShowsItsFocus()
    {
        World world;
        addLocal(world, QStringLiteral("a"), QStringLiteral("3.5M"));
        const auto style = Readability::programStyle();
        TransferMusicDialog dialog;
        QVERIFY(TabChain::openWithFocus(&dialog));
        QPushButton *send = dialog.form()->bntSend;
        TabChain::checkRingShows(send);
    }

    // Space on the focused list's current row does what a click on it does:
    // it ticks and unticks a local track.
    void spaceTicksALocalTrack()
    {
        World world;
        addLocal(world, QStringLiteral("a"), QStringLiteral("3.5M"));
        addLocal(world, QStringLiteral("b"), QStringLiteral("1M"));
        TransferMusicDialog dialog;
        QVERIFY(TabChain::openWithFocus(&dialog));
        MusicConnectTransferTableWidget *list = dialog.form()->lstLocalMusic;
        const QList<int> before = list->getSelectedItems();
        QVERIFY(TabChain::moveTo(list));
        list->setCurrentCell(1, 1);
        const bool ticked = before.contains(1);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(list->getSelectedItems().contains(1), !ticked);
        QCOMPARE(list->getSelectedItems().contains(0), before.contains(0));
        QTest::keyClick(list, Qt::Key_Up);
        QTRY_COMPARE(list->currentRow(), 0);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_COMPARE(list->getSelectedItems().contains(0), !before.contains(0));
    }

    void summary()
    {
        World world;
        addLocal(world, QStringLiteral("a"), QStringLiteral("3.5M"));
        addLocal(world, QStringLiteral("b"), QStringLiteral("4.25MB"));
        addLocal(world, QStringLiteral("c"), QStringLiteral("big"));
        TransferMusicDialog dialog;
        QCOMPARE(dialog.form()->lstLocalMusic->rowCount(), 3);
        check(dialog, 0);
        check(dialog, 1);
        QCOMPARE(dialog.form()->lblSummary->text(), QStringLiteral("已选 2 首歌   |  共 7.75 MB"));
        check(dialog, 2);
        QCOMPARE(dialog.form()->lblSummary->text(), QStringLiteral("已选 3 首歌   |  共 7.75 MB"));
        check(dialog, 0);
        QCOMPARE(dialog.form()->lblSummary->text(), QStringLiteral("已选 2 首歌   |  共 4.25 MB"));
    }

    // Sizes as local files carry them, with their unit.
    void summaryUnits()
    {
        World world;
        addLocal(world, QStringLiteral("small"), QStringLiteral("512.0 KB"));
        addLocal(world, QStringLiteral("mid"), QStringLiteral("3.5 MB"));
        addLocal(world, QStringLiteral("big"), QStringLiteral("1.5 GB"));
        addLocal(world, QStringLiteral("tiny"), QStringLiteral("0 B"));
        TransferMusicDialog dialog;
        QCOMPARE(dialog.form()->lstLocalMusic->rowCount(), 4);
        for (int row = 0; row < 4; ++row)
            check(dialog, row);
        QCOMPARE(dialog.form()->lblSummary->text(), QStringLiteral("已选 4 首歌   |  共 1540.00 MB"));
    }

    void selectAll()
    {
        World world;
        for (int i = 0; i < 10; ++i)
            addLocal(world, QStringLiteral("t%1").arg(i));
        TransferMusicDialog dialog;
        MusicConnectTransferTableWidget *table = dialog.form()->lstLocalMusic;
        QCOMPARE(table->rowCount(), 10);
        dialog.form()->allSelectedcheckBox->click();
        QCOMPARE(table->getSelectedItems().size(), 10);
        QCOMPARE(table->selectionModel()->selectedRows().size(), 10);
        QCOMPARE(dialog.form()->lblSummary->text(), QStringLiteral("已选 10 首歌   |  共 10.00 MB"));
        dialog.form()->allSelectedcheckBox->click();
        QVERIFY(table->getSelectedItems().isEmpty());
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(dialog.form()->lblSummary->text(), QStringLiteral("已选 0 首歌   |  共 0.00 MB"));
    }

    // Two checked tracks, one already queued: one question; "忽略" keeps the
    // old row and adds one, "删除" removes it and adds both at the end.
    void alreadyQueued_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("忽略") << false;
        QTest::newRow("删除") << true;
    }
    void alreadyQueued()
    {
        QFETCH(bool, remove);
        World world;
        // No phone: the rows wait.
        addLocal(world, QStringLiteral("a"));
        addLocal(world, QStringLiteral("b"));
        queueLocal(world, QStringLiteral("other"), QStringLiteral("started"));
        {
            QScopedPointer<PlayListItem> again(localTrack(world, QStringLiteral("b"), QStringLiteral("1M")));
            world.store()->insertTransferMusicList(again.data());
        }
        TransferMusicDialog dialog;
        // Local rows: a, b, other (in store order); check a and b.
        QCOMPARE(dialog.form()->lstLocalMusic->item(0, 1)->text(), QStringLiteral("a"));
        check(dialog, 0);
        check(dialog, 1);
        QString asked;
        answerQuestion(remove, &asked);
        dialog.form()->bntSend->click();
        QCOMPARE(asked, QStringLiteral("部分文件已经存在右边列表，你想删除或忽略吗?"));
        QStringList expected = remove ? QStringList({"1 other 传输中", "2 a 等待中", "3 b 等待中"})
                                      : QStringList({"1 other 传输中", "2 b 等待中", "3 a 等待中"});
        QCOMPARE(queueNames(dialog), expected);
    }

    void statusWords()
    {
        World world;
        const QStringList words = {"saved", "started", "stoped", "finished", "error", "", "odd"};
        for (int i = 0; i < words.size(); ++i)
            queueLocal(world, QStringLiteral("s%1").arg(i), words.at(i).isEmpty() ? QStringLiteral("x") : words.at(i));
        world.store()->updateTransferMusicStatus(QStringLiteral("key-s5"), QString());
        TransferMusicDialog dialog;
        QCOMPARE(queueNames(dialog), QStringList({"1 s0 等待中", "2 s1 传输中", "3 s2 暂停中", "4 s3 发送成功", "5 s4 失败",
                                                  "6 s5 失败", "7 s6 失败"}));
        // Progress of the second row, then the first row finished.
        emit world.server->signal_send_file_progress(QStringLiteral("key-s1"), 40);
        QCOMPARE(queueNames(dialog).at(1), QStringLiteral("2 s1 发送40%"));
        QCOMPARE(dialog.progressRow(), 1);
        emit world.server->signal_send_file_progress(QStringLiteral("nobody"), 50);
        QCOMPARE(dialog.progressRow(), -1);
        world.store()->updateTransferMusicStatus(QStringLiteral("key-s1"), QStringLiteral("finished"));
        emit world.server->signal_send_file_finished();
        QCOMPARE(queueNames(dialog).at(1), QStringLiteral("2 s1 发送成功"));
    }

    // Deleting the row in flight stops it and the next row goes; deleting
    // the last row leaves the link idle.
    void deleteRows()
    {
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        world.phone.setAnswer(FakePhone::StopReading);
        queueLocal(world, QStringLiteral("first"), QStringLiteral("saved"), 3000000);
        queueLocal(world, QStringLiteral("second"), QStringLiteral("saved"), 4000);
        TransferMusicDialog dialog;
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        dialog.form()->bntSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(queueNames(dialog).value(0).contains(QStringLiteral("发送")), 30000);
        dialog.form()->lstTransferMusic->listCellClicked(0, 5);
        world.phone.setAnswer(FakePhone::Prompt);
        world.phone.resumeReading();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(queueNames(dialog), QStringList{QStringLiteral("1 second 发送成功")});
        QCOMPARE(world.phone.incoming().at(1).fileBytes, qint64(4000));

        dialog.form()->lstTransferMusic->listCellClicked(0, 5);
        QVERIFY(queueNames(dialog).isEmpty());
        QVERIFY(!world.server->isSending());
    }

    // The phone never acknowledges the header of the one queued row, and the
    // member deletes it: the queue is empty, so the link no longer counts as
    // sending, and the next "传 歌" starts the row queued after it.
    void deleteTheOnlyRowBeforeItsHeaderIsAcknowledged()
    {
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        world.phone.setAnswer(FakePhone::Never);
        queueLocal(world, QStringLiteral("only"), QStringLiteral("saved"), 4000);
        TransferMusicDialog dialog;
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        dialog.form()->bntSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(world.server->isSending(), 30000);
        QCOMPARE(world.server->sendingKey(), QStringLiteral("key-only"));

        dialog.form()->lstTransferMusic->listCellClicked(0, 5);
        QVERIFY(queueNames(dialog).isEmpty());
        QVERIFY(!world.server->isSending());

        world.phone.setAnswer(FakePhone::Prompt);
        queueLocal(world, QStringLiteral("next"), QStringLiteral("saved"), 3000);
        dialog.form()->bntSend->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(queueNames(dialog), QStringList{QStringLiteral("1 next 发送成功")});
        QCOMPARE(world.phone.incoming().last().fileBytes, qint64(3000));
    }

    // The row in flight has gone out whole and the phone has not answered
    // (it reads nothing more): deleting it ends its send at once, not at
    // the link's idle time-out, and the next row goes.
    void deleteTheRowInFlightOfASilentPhone()
    {
        World world(120000);
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        world.phone.setAnswer(FakePhone::StopReading);
        queueLocal(world, QStringLiteral("first"), QStringLiteral("saved"), 4000);
        queueLocal(world, QStringLiteral("second"), QStringLiteral("saved"), 5000);
        TransferMusicDialog dialog;
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        dialog.form()->bntSend->click();
        QTRY_COMPARE(queueNames(dialog).value(0), QStringLiteral("1 first 发送100%"));
        world.phone.setAnswer(FakePhone::Prompt);
        dialog.form()->lstTransferMusic->listCellClicked(0, 5);
        QCOMPARE(queueNames(dialog), QStringList{QStringLiteral("1 second 等待中")});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(queueNames(dialog), QStringList{QStringLiteral("1 second 发送成功")});
        const QList<FakePhone::Incoming> sent = world.phone.incoming();
        QCOMPARE(sent.size(), 2);
        QTRY_VERIFY(world.phone.incoming().at(0).closed);
        QCOMPARE(sent.at(1).fileBytes, qint64(5000));
        QCOMPARE(DbTest::Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM transfer_music_list")).toInt(),
                 1);
    }

    // The phone goes away in the middle of the last queued file: its row
    // shows the failure the link stored, not the share it had reached.
    void phoneGoneMidFileShowsTheFailure()
    {
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        world.phone.setAnswer(FakePhone::CloseMidFile);
        world.phone.setCloseAfterBytes(100000);
        queueLocal(world, QStringLiteral("only"), QStringLiteral("saved"), 1000000);
        TransferMusicDialog dialog;
        QSignalSpy progress(world.server.data(), &MusicFileSenderServer::signal_send_file_progress);
        dialog.form()->bntSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(queueNames(dialog), QStringList{QStringLiteral("1 only 失败")}, 30000);
        QCOMPARE(dialog.progressRow(), -1);
        QVERIFY(!world.server->isSending());
    }

    // No local track: the left list is empty and "传 歌" still starts the
    // link on the waiting rows.
    void startWithoutLocalTracks()
    {
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        queueLocal(world, QStringLiteral("q"), QStringLiteral("saved"), 2000);
        QVERIFY(DbTest::Peek(DbTest::dbPath()).exec(QStringLiteral("DELETE FROM local_music_list")));
        TransferMusicDialog dialog;
        QCOMPARE(dialog.form()->lstLocalMusic->rowCount(), 0);
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        dialog.form()->bntSend->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(queueNames(dialog), QStringList{QStringLiteral("1 q 发送成功")});
    }

    void markupIsText()
    {
        World world;
        addLocal(world, QStringLiteral("<b>x</b>"));
        queueLocal(world, QStringLiteral("<b>x</b>"));
        TransferMusicDialog dialog;
        QCOMPARE(dialog.form()->lstLocalMusic->rowCount(), 1);
        QCOMPARE(dialog.form()->lstTransferMusic->rowCount(), 1);
        for (const QTableWidget *table : {static_cast<QTableWidget *>(dialog.form()->lstLocalMusic),
                                          static_cast<QTableWidget *>(dialog.form()->lstTransferMusic)}) {
            const QTableWidgetItem *cell = table->item(0, 1);
            QCOMPARE(cell->text(), QStringLiteral("<b>x</b>"));
            QTextDocument shown;
            shown.setHtml(cell->toolTip());
            QCOMPARE(shown.toPlainText(), QStringLiteral("<b>x</b>"));
        }
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(tst_TransferDialog)
#include "tst_transferdialog.moc"
