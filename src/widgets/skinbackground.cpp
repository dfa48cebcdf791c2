#include "widgets/skinbackground.h"

#include "database/databasemanager.h"
#include "utility/globalvariables.h"

QString skinBackgroundPicture(const QString &skinName)
{
    if (skinName.contains(QLatin1String(":/skin")))
        return skinName + QStringLiteral("_big");
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    const QString picture = store && !skinName.isEmpty() ? store->getSkinPicture(skinName) : QString();
    return picture.isEmpty() ? skinName : picture;
}
