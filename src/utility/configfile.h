#pragma once

#include <QString>

// Where the program's INI file lies. The engine keeps the same rule in
// Qmmp::configFile(); the core areas ask here so that reading a setting does
// not link the audio engine (a test holds the two to one path).
class ConfigFile
{
public:
    // The user's configuration folder, then "sonviplayer/sonviplayer.ini".
    // Not tied to QCoreApplication::applicationName(): the service addresses
    // are read during static initialisation, before the application object
    // exists. Any thread.
    static QString path();
    // Makes the file (empty) where there is none and narrows it and its
    // folder to their owner: it holds the cipher key, and every later write
    // (a QSettings save replaces the file but keeps its mode) stays private.
    // False when the file cannot be made or narrowed. Start-up, before the
    // first write.
    static bool makePrivate();
};
