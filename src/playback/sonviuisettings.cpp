/*
 * Keeps the options in memory between one read of the INI file and later writes of it. The
 * constructor fills the members, the getters answer from them without touching the file, and
 * sync() writes them all back. The setter changes memory and signals, so its new value reaches the
 * file only with the next sync() or the destructor.
 */
#include "playback/sonviuisettings.h"

#include <QCoreApplication>
#include <QSettings>

#include "qmmp.h"

SonviUiSettings *SonviUiSettings::m_instance = nullptr;

SonviUiSettings::SonviUiSettings(QObject *parent)
    : QObject(parent)
{
    // The constructor registers the object itself, which is why instance() can drop the result of
    // new. A second object built later takes over the pointer.
    m_instance = this;
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    m_format = settings.value(QStringLiteral("PlayList/title_format"), QStringLiteral("%p%if(%p&%t, - ,)%t")).toString();
    m_convertUnderscore = settings.value(QStringLiteral("PlayList/convert_underscore"), true).toBool();
    m_convertTwenty = settings.value(QStringLiteral("PlayList/convert_twenty"), true).toBool();
    m_useMetadata = settings.value(QStringLiteral("PlayList/load_metadata"), true).toBool();
    m_autoSave = settings.value(QStringLiteral("PlayList/autosave"), true).toBool();
    m_resumeOnStartup = settings.value(QStringLiteral("General/resume_on_startup"), false).toBool();
    m_restrictFilters = settings.value(QStringLiteral("General/restrict_filters"), QStringList()).toStringList();
    // The default applies only while the key is absent from the file; then "*.cue" is the one
    // excluded pattern.
    m_excludeFilters = settings.value(QStringLiteral("General/exclude_filters"),
                                      QStringList(QStringLiteral("*.cue"))).toStringList();
    m_useDefaultPlayList = settings.value(QStringLiteral("General/use_default_pl"), false).toBool();
    // The default name is translated once, here. sync() then stores that text, so later runs read
    // the stored name even under another language.
    m_defaultPlayListName = settings.value(QStringLiteral("General/default_pl_name"), tr("Playlist")).toString();
    m_useClipboard = settings.value(QStringLiteral("URLDialog/use_clipboard"), false).toBool();
}

SonviUiSettings::~SonviUiSettings()
{
    // Saves first, while the members still hold the last values.
    sync();
    // An object that is no longer the registered one must not clear the pointer to its successor.
    if (m_instance == this)
        m_instance = nullptr;
}

SonviUiSettings *SonviUiSettings::instance()
{
    // The application, as parent, deletes the object when it is itself destroyed, and that
    // triggers the final save.
    if (!m_instance)
        new SonviUiSettings(QCoreApplication::instance());
    return m_instance;
}

// Writes every option, defaults included. After the first call the file holds each key, so
// changing a default in the constructor no longer affects that user. A value edited in the file
// while the program runs is overwritten with the one in memory.
void SonviUiSettings::sync()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("PlayList/title_format"), m_format);
    settings.setValue(QStringLiteral("PlayList/convert_underscore"), m_convertUnderscore);
    settings.setValue(QStringLiteral("PlayList/convert_twenty"), m_convertTwenty);
    settings.setValue(QStringLiteral("PlayList/load_metadata"), m_useMetadata);
    settings.setValue(QStringLiteral("PlayList/autosave"), m_autoSave);
    settings.setValue(QStringLiteral("General/resume_on_startup"), m_resumeOnStartup);
    settings.setValue(QStringLiteral("General/restrict_filters"), m_restrictFilters);
    settings.setValue(QStringLiteral("General/exclude_filters"), m_excludeFilters);
    settings.setValue(QStringLiteral("General/use_default_pl"), m_useDefaultPlayList);
    settings.setValue(QStringLiteral("General/default_pl_name"), m_defaultPlayListName);
    settings.setValue(QStringLiteral("URLDialog/use_clipboard"), m_useClipboard);
}

bool SonviUiSettings::useMetadata() const { return m_useMetadata; }
QStringList SonviUiSettings::restrictFilters() const { return m_restrictFilters; }
QStringList SonviUiSettings::excludeFilters() const { return m_excludeFilters; }
bool SonviUiSettings::autoSavePlayList() const { return m_autoSave; }
QString SonviUiSettings::format() const { return m_format; }
bool SonviUiSettings::convertUnderscore() const { return m_convertUnderscore; }
bool SonviUiSettings::convertTwenty() const { return m_convertTwenty; }
bool SonviUiSettings::resumeOnStartup() const { return m_resumeOnStartup; }
bool SonviUiSettings::useDefaultPlayList() const { return m_useDefaultPlayList; }
QString SonviUiSettings::defaultPlayListName() const { return m_defaultPlayListName; }
bool SonviUiSettings::useClipboard() const { return m_useClipboard; }

void SonviUiSettings::setAutoSavePlayList(bool enabled)
{
    // Setting the value already held emits nothing, so a slot that sets the same value again
    // cannot start a signal loop.
    if (m_autoSave == enabled)
        return;
    m_autoSave = enabled;
    emit playListSettingsChanged();
}
