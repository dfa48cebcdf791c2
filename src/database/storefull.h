#pragma once

#include <functional>

class QSqlError;

// A write to the store that the disk had no room for. Each such failure is
// turned away where it happens, and the caller reports it as it reports any
// failed write ("音乐添加失败."); but that alone never says why, and the
// member would keep trying. The first one of a run therefore also queues the
// notice given to setNotice(), once, on the application's thread, whichever
// thread the write ran on. Process-wide: the program has one store.
namespace StoreFull {

// The notice for the first full-disk failure. A failure noted before any
// notice was set (a write of the start) is told as soon as one is set.
// Setting a notice again arms it again (each test is a run of its own).
void setNotice(std::function<void()> notice);

// Whether error is SQLite's "database or disk is full"; the first such
// error of a run queues the notice. Callable from any thread.
bool note(const QSqlError &error);
// The same for a result code of SQLite's own interface.
bool noteCode(int sqliteCode);

} // namespace StoreFull
