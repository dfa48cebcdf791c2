#pragma once

#include <QString>

class QTranslator;

// Qt's own texts (the file dialogs' labels and buttons, the standard dialog
// buttons, the line edits' context menu) in the interface's Chinese. The
// program's own translation holds none of them; Qt's comes with the system
// (Debian's qttranslations5-l10n), and the interface is Chinese whatever
// the system's language, so the Chinese file is loaded by name.
namespace QtTranslation {

// The folder the system's Qt keeps its translations in.
QString systemFolder();
// Loads Qt's Chinese translation from folder and installs it on the
// application; the caller owns what it returns and deletes it after the
// run. Null, with a warning, when the file is missing or unreadable: Qt's
// texts then stay in English and the program runs on.
QTranslator *install(const QString &folder = systemFolder());

} // namespace QtTranslation
