#pragma once

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include "../connectionguard.h"

// Points HOME and the XDG folders at a temporary folder, so that the INI
// file (Qmmp::configFile()) and "~/.sonvi" of a test never touch the real
// home, and guards against broken string connections. Made before
// anything reads QStandardPaths, inside the test run.
class WidgetTestEnv
{
public:
    WidgetTestEnv()
    {
        ConnectionGuard::install();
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
