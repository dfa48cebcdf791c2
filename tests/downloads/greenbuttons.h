#pragma once

// The purchase dialogs' green buttons as the member sees them under the
// program's style sheet: each shows its whole caption, and the caption stands
// out from the button's own face (the member's band behind some of them must
// not paint over it).
//
// GUI thread only.

#include <QImage>
#include <QPushButton>
#include <QtTest>

#include "downloads/purchasedialog.h"
#include "readability.h"

namespace GreenButtons {

// The strongest contrast between the button's face (a point inside its
// border, left of any caption) and anything drawn on it.
inline double captionContrast(QPushButton *button)
{
    const QImage picture = button->grab().toImage();
    const QColor face = picture.pixelColor(3, picture.height() / 2);
    double best = 1.0;
    for (int y = 3; y < picture.height() - 3; ++y) {
        for (int x = 3; x < picture.width() - 3; ++x)
            best = qMax(best, Readability::contrast(face, picture.pixelColor(x, y)));
    }
    return best;
}

inline void verifyReadable(PurchaseDialog &dialog)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (QPushButton *button : {dialog.chongButton(), dialog.jinBiButton(), dialog.changeUserButton(),
                                dialog.changeFolderButton(), dialog.settingButton()}) {
        QVERIFY2(button->sizeHint().width() <= button->width(),
                 qPrintable(QStringLiteral("%1 needs %2 px").arg(button->text()).arg(button->sizeHint().width())));
        const double seen = captionContrast(button);
        QVERIFY2(seen >= 3.0, qPrintable(QStringLiteral("%1: contrast %2").arg(button->text()).arg(seen)));
    }
}

} // namespace GreenButtons
