#pragma once

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME and the XDG folders at a temporary folder, so that the INI
// file (Qmmp::configFile()) and "~/.sonvi" of a test never touch the real
// home. Made before anything reads QStandardPaths.
class WidgetTestEnv
{
public:
    WidgetTestEnv()
    {
        const QString root = m_dir.path();
        qputenv("HOME", root.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
        QDir().mkpath(root + QStringLiteral("/config"));
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
