#pragma once

#include <QString>
#include <QtPlugin>

class FileDialog;
class QObject;
class QTranslator;
class QWidget;

// What a file dialog factory tells of itself.
struct FileDialogProperties
{
    bool hasAbout = false;      // not read by the program
    QString name;               // display name
    QString shortName;          // the value the INI key "FileDialog" names
    // True when popup() runs the dialog itself and reports before it
    // returns; false when it only hands over to FileDialog::raise().
    bool modal = true;
};

// The interface of a file dialog factory (interface id
// "FileDialogFactory/1.0"): the built-in one and those of plug-ins.
class FileDialogFactory
{
public:
    virtual ~FileDialogFactory() = default;
    virtual FileDialog *create() = 0;
    virtual FileDialogProperties properties() const = 0;
    virtual void showAbout(QWidget *parent) = 0;
    virtual QTranslator *createTranslator(QObject *parent) = 0;
};

Q_DECLARE_INTERFACE(FileDialogFactory, "FileDialogFactory/1.0")
