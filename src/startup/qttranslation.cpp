/*
 * Loads one fixed translation file from a folder and installs it on the application, or warns and
 * gives back null.
 */
#include "startup/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const char kFileName[] = "qtbase_zh_CN";
} // namespace

QString QtTranslation::systemFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}

QTranslator *QtTranslation::install(const QString &folder)
{
    auto *translator = new QTranslator;
    // load() adds .qm itself and, when that name is not found, tries shorter ones: qtbase_zh, then
    // qtbase.
    if (!translator->load(QLatin1String(kFileName), folder)) {
        qWarning("QtTranslation: %s.qm not found in %s (package qttranslations5-l10n); Qt's own texts stay in English",
                 kFileName, qUtf8Printable(QDir::toNativeSeparators(folder)));
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
