// The shortcut table (ActionManager) put to work: each action that names a
// command this program has is connected to it once and attached to the
// main window and to every mini window, so that its key works while one of
// them is the active window. The table's keys stay the member's to change
// under "SkinnedShortcuts" in the INI file.
//
// Actions without a command here (jump, queue, the list manager, window
// sizes, select and remove in the list, which the list view does itself)
// stay unattached.
//
// Keys typed into a text field reach the field: Qt offers every key to the
// focused widget first, and text widgets (line edits, the web pages'
// fields) claim the printable ones, so Space types a space there and
// toggles play/pause everywhere else.

#include "window/mainwidget.h"

#include <QAction>

#include "communite.h"
#include "player/playbackcontroller.h"
#include "soundcore.h"
#include "utility/playmode.h"
#include "widgets/actionmanager.h"
#include "window/mainleftwidget.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"

void MainWidget::connectShortcuts(ActionManager *table)
{
    PlaybackController *controller = m_leftWidget->playbackController();
    MainRightTopWidget *accountBar = m_rightWidget->topWidget();
    const auto take = [this, table](int type) {
        QAction *action = table->action(type);
        m_shortcutActions << action;
        return action;
    };

    // Transport, through the one playback controller.
    connect(take(ActionManager::PLAY_PAUSE), &QAction::triggered, controller, &PlaybackController::play);
    connect(take(ActionManager::PLAY), &QAction::triggered, controller, [this, controller] {
        if (!soundRuns())
            controller->play();
    });
    connect(take(ActionManager::PAUSE), &QAction::triggered, controller, [this, controller] {
        if (soundRuns())
            controller->pause();
    });
    connect(take(ActionManager::STOP), &QAction::triggered, controller, &PlaybackController::stop);
    connect(take(ActionManager::PREVIOUS), &QAction::triggered, controller, &PlaybackController::previous);
    connect(take(ActionManager::NEXT), &QAction::triggered, controller, &PlaybackController::next);

    // The play order: shuffle and repeat-one are the table's toggles of the
    // stored modes; switched off, the order is sequential again.
    // Through the left column, so that the player bar shows the new order.
    QAction *shuffle = take(ActionManager::SHUFFLE);
    QAction *repeatOne = take(ActionManager::REPEAT_TRACK);
    connect(shuffle, &QAction::triggered, m_leftWidget,
            [this](bool on) { m_leftWidget->setPlayMode(on ? PlayShuffled : PlayInOrder); });
    connect(repeatOne, &QAction::triggered, m_leftWidget,
            [this](bool on) { m_leftWidget->setPlayMode(on ? PlayRepeatOne : PlayInOrder); });
    const auto showMode = [shuffle, repeatOne](int mode) {
        shuffle->setChecked(mode == PlayShuffled);
        repeatOne->setChecked(mode == PlayRepeatOne);
    };
    connect(controller, &PlaybackController::playModeChanged, shuffle, showMode);
    showMode(controller->playMode());

    // The account bar's menu entries.
    connect(take(ActionManager::SHOW_EQUALIZER), &QAction::triggered, accountBar, &MainRightTopWidget::act_action_EQ);
    connect(take(ActionManager::PL_ADD_FILE), &QAction::triggered, accountBar, &MainRightTopWidget::act_addFile);
    connect(take(ActionManager::PL_ADD_DIRECTORY), &QAction::triggered, accountBar, &MainRightTopWidget::act_addDir);
    connect(take(ActionManager::SETTINGS), &QAction::triggered, accountBar, &MainRightTopWidget::act_action_Setting);
    connect(take(ActionManager::ABOUT), &QAction::triggered, accountBar, &MainRightTopWidget::slot_AboutUs);
    // Leaving the program is the exit sequence, whatever closing does.
    connect(take(ActionManager::QUIT), &QAction::triggered, m_communite, &Communite::Event_ClickExitApp);

    attachShortcuts(this);
}

bool MainWidget::soundRuns() const
{
    return m_soundCore && (m_soundCore->state() == Qmmp::Playing || m_soundCore->state() == Qmmp::Buffering);
}

void MainWidget::attachShortcuts(QWidget *window)
{
    window->addActions(m_shortcutActions);
}
