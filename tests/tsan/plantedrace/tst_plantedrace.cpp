// Two QThreads write the elements of one QList with no lock between them: a
// data race in our code, reached through a Qt container and run on Qt's
// threads (so that Qt frames are on both stacks). ThreadSanitizer must
// report it; CTest passes the test only when the report names writeShared.
//
// The list is sized before the threads start and neither thread changes its
// size, so the program touches no freed memory even where no report is
// made.
#include <QList>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Not inlined, so that the report's top frame carries this name.
Q_NEVER_INLINE void writeShared(QList<int> *list, int value)
{
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < list->size(); ++i)
            (*list)[i] = value + round;
    }
}

} // namespace

class tst_PlantedRace : public QObject
{
    Q_OBJECT
private slots:
    void unlockedListWrittenByTwoThreads()
    {
        QList<int> shared;
        for (int i = 0; i < 64; ++i)
            shared.append(0);
        std::unique_ptr<QThread> first(QThread::create([&shared] { writeShared(&shared, 1); }));
        std::unique_ptr<QThread> second(QThread::create([&shared] { writeShared(&shared, 1000); }));
        first->start();
        second->start();
        QVERIFY(first->wait(30000));
        QVERIFY(second->wait(30000));
        QCOMPARE(shared.size(), 64);
    }
};

QTEST_GUILESS_MAIN(tst_PlantedRace)
#include "tst_plantedrace.moc"
