#include "widgets/menutext.h"

namespace {

// Enough to tell folders apart; a name of hundreds of characters would
// otherwise make a menu wider than the screen, and its submenus open over
// the menu they belong to.
const int kMostCharacters = 40;
const int kTailCharacters = 12;

} // namespace

QString shortenInMiddle(const QString &text, int head, int tail)
{
    if (text.size() <= head + tail + 1)
        return text;
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

QString menuText(QString name)
{
    if (name.size() > kMostCharacters)
        name = shortenInMiddle(name, kMostCharacters - kTailCharacters - 1, kTailCharacters);
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
