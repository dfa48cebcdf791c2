// Replays, through the readers of the phone's messages, the pages' messages
// and the download tasks' progress files, the inputs the local-input fuzz
// target stopped on and the hostile ones kept beside them, plus its seeds:
// each must be read quickly and keep every promise its reader makes (the
// walk aborts on a broken one; the sanitizer builds catch the rest).

#include <QtTest>

#include "fuzzreplay.h"

#include "localinputwalks.h"

class tst_InputFuzz : public QObject
{
    Q_OBJECT

private slots:
    void replay_data() { FuzzReplay::addRows({QStringLiteral(SONVI_FUZZ_CASES), QStringLiteral(SONVI_FUZZ_SEEDS)}); }
    void replay()
    {
        QFETCH(QString, file);
        FuzzReplay::replay(file, [](const QByteArray &data) { LocalInputWalks::walk(data); });
    }
};

QTEST_GUILESS_MAIN(tst_InputFuzz)
#include "tst_inputfuzz.moc"
