#pragma once

#include "widgets/standindialog.h"

// STAND-IN until the settings dialogs arrive: the class name, constructor
// and signals of the real dialog, run with exec() by its openers.
class EQ_Dialog : public StandinDialog
{
    Q_OBJECT
public:
    explicit EQ_Dialog(QWidget *parent = nullptr);
    ~EQ_Dialog() override;
};
