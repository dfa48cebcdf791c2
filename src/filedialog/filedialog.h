#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class FileDialogFactory;
class QWidget;

// The base of the program's file dialogs and the registry of the factories
// that make them: the built-in Qt dialog first, then plug-ins of the folder
// "FileDialogs" in the engine's plug-in folder. The INI key "FileDialog"
// names the factory in use (default "qt_dialog").
//
// One dialog object serves every popup() while the setting names the same
// factory. It becomes a child of the window passed to the latest popup() and
// dies with that window; the registry holds it through a guarded pointer and
// makes a new one at the next popup() when it is gone.
//
// Threads: GUI thread only.
class FileDialog : public QObject
{
    Q_OBJECT
public:
    // The kind of choice popup() asks for. Files: 0, 2 and 4 (the add-files
    // commands use 4); one folder: 1 and 3 (the add-folder commands use 3).
    // Any other value shows nothing and reports an empty list.
    enum Mode {
        ChooseFile = 0,
        ChooseFolder = 1,
        ChooseFiles = 2,
        AddFolder = 3,
        AddFiles = 4
    };

    FileDialog();
    ~FileDialog() override;

    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir);
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter);
    virtual QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter, QString *selectedFilter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter);
    // A non-modal dialog shows itself and reports later through filesAdded();
    // the base does nothing.
    virtual void raise(const QString &dir, FileDialog::Mode mode, const QString &caption,
                       const QStringList &filters);

    // Shows the dialog in use and delivers the chosen paths to receiver's
    // member (a slot signature with the slot prefix, e.g.
    // "1add(const QStringList&)"); *lastDir opens the dialog and is updated
    // to the folder of the first chosen path. lastDir must not be null and
    // must outlive a non-modal dialog's report.
    static void popup(QWidget *parent, FileDialog::Mode mode, QString *lastDir, QObject *receiver,
                      const char *member, const QString &caption, const QString &filters = QString());
    // The same, delivering to a slot given as a pointer to member.
    template <typename Receiver>
    static void popup(QWidget *parent, FileDialog::Mode mode, QString *lastDir, Receiver *receiver,
                      void (Receiver::*slot)(const QStringList &), const QString &caption,
                      const QString &filters = QString())
    {
        show(parent, mode, lastDir, caption, filters, [receiver, slot](FileDialog *dialog) {
            QObject::connect(dialog, &FileDialog::filesAdded, receiver, slot);
        });
    }
    // The dialog of the factory the setting names, made on first need.
    static FileDialog *instance();
    static QList<FileDialogFactory *> factories();

signals:
    void filesAdded(const QStringList &files);

protected:
    // Wires the dialog's report to its receiver (no wire: to nobody).
    using Wire = std::function<void(FileDialog *)>;
    void init(const Wire &wire, QString *lastDir);

private:
    static void show(QWidget *parent, FileDialog::Mode mode, QString *lastDir, const QString &caption,
                     const QString &filters, const Wire &wire);

private slots:
    void updateLastDir(const QStringList &files);

private:
    static void checkFactories();

    bool m_initialized = false;
    QString *m_lastDir = nullptr;

    static QList<FileDialogFactory *> *m_factories;
    static QHash<FileDialogFactory *, QString> *m_files;
    static QPointer<FileDialog> m_instance;
    static FileDialogFactory *m_currentFactory;
};
