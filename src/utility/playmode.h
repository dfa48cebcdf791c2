#pragma once

// The play orders a member chooses between, by the numbers the settings row
// keeps in its "playmode" column. Repeat one leaves the list's order as the
// order chosen before it made it.
enum PlayMode : int {
    PlayInOrder = 1,
    PlayShuffled = 2,
    PlayRepeatOne = 3,
};
