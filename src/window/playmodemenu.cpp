#include "window/playmodemenu.h"

#include <QAction>
#include <QMenu>

QMenu *addPlayModeMenu(QMenu *menu, int playmode, QObject *window)
{
    QMenu *modes = menu->addMenu(QStringLiteral("播放模式"));
    const struct
    {
        const char *text;
        int mode;
        const char *slot;
    } orders[] = {{"顺序播放", 1, SLOT(setPlayMode_Sequence())},
                  {"随机播放", 2, SLOT(setPlayMode_Random())},
                  {"单曲循环", 3, SLOT(setPlayMode_Single())}};
    for (const auto &entry : orders) {
        QAction *action = modes->addAction(QString::fromUtf8(entry.text));
        action->setCheckable(true);
        action->setChecked(playmode == entry.mode);
        if (window)
            QObject::connect(action, SIGNAL(triggered(bool)), window, entry.slot);
    }
    return modes;
}
