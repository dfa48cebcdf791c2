#pragma once

class MsgBox;
class QString;
class PopupWidget;

// The program-wide widgets, under the names of the rest of the process-wide
// state (utility/globalvariables.h). Both are made at start-up without a
// parent and live for the whole run. GUI thread only.
namespace GlobalVariables {

// The app-wide toast that shows short notices and refusals.
extern PopupWidget *g_PopupWidget;
// The app-wide confirm dialog.
extern MsgBox *msg_box;

// Shows text in the app-wide toast; nothing while there is none.
void toast(const QString &text);

} // namespace GlobalVariables
