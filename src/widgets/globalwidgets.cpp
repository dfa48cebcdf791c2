#include "widgets/globalwidgets.h"

PopupWidget *GlobalVariables::g_PopupWidget = nullptr;
MsgBox *GlobalVariables::msg_box = nullptr;

bool GlobalVariables::addDownloadItemAndTask(Entity_Music *, QWidget *, QListWidget *)
{
    return true;
}
