#pragma once

class QByteArray;
class QSaveFile;
class QString;

// Files written whole or not at all, through a work file beside them that
// takes their place only when every byte is in it.
//
// QSaveFile alone does not do that in Qt 5 when the disk fills or a size
// limit is met: a write cut short returns a smaller count but sets no
// error, and a write held in the file's buffer that fails as it closes
// goes unseen. Either way commit() puts the cut file in place and says it
// went well.
namespace SaveFile {

// False, with the file at path as it was, when the bytes could not all be
// written.
bool write(const QString &path, const QByteArray &bytes);

// For a file written in parts: the caller has compared the count of each
// write with what it gave, and called cancelWriting() on a short one. This
// writes out the buffer and gives the work file up when that fails.
bool commit(QSaveFile &file);

} // namespace SaveFile
