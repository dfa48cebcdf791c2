#include "account/register_dialog.h"

Register_Dialog::Register_Dialog(QWidget *parent)
    : StandinDialog(QStringLiteral("注册"), QStringLiteral("注册新会员即将提供。"), parent)
{
    setObjectName(QStringLiteral("Register_Dialog"));
}

Register_Dialog::~Register_Dialog() = default;
