// The toast that tells the member what an add of files or folders came to:
// every part in its place, nothing found told as such, and a load whose
// only result is folders it could not read not taken for one that found
// nothing.
#include <QtTest>

#include "pages/localmusicadder.h"
#include "player/loadreport.h"

namespace {

LoadReport makeReport(int added, int alreadyListed, int unreadable, int unsupported, int unreadableFolders,
                      bool stopped)
{
    LoadReport report;
    report.added = added;
    report.alreadyListed = alreadyListed;
    report.unreadable = unreadable;
    report.unsupported = unsupported;
    report.unreadableFolders = unreadableFolders;
    report.stopped = stopped;
    return report;
}

} // namespace

class tst_LocalMusicAdder : public QObject
{
    Q_OBJECT
private slots:
    void reportText_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("alreadyListed");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("unsupported");
        QTest::addColumn<int>("unreadableFolders");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing found") << 0 << 0 << 0 << 0 << 0 << false << "没有找到可以添加的歌曲。";
        QTest::newRow("tracks only") << 5 << 0 << 0 << 0 << 0 << false << "已添加 5 首歌曲。";
        QTest::newRow("every part")
            << 5 << 1 << 2 << 3 << 4 << false
            << "已添加 5 首歌曲，1 首已在列表中，2 个文件无法读取，3 个文件格式不支持，4 个文件夹无法读取。";
        QTest::newRow("tracks and a folder not read") << 5 << 0 << 0 << 0 << 1 << false
                                                      << "已添加 5 首歌曲，1 个文件夹无法读取。";
        QTest::newRow("only folders not read") << 0 << 0 << 0 << 0 << 2 << false
                                               << "没有添加歌曲，2 个文件夹无法读取。";
        QTest::newRow("files of other types, a folder not read")
            << 0 << 0 << 0 << 1 << 1 << false << "没有添加歌曲，1 个文件格式不支持，1 个文件夹无法读取。";
        QTest::newRow("stopped before anything came") << 0 << 0 << 0 << 0 << 0 << true << "添加已中止，没有添加歌曲。";
        QTest::newRow("stopped after a folder not read")
            << 2 << 0 << 0 << 0 << 1 << true << "添加已中止，已添加 2 首歌曲，1 个文件夹无法读取。";
    }

    void reportText()
    {
        QFETCH(int, added);
        QFETCH(int, alreadyListed);
        QFETCH(int, unreadable);
        QFETCH(int, unsupported);
        QFETCH(int, unreadableFolders);
        QFETCH(bool, stopped);
        QTEST(LocalMusicAdder::reportText(
                  makeReport(added, alreadyListed, unreadable, unsupported, unreadableFolders, stopped)),
              "text");
    }

    // Two loads told as one (a stop that ends several loaders of a list):
    // the folders one of them could not read are not lost in the sum.
    void twoLoadsToldAsOne()
    {
        LoadReport sum = makeReport(3, 0, 1, 0, 0, false);
        sum += makeReport(0, 0, 0, 0, 2, true);
        QVERIFY(!sum.isEmpty());
        QCOMPARE(LocalMusicAdder::reportText(sum),
                 QStringLiteral("添加已中止，已添加 3 首歌曲，1 个文件无法读取，2 个文件夹无法读取。"));
        QVERIFY(!makeReport(0, 0, 0, 0, 1, false).isEmpty());
    }
};

QTEST_MAIN(tst_LocalMusicAdder)
#include "tst_localmusicadder.moc"
