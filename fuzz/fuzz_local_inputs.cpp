// libFuzzer entry: the readers of what reaches the program from outside the
// service's answers: the phone's messages and transfer headers, the pages'
// JSON messages and the download tasks' progress files. The first byte
// picks the reader; the rest is its input. Besides sanitizer reports, a
// reader that breaks one of its own promises (a stored name that leaves
// its folder, a header end past the bytes, a record set with an impossible
// range) aborts the run. Inputs it stopped on belong in
// tests/service/inputfuzz/cases/, which the normal test run replays.

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

#include "localinputwalks.h"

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
    LocalInputWalks::walk(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
