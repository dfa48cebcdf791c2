#pragma once

// The steps that bring the process-wide state (utility/globalvariables.h,
// widgets/globalwidgets.h) up, on the GUI thread, before the main window
// exists and before any worker thread is started.
namespace GlobalVariables {

// Font size and window ratio from the screen, the service addresses, the
// records, the store and the program-wide widgets (initDatabase), the
// settings row, the media-server lists and the folder tree. Start-up goes
// on whatever fails inside.
void initVariables();
// Applies the program's style sheet (":/qss/sonvi") to the whole
// application, as the start does; false when it cannot be read.
bool applyStyleSheet();
// List font size and window ratio for a screen's logical DPI.
int fontSizeForDpi(int dpi);
float windowRatioForDpi(int dpi);
// Makes the records, the toast, the confirm dialog and the store, opens the
// store and brings its tables up. False when the store cannot be opened;
// otherwise what creating the tables yields.
bool initDatabase();

} // namespace GlobalVariables
