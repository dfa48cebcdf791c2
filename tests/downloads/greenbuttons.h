#pragma once

// The purchase dialogs' green buttons as the member sees them under the
// program's style sheet: each shows its whole caption, and the caption stands
// out from the button's own face (the member's band behind some of them must
// not paint over it).
//
// GUI thread only.

#include <QPushButton>
#include <QtTest>

#include "downloads/purchasedialog.h"
#include "readability.h"

namespace GreenButtons {

inline void verifyReadable(PurchaseDialog &dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QPushButton *button : {dialog.chongButton(), dialog.jinBiButton(), dialog.changeUserButton(),
                                dialog.changeFolderButton(), dialog.settingButton()}) {
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QStringLiteral("%1 needs %2 px").arg(button->text()).arg(button->sizeHint().width())));
        const double seen = Readability::captionContrast(button);
        QVERIFY2(seen >= 3.0, qPrintable(QStringLiteral("%1: contrast %2").arg(button->text()).arg(seen)));
    }
}

} // namespace GreenButtons
