#pragma once

// The database backup, under the name of the rest of the process-wide state
// (utility/globalvariables.h).
namespace GlobalVariables {

// Writes "my.db.bk" beside the database file from a snapshot of the
// program's store (DatabaseManager::writeBackup); nothing without a store.
// GUI thread.
void backupDatabase();

} // namespace GlobalVariables
