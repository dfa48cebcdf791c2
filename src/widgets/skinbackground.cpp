#include "widgets/skinbackground.h"

#include "database/databasemanager.h"
#include "utility/globalvariables.h"

QString skinBackgroundPicture(const QString &skinName)
{
    if (skinName.contains(QLatin1String(":/skin")))
        return skinName + QStringLiteral("_big");
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store || skinName.isEmpty())
        return skinName;
    // Windows ask on every paint (the mini window's scrolling title repaints
    // it twenty times a second): the store is asked again only for another
    // name, or once a store's skins have changed or a store was opened.
    static struct
    {
        quint64 revision = 0;
        QString name;
        QString answer;
    } last;
    const quint64 revision = DatabaseManager::skinsRevision();
    if (last.revision != revision || last.name != skinName) {
        const QString picture = store->getSkinPicture(skinName);
        last = {revision, skinName, picture.isEmpty() ? skinName : picture};
    }
    return last.answer;
}
