/*
 * Keeps the list of file dialog factories and one shared dialog, and carries a popup() request
 * through to the receiver's slot. popup() turns the receiver into a wire, show() takes the dialog
 * from instance(), and init() connects it before anything opens. A modal dialog is run in show()
 * and its choice sent through filesAdded(); a non-modal one is handed to raise() and reports
 * later. updateLastDir() hears the same signal and stores the folder for the next opening.
 */
#include "filedialog/filedialog.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QSettings>
#include <QWidget>

#include "filedialog/filedialogfactory.h"
#include "filedialog/qtfiledialogfactory.h"
#include "playback/pluginfolder.h"
#include "qmmp.h"

// Null until checkFactories() has run; that is also its mark that loading is still to be done.
QList<FileDialogFactory *> *FileDialog::m_factories = nullptr;
QHash<FileDialogFactory *, QString> *FileDialog::m_files = nullptr;
QPointer<FileDialog> FileDialog::m_instance;
FileDialogFactory *FileDialog::m_currentFactory = nullptr;

FileDialog::FileDialog()
    : QObject(nullptr)
{
}

FileDialog::~FileDialog() = default;

namespace {

// The base operations borrow a dialog of the built-in factory.
template <typename Call>
auto withBuiltinDialog(const QList<FileDialogFactory *> &factories, Call call) -> decltype(call(nullptr))
{
    FileDialog *dialog = factories.isEmpty() ? nullptr : factories.first()->create();
    if (!dialog)
        return decltype(call(nullptr))();
    // The call is virtual and must land in an override: a built-in dialog that inherited the base
    // version would come back here without end.
    auto result = call(dialog);
    delete dialog;
    return result;
}

} // namespace

QString FileDialog::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return withBuiltinDialog(factories(), [&](FileDialog *d) { return d->existingDirectory(parent, caption, dir); });
}

QString FileDialog::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter)
{
    return withBuiltinDialog(factories(), [&](FileDialog *d) {
        return d->openFileName(parent, caption, dir, filter, selectedFilter);
    });
}

QStringList FileDialog::openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter, QString *selectedFilter)
{
    return withBuiltinDialog(factories(), [&](FileDialog *d) {
        return d->openFileNames(parent, caption, dir, filter, selectedFilter);
    });
}

QString FileDialog::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter)
{
    return withBuiltinDialog(factories(), [&](FileDialog *d) {
        return d->saveFileName(parent, caption, dir, filter, selectedFilter);
    });
}

void FileDialog::raise(const QString &, FileDialog::Mode, const QString &, const QStringList &)
{
}

void FileDialog::checkFactories()
{
    if (m_factories)
        return;
    m_factories = new QList<FileDialogFactory *>;
    m_files = new QHash<FileDialogFactory *, QString>;
    // The built-in factory has to go in before the plug-ins, because withBuiltinDialog() and the
    // fallback in instance() both take first() for it.
    m_factories->append(new QtFileDialogFactory);
    PluginFolder::loadFactories(QStringLiteral("FileDialogs"), "FileDialogFactory/1.0", "FileDialog", m_factories,
                                m_files);
}

QList<FileDialogFactory *> FileDialog::factories()
{
    checkFactories();
    return *m_factories;
}

FileDialog *FileDialog::instance()
{
    checkFactories();
    // Read afresh on each call, so a changed setting takes effect at the next popup().
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    const QString name = settings.value(QStringLiteral("FileDialog"), QStringLiteral("qt_dialog")).toString();
    // Stays the choice when no factory's short name matches the setting.
    FileDialogFactory *chosen = m_factories->first();
    for (FileDialogFactory *factory : qAsConst(*m_factories)) {
        if (factory->properties().shortName == name) {
            chosen = factory;
            break;
        }
    }
    // m_instance is null also when the window it belonged to has deleted it.
    if (chosen != m_currentFactory || !m_instance) {
        delete m_instance.data();
        m_currentFactory = chosen;
        m_instance = chosen->create();
    }
    return m_instance.data();
}

void FileDialog::popup(QWidget *parent, FileDialog::Mode mode, QString *lastDir, QObject *receiver,
                       const char *member, const QString &caption, const QString &filters)
{
    // The member comes as text with Qt's slot or signal code in front
    // ("1add(const QStringList&)"); it is looked up once here, so the
    // report is wired method to method and a name the receiver lacks is
    // said at once rather than at the connection.
    Wire wire;
    if (receiver && member && (member[0] == '1' || member[0] == '2')) {
        const QMetaObject *meta = receiver->metaObject();
        // indexOfMethod() finds normalized signatures only: "1add(const QStringList&)" loses its
        // code digit and is looked up as "add(QStringList)".
        const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(member + 1).constData());
        if (index < 0) {
            // The wire stays empty, so the dialog still opens but its choice reaches nobody.
            qWarning("FileDialog: %s has no member %s", meta->className(), member + 1);
        } else {
            const QMetaMethod target = meta->method(index);
            wire = [receiver, target](FileDialog *dialog) {
                connect(dialog, QMetaMethod::fromSignal(&FileDialog::filesAdded), receiver, target);
            };
        }
    } else if (receiver && member) {
        qWarning("FileDialog: %s is not a slot or signal", member);
    }
    show(parent, mode, lastDir, caption, filters, wire);
}

void FileDialog::show(QWidget *parent, FileDialog::Mode mode, QString *lastDir, const QString &caption,
                      const QString &filters, const Wire &wire)
{
    if (!lastDir)
        qFatal("FileDialog: empty last dir pointer");
    FileDialog *dialog = instance();
    if (!dialog)
        return;
    // Done on each popup, since the shared dialog may still belong to the window of an earlier
    // one.
    dialog->setParent(parent);
    dialog->init(wire, lastDir);

    if (!m_currentFactory->properties().modal) {
        // "A;;B" gives two entries; empty filters give a list of one empty string, not an empty
        // list.
        dialog->raise(*lastDir, mode, caption, filters.split(QStringLiteral(";;"), Qt::KeepEmptyParts));
        return;
    }

    // The dialog may be deleted while it runs its nested event loop (its
    // window closes); the guard notices.
    QPointer<FileDialog> guard(dialog);
    QStringList files;
    switch (int(mode)) {
    case ChooseFile:
    case ChooseFiles:
    case AddFiles: {
        QString selectedFilter;
        // ChooseFile takes this path too, so its receiver also gets a list. The selected filter is
        // dropped afterwards.
        files = dialog->openFileNames(parent, caption, *lastDir, filters, &selectedFilter);
        break;
    }
    case ChooseFolder:
    case AddFolder: {
        const QString folder = dialog->existingDirectory(parent, caption, *lastDir);
        // A cancelled choice must leave the list empty, not holding one empty path.
        if (!folder.isEmpty())
            files << folder;
        break;
    }
    default:
        break;
    }
    if (guard)
        emit guard->filesAdded(files);
}

void FileDialog::init(const Wire &wire, QString *lastDir)
{
    m_lastDir = lastDir;
    // Without this the receivers of earlier popups would be told of this choice too, and a
    // repeated one twice.
    if (m_initialized)
        disconnect(this, nullptr, nullptr, nullptr);
    if (!wire)
        return;
    wire(this);
    // Connected after the receiver, so a directly called slot still sees the old *lastDir.
    connect(this, &FileDialog::filesAdded, this, &FileDialog::updateLastDir);
    m_initialized = true;
}

void FileDialog::updateLastDir(const QStringList &files)
{
    // A cancelled dialog reports an empty list and leaves the remembered folder alone.
    if (files.isEmpty() || !m_lastDir)
        return;
    QString path = files.first();
    // A chosen folder may end in a slash: "/home/music/" becomes "/home/music", and "/home" is
    // stored. Left on, the slash would make the folder itself the result.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    *m_lastDir = slash < 0 ? path : path.left(slash);
}
