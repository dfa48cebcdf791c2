#pragma once

#include <functional>

// The steps that bring the process-wide state (utility/globalvariables.h,
// widgets/globalwidgets.h) up, on the GUI thread, before the main window
// exists and before any worker thread that reads that state is started.
class PicturePreload;
class QWidget;

namespace GlobalVariables {

// Font size and window ratio from the screen, the service addresses, the
// records, the store and the program-wide widgets (initDatabase), the
// settings row, the media-server lists and the folder tree. Start-up goes
// on whatever fails inside. The pictures decoded ahead, when given, are
// handed over once the store is open, before the first widget is made.
void initVariables(PicturePreload *pictures = nullptr);
// Applies the program's style sheet (":/qss/sonvi") to the whole
// application, as the start does; false when it cannot be read.
bool applyStyleSheet();
// List font size and window ratio for a screen's logical DPI.
int fontSizeForDpi(int dpi);
float windowRatioForDpi(int dpi);
// Makes the records and the store, opens the store and brings its tables
// up, hands the pictures over (when given), then makes the toast and the
// confirm dialog. False when the store cannot be opened; otherwise what
// creating the tables yields.
bool initDatabase(PicturePreload *pictures = nullptr);
// Once the window shows: tells the member in a notice box when the store could not be opened or restored, or was started anew
// (DatabaseManager::storeProblemText(), which names the data folder). The
// dialog opens without blocking the start. False when there is nothing to
// tell. The box stays above window, the main window, when given.
bool showStoreProblem(QWidget *window = nullptr);
// Once the window shows: the first write that another program's lock on the
// store turns away is told to the member in a notice box, once a run, unless
// the run is ending by then (ending() true) or window, when given, is gone.
// The box stays above window.
void watchStoreLock(std::function<bool()> ending, QWidget *window = nullptr);
// Once the window shows: the first write to the store that a full disk turns
// away (StoreFull) is told to the member in a notice box, once a run, unless
// the run is ending by then (ending() true) or window, when given, is gone.
// The box stays above window.
void watchStoreRoom(std::function<bool()> ending, QWidget *window = nullptr);
// The run's last step, once the window and its workers are gone: closes the
// store cleanly (DatabaseManager::closeCleanly()).
void closeDatabase();

} // namespace GlobalVariables
