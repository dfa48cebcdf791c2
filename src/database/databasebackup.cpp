#include "database/databasebackup.h"

#include "database/databasemanager.h"
#include "utility/globalvariables.h"

// The backup belongs to the store: only a snapshot taken through its
// connection is consistent while other threads write.
void GlobalVariables::backupDatabase()
{
    if (g_databaseManager)
        g_databaseManager->writeBackup();
}
