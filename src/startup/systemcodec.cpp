#include "systemcodec.h"

#include <QTextCodec>

#include <langinfo.h>

namespace SystemCodec {

QTextCodec *codec()
{
    // Qt built with ICU knows no codec named "System" and takes ICU's
    // default for the locale's, which ICU may fix at UTF-8 whatever the
    // locale says: the system's names in GB18030 would then decode to
    // nothing Qt can open again. The C library's word for the locale's
    // encoding is the one the system's files are written in.
    if (QTextCodec *system = QTextCodec::codecForName("System"))
        return system;
    const char *name = nl_langinfo(CODESET);
    QTextCodec *locale = name && *name ? QTextCodec::codecForName(name) : nullptr;
    // A locale that names plain ASCII (the "C" locale of a program started
    // with no language set) says nothing of the names on disk, which would
    // all fail to decode: Qt's own choice, UTF-8, reads them.
    const int asciiMib = 3;
    if (!locale || locale->mibEnum() == asciiMib)
        return nullptr;
    return locale;
}

void apply()
{
    if (QTextCodec *system = codec())
        QTextCodec::setCodecForLocale(system);
}

} // namespace SystemCodec
