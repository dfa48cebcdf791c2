#pragma once

#include "widgets/standindialog.h"

// STAND-IN for the options dialog that the settings dialogs build later (it
// will replace this file). It has the real dialog's name, constructor and
// signal so that the menus can open it modally and relay a newer version;
// it changes no setting. GUI thread only.
class SettingDialog : public StandinDialog
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;

signals:
    // The real dialog's update check found a newer version.
    void signal_HasNewVersionUpdate();
};
