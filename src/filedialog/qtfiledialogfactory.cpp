/*
 * Makes QtFileDialog objects for callers that know just the factory interface, and describes them
 * as modal, with no about box and no translator. The factory keeps no pointer to what create()
 * returns.
 */
#include "filedialog/qtfiledialogfactory.h"

#include <QtDebug>

#include "filedialog/qtfiledialog.h"

FileDialog *QtFileDialogFactory::create()
{
    qDebug("QtFileDialogFactory::create()");
    return new QtFileDialog;
}

FileDialogProperties QtFileDialogFactory::properties() const
{
    FileDialogProperties properties;
    properties.hasAbout = false;
    properties.name = tr("Qt File Dialog");
    properties.shortName = QStringLiteral("qt_dialog");
    properties.modal = true;
    return properties;
}

void QtFileDialogFactory::showAbout(QWidget *)
{
}

QTranslator *QtFileDialogFactory::createTranslator(QObject *)
{
    return nullptr;
}
