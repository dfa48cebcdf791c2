#pragma once

class MainWindowLink;
class QMenu;

// Adds the "播放模式" submenu the main menus and the mini window's menu
// share: the three play orders, the one in force (playmode 1 to 3) checked,
// each calling the main window's setPlayMode_*() slot. Without a main
// window (a part shown on its own) the entries do nothing. Returns the
// submenu, owned by menu. GUI thread only.
QMenu *addPlayModeMenu(QMenu *menu, int playmode, MainWindowLink *window);
