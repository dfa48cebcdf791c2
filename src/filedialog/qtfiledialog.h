/*
 * Lets the program ask for paths through Qt's own dialogs behind the FileDialog interface. Each
 * call returns the choice directly, so a caller needs no signal; the three file calls also take a
 * filter list and a pointer for the filter selected.
 */
#pragma once

#include "filedialog/filedialog.h"

// Qt's standard file dialogs, shown modally.
class QtFileDialog : public FileDialog
{
    Q_OBJECT
public:
    QtFileDialog();
    ~QtFileDialog() override;

    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         QString *selectedFilter) override;
    QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                              QString *selectedFilter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                         QString *selectedFilter) override;
};
