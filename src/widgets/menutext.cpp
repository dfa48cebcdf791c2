#include "widgets/menutext.h"

namespace {

// Enough to tell folders apart; a name of hundreds of characters would
// otherwise make a menu wider than the screen, and its submenus open over
// the menu they belong to.
const int kMostCharacters = 40;
const int kTailCharacters = 12;

} // namespace

QString menuText(QString name)
{
    if (name.size() > kMostCharacters) {
        int head = kMostCharacters - kTailCharacters - 1;
        if (name.at(head - 1).isHighSurrogate())
            --head;
        int tail = name.size() - kTailCharacters;
        if (name.at(tail).isLowSurrogate())
            ++tail;
        name = name.left(head) + QChar(0x2026) + name.mid(tail);
    }
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
