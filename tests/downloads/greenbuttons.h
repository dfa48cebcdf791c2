#pragma once

// The purchase dialogs' green buttons as the member sees them under the
// program's style sheet: each shows its whole caption, and the caption stands
// out from the button's own face (the member's band behind some of them must
// not paint over it).
//
// GUI thread only.

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>

#include "downloads/purchasedialog.h"

namespace GreenButtons {

// Relative luminance contrast of two colours (1 for equal ones, 21 for black
// on white).
inline double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast between the button's face (a point inside its
// border, left of any caption) and anything drawn on it.
inline double captionContrast(QPushButton *button)
{
    const QImage picture = button->grab().toImage();
    const QColor face = picture.pixelColor(3, picture.height() / 2);
    double best = 1.0;
    for (int y = 3; y < picture.height() - 3; ++y) {
        for (int x = 3; x < picture.width() - 3; ++x)
            best = qMax(best, contrast(face, picture.pixelColor(x, y)));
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

// Applies the program's style sheet until the guard goes.
inline auto programStyle()
{
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return qScopeGuard([] { qApp->setStyleSheet(QString()); });
}

} // namespace GreenButtons
