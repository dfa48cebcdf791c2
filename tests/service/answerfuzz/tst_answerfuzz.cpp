// Replays, through every reader's XML walk, the inputs the fuzz target
// found crashes with and the hostile documents kept beside them, plus the
// fuzzer's seeds: each must be walked quickly and without a fault (the
// sanitizer builds catch what a plain build would miss).

#include <QFile>
#include <QtTest>

#include "fuzzreplay.h"

#include "serviceanswerwalks.h"

class tst_AnswerFuzz : public QObject
{
    Q_OBJECT

private slots:
    void replay_data() { FuzzReplay::addRows({QStringLiteral(SONVI_FUZZ_CASES), QStringLiteral(SONVI_FUZZ_SEEDS)}); }
    void replay()
    {
        QFETCH(QString, file);
        FuzzReplay::replay(file, [](const QByteArray &data) { ServiceAnswerWalks::walkEveryReader(data); });
    }

    // The entity bomb is refused, not expanded: no field holds more than the
    // reader's limit.
    void entityExpansionIsNotExpanded()
    {
        QFile input(QStringLiteral(SONVI_FUZZ_CASES "/entity-expansion.xml"));
        QVERIFY(input.open(QIODevice::ReadOnly));
        QScopedPointer<Entity_Result> result(parser_collect_action::readAnswer(input.readAll()));
        QVERIFY(!result || result->backInfo.size() < 100000);
    }
};

QTEST_GUILESS_MAIN(tst_AnswerFuzz)
#include "tst_answerfuzz.moc"
