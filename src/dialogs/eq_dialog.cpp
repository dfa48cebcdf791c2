#include "dialogs/eq_dialog.h"

EQ_Dialog::EQ_Dialog(QWidget *parent)
    : StandinDialog(QStringLiteral("均衡器"), QStringLiteral("均衡器预设即将提供。"), parent)
{
}

EQ_Dialog::~EQ_Dialog() = default;
