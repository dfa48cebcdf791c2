#pragma once

#include <QString>
#include <QtPlugin>

class QDialog;
class QObject;
class QTranslator;
class QWidget;

// What a general plug-in tells of itself.
struct GeneralProperties
{
    QString shortName;
    QString name;               // the name kept in an enabled-plug-ins list
    bool hasAbout = false;
    bool hasSettings = false;
};

// The interface of a general plug-in (interface id "GeneralFactory/1.0"): it
// adds one free-standing object to the running program. The program calls
// create() once at start-up and installs the plug-in's translator; nothing of
// the object is called afterwards.
class GeneralFactory
{
public:
    virtual ~GeneralFactory() = default;
    virtual GeneralProperties properties() const = 0;
    // The plug-in's new object; may be null.
    virtual QObject *create(QObject *parent) = 0;
    virtual QDialog *createSettingsDialog(QWidget *parent) = 0;
    virtual void showAbout(QWidget *parent) = 0;
    // The translator of the plug-in's texts, or null.
    virtual QTranslator *createTranslator(QObject *parent) = 0;
};

Q_DECLARE_INTERFACE(GeneralFactory, "GeneralFactory/1.0")
