// libFuzzer entry: every answer reader's XML walk over arbitrary bytes. A
// crash, a leak or a sanitizer report fails the run; the input it left
// belongs in tests/service/answerfuzz/cases/ so the normal test run replays it.

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

#include "serviceanswerwalks.h"

// The cipher and Qt warn about every bad input; printing that is most of
// the run's time and none of its findings.
static void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ServiceAnswerWalks::walkEveryReader(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
