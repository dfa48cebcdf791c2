/*
 * Switches the start with the session on or off by the presence of one desktop entry file. apply()
 * either removes the file or creates its folder and writes the entry, whose Exec line execValue()
 * builds by escaping the program path in two passes. An existing entry is not read: enabling
 * writes it anew with the current path.
 */
#include "dialogs/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "utility/savefile.h"

Autostart::~Autostart() = default;

XdgAutostart::XdgAutostart(const QString &programPath)
    : m_programPath(programPath)
{
}

XdgAutostart::~XdgAutostart() = default;

QString XdgAutostart::entryPath()
{
    // GenericConfigLocation is the folder shared by all programs; AppConfigLocation would add this
    // program's name, and the desktop does not look there.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/sonviplayer.desktop");
}

QString XdgAutostart::execValue(const QString &programPath)
{
    // The argument in double quotes, with a backslash before the four
    // characters that keep a meaning inside them; "%" starts a field code
    // anywhere and is doubled.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The enclosing quotes are added after the loop, which would otherwise escape them as part of
    // the path.
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Then the escapes every string value of the file has: a backslash
    // doubled, control characters written out.
    QString value;
    // This pass has to come second, so that the backslashes added by the first are doubled too.
    // The path /a$b% becomes "/a\$b%%" and then "/a\\$b%%"; a backslash in the path itself ends up
    // as four.
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

bool XdgAutostart::apply(bool enabled)
{
    const QString path = entryPath();
    // An entry that does not exist already counts as switched off, so disabling twice succeeds
    // both times.
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);

    const QString program =
        m_programPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_programPath;
    // The autostart folder may not exist yet; mkpath() also succeeds when it does.
    if (program.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // A single arg() call fills the template, so a "%1" within the inserted path is left as it is.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Sonvi\n"
                                         "Exec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(program));
    return SaveFile::write(path, entry.toUtf8());
}
