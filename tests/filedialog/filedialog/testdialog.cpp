// A file dialog plug-in for the registry tests: a modal dialog that answers
// from properties of the application and notes what it was asked.
#include <QCoreApplication>
#include <QObject>
#include <QVariant>

#include "filedialog/filedialog.h"
#include "filedialog/filedialogfactory.h"

namespace {

// Appends one line to the call log kept on the application object. The property hands out a copy,
// so the longer list has to be stored again.
void note(const QString &text)
{
    QStringList calls = qApp->property("testDialogCalls").toStringList();
    calls << text;
    qApp->setProperty("testDialogCalls", calls);
}

} // namespace

class TestDialog : public FileDialog
{
    Q_OBJECT
public:
    TestDialog()
    {
        // A running total of dialogs made; an unset property reads as 0, so the first one gives 1.
        qApp->setProperty("testDialogMade", qApp->property("testDialogMade").toInt() + 1);
    }
    QString existingDirectory(QWidget *, const QString &caption, const QString &dir) override
    {
        // The two-argument arg() fills both places in one pass, so a percent sign in the caption
        // is not taken for a placeholder.
        note(QStringLiteral("folder|%1|%2").arg(caption, dir));
        return qApp->property("testDialogFolder").toString();
    }
    QStringList openFileNames(QWidget *, const QString &caption, const QString &dir, const QString &filter,
                              QString *) override
    {
        note(QStringLiteral("files|%1|%2|%3").arg(caption, dir, filter));
        return qApp->property("testDialogFiles").toStringList();
    }
};

class TestDialogFactory : public QObject, public FileDialogFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "FileDialogFactory/1.0")
    Q_INTERFACES(FileDialogFactory)
public:
    // Each call makes a fresh dialog and so raises testDialogMade, which lets a test tell a reused
    // dialog from a new one.
    FileDialog *create() override { return new TestDialog; }
    FileDialogProperties properties() const override
    {
        FileDialogProperties properties;
        properties.name = QStringLiteral("Test dialog");
        properties.shortName = QStringLiteral("test_dialog");
        // Matches the overrides above, which return their answer directly instead of reporting it
        // later.
        properties.modal = true;
        return properties;
    }
    void showAbout(QWidget *) override {}
    QTranslator *createTranslator(QObject *) override { return nullptr; }
};

#include "testdialog.moc"
