#include "filedialog/qtfiledialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QtDebug>

namespace {

// Qt's static choosers keep their dialog on their own stack as a child of
// parent, and a parent deleted while the dialog is open (the window closing,
// the member signing out) would delete it there. This one lives on the heap
// under a guard: a deleted parent takes it along, and the choice is empty.
QStringList runChooser(QFileDialog *made, QString *selectedFilter)
{
    const QPointer<QFileDialog> chooser(made);
    if (selectedFilter && !selectedFilter->isEmpty())
        chooser->selectNameFilter(*selectedFilter);
    const bool accepted = chooser->exec() == QDialog::Accepted;
    if (!chooser)
        return {};
    QStringList chosen;
    if (accepted) {
        chosen = chooser->selectedFiles();
        if (selectedFilter)
            *selectedFilter = chooser->selectedNameFilter();
    }
    delete chooser.data();
    return chosen;
}

} // namespace

QtFileDialog::QtFileDialog() = default;

QtFileDialog::~QtFileDialog()
{
    qDebug("QtFileDialog::~QtFileDialog()");
}

QString QtFileDialog::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    auto *chooser = new QFileDialog(parent, caption, dir);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    return runChooser(chooser, nullptr).value(0);
}

QString QtFileDialog::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *)
{
    auto *chooser = new QFileDialog(parent, caption, dir, filter);
    chooser->setFileMode(QFileDialog::ExistingFile);
    return runChooser(chooser, nullptr).value(0);
}

QStringList QtFileDialog::openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, QString *selectedFilter)
{
    auto *chooser = new QFileDialog(parent, caption, dir, filter);
    chooser->setFileMode(QFileDialog::ExistingFiles);
    return runChooser(chooser, selectedFilter);
}

QString QtFileDialog::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter)
{
    auto *chooser = new QFileDialog(parent, caption, dir, filter);
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    return runChooser(chooser, selectedFilter).value(0);
}
