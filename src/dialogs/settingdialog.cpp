#include "dialogs/settingdialog.h"

SettingDialog::SettingDialog(QWidget *parent)
    : StandinDialog(QStringLiteral("设置"), QStringLiteral("选项设置即将提供。"), parent)
{
    setObjectName(QStringLiteral("SettingDialog"));
}

SettingDialog::~SettingDialog() = default;
