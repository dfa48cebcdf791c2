#include "widgets/globalwidgets.h"

#include "widgets/popupwidget.h"

PopupWidget *GlobalVariables::g_PopupWidget = nullptr;
MsgBox *GlobalVariables::msg_box = nullptr;

bool GlobalVariables::addDownloadItemAndTask(Entity_Music *, QWidget *, QListWidget *)
{
    return true;
}

void GlobalVariables::toast(const QString &text)
{
    if (g_PopupWidget)
        g_PopupWidget->showMetaData(text);
}
