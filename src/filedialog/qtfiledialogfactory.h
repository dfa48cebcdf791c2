#pragma once

#include <QObject>

#include "filedialog/filedialogfactory.h"

// The built-in factory: Qt's standard dialogs, always modal, short name
// "qt_dialog".
class QtFileDialogFactory : public QObject, public FileDialogFactory
{
    Q_OBJECT
    Q_INTERFACES(FileDialogFactory)
public:
    FileDialog *create() override;
    FileDialogProperties properties() const override;
    void showAbout(QWidget *parent) override;
    QTranslator *createTranslator(QObject *parent) override;
};
