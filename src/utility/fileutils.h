#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

// Static file and folder operations. A relative path is taken relative to the
// folder of the running executable, not to the working folder, so that the
// program finds its files however it was started. Stateless: any thread may
// call them.
class FileUtils : public QObject
{
    Q_OBJECT

public:
    FileUtils();

    // Invokable so that scripts reaching the meta-object can ask too.
    Q_INVOKABLE static bool exists(QString fileName);

    static QString getAppInstancePath();
    static QString getFullPath(const QString &path);
    static bool existsFullPath(const QString &path);
    static qint64 getFileSize(const QString &path);
    static qint64 dir_size(const QString &path);

    static QString readAllText(const QString &path);
    static QString readAllTextFullPath(const QString &path);
    static bool writeText(const QString &path, const QString &text);
    static QByteArray readLocalFile(const QString &path);
    static bool makeDir(const QString &path);
    static bool makePath(const QString &path);
    static bool saveFile(const QByteArray &data, const QString &path, bool overwrite);
    static QStringList getFileList(const QString &path);
    static bool copyFile(const QString &from, const QString &to);
    static bool rmPath(const QString &path);
    static bool delDir(const QFileInfo &info);
    static int fileCount(const QString &path);
    static void fileCounter(const QString &path, int *count);
    static bool isAbsolute(const QString &path);
    static bool rmFile(const QString &path);
    static bool renameFile(const QString &from, const QString &to);
    static bool createFile(const QString &path, qint64 size, bool makeParent);
    // Where a file or folder dialog opens: the folder the choice is about
    // when it is an existing absolute folder, else the member's music
    // folder, else their home. Qt's dialogs open an empty or missing start
    // folder in the working folder, which is wherever the program was
    // started from.
    static QString dialogStartFolder(const QString &preferred = QString());
};
