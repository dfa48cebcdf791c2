#include "account/signindialog.h"

SigninDialog::SigninDialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    resize(420, 320);
}

SigninDialog::~SigninDialog() = default;
