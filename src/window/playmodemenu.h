#pragma once

#include <functional>

class QMenu;
class QObject;

// Adds the "播放模式" submenu the main menus and the mini window's menu
// share: the three play orders, the one in force (playmode 1 to 3) checked,
// each handing its PlayMode to choose (while context lives). Returns the
// submenu, owned by menu. GUI thread only.
QMenu *addPlayModeMenu(QMenu *menu, int playmode, QObject *context, const std::function<void(int)> &choose);
