#include "window/playmodemenu.h"

#include <QAction>
#include <QMenu>

#include "widgets/mainwindowlink.h"
#include "utility/playmode.h"

QMenu *addPlayModeMenu(QMenu *menu, int playmode, MainWindowLink *window)
{
    QMenu *modes = menu->addMenu(QStringLiteral("播放模式"));
    const struct
    {
        const char *text;
        PlayMode mode;
        void (MainWindowLink::*choose)();
    } orders[] = {{"顺序播放", PlayInOrder, &MainWindowLink::setPlayMode_Sequence},
                  {"随机播放", PlayShuffled, &MainWindowLink::setPlayMode_Random},
                  {"单曲循环", PlayRepeatOne, &MainWindowLink::setPlayMode_Single}};
    for (const auto &entry : orders) {
        QAction *action = modes->addAction(QString::fromUtf8(entry.text));
        action->setCheckable(true);
        action->setChecked(playmode == entry.mode);
        if (window)
            QObject::connect(action, &QAction::triggered, modes, [window, choose = entry.choose] { (window->*choose)(); });
    }
    return modes;
}
