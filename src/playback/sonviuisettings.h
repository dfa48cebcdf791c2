#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The playlist and interface options kept in the engine's INI file
// (Qmmp::configFile()), groups "PlayList", "General" and "URLDialog". All
// eleven keys are read once at construction and written back by sync() and
// by the destructor; keys of other groups in the file are left alone.
//
// Threads: made, changed and destroyed on the GUI thread. The file loader's
// worker reads useMetadata(), restrictFilters() and excludeFilters() while it
// runs; those values never change after construction, so no lock is taken.
// Only the autosave option has a setter, and no worker reads it.
class SonviUiSettings : public QObject
{
    Q_OBJECT
public:
    explicit SonviUiSettings(QObject *parent = nullptr);
    ~SonviUiSettings() override;

    // The registered object; made with the application as parent on first
    // need when nobody has made one.
    static SonviUiSettings *instance();

    bool useMetadata() const;
    QStringList restrictFilters() const;
    QStringList excludeFilters() const;
    bool autoSavePlayList() const;

    QString format() const;
    bool convertUnderscore() const;
    bool convertTwenty() const;
    bool resumeOnStartup() const;
    bool useDefaultPlayList() const;
    QString defaultPlayListName() const;
    bool useClipboard() const;

    // Emits playListSettingsChanged() when the value changes.
    void setAutoSavePlayList(bool enabled);

public slots:
    void sync();

signals:
    void playListSettingsChanged();

private:
    static SonviUiSettings *m_instance;

    QString m_format;
    bool m_convertUnderscore = true;
    bool m_convertTwenty = true;
    bool m_useMetadata = true;
    bool m_autoSave = true;
    bool m_resumeOnStartup = false;
    QStringList m_restrictFilters;
    QStringList m_excludeFilters;
    bool m_useDefaultPlayList = false;
    QString m_defaultPlayListName;
    bool m_useClipboard = false;
};
