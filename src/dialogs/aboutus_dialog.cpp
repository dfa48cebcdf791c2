#include "dialogs/aboutus_dialog.h"

#include "utility/globalvariables.h"

Aboutus_Dialog::Aboutus_Dialog(QWidget *parent)
    : StandinDialog(QStringLiteral("关于"), QStringLiteral("Sonvi %0").arg(GlobalVariables::g_global_version.trimmed()),
                    parent)
{
    setObjectName(QStringLiteral("Aboutus_Dialog"));
}

Aboutus_Dialog::~Aboutus_Dialog() = default;
