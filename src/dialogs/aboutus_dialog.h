#pragma once

#include "widgets/standindialog.h"

// STAND-IN for the about box that the settings dialogs build later (it will
// replace this file): the real box's name and constructor, run modally by
// the menus. GUI thread only.
class Aboutus_Dialog : public StandinDialog
{
    Q_OBJECT
public:
    explicit Aboutus_Dialog(QWidget *parent = nullptr);
    ~Aboutus_Dialog() override;
};
