#pragma once

#include <QString>

// The large picture behind a window or dialog for the stored skin name: a
// built-in or colour skin's "_big" picture, or the full picture the store
// keeps with a thumbnail of the member's own. A name the store does not
// know is drawn as it is. GUI thread only (it reads the store).
QString skinBackgroundPicture(const QString &skinName);
