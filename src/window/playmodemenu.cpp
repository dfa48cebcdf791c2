/*
 * Builds a submenu of three checkable play orders, ticks the one equal to playmode and passes a
 * triggered entry's mode to choose.
 */
#include "window/playmodemenu.h"

#include <QAction>
#include <QMenu>

#include "utility/playmode.h"

QMenu *addPlayModeMenu(QMenu *menu, int playmode, QObject *context, const std::function<void(int)> &choose)
{
    QMenu *modes = menu->addMenu(QStringLiteral("播放模式"));
    const struct
    {
        const char *text;
        PlayMode mode;
    } orders[] = {{"顺序播放", PlayInOrder}, {"随机播放", PlayShuffled}, {"单曲循环", PlayRepeatOne}};
    for (const auto &entry : orders) {
        QAction *action = modes->addAction(QString::fromUtf8(entry.text));
        action->setCheckable(true);
        action->setChecked(playmode == entry.mode);
        // The lambda copies choose and the mode, because entry and orders are gone when the action
        // fires.
        QObject::connect(action, &QAction::triggered, context, [choose, mode = entry.mode] { choose(mode); });
    }
    return modes;
}
