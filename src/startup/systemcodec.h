#pragma once

class QTextCodec;

namespace SystemCodec {

// The encoding of the system's locale (its LC_CTYPE, as set for the
// process): GB18030 on a Chinese system not set to UTF-8, and the codec of
// file names, of texts read from and written to the system's files. Null
// when Qt has no codec of that name, which leaves Qt's own choice.
QTextCodec *codec();

// Makes codec() the locale codec of the process.
void apply();

} // namespace SystemCodec
