/*
 * Defines the shared widget pointers, null at first, and drops toasts while none exists.
 */
#include "widgets/globalwidgets.h"

#include "widgets/popupwidget.h"

PopupWidget *GlobalVariables::g_PopupWidget = nullptr;
MsgBox *GlobalVariables::msg_box = nullptr;

void GlobalVariables::toast(const QString &text)
{
    if (g_PopupWidget)
        g_PopupWidget->showMetaData(text);
}
