#pragma once

#include <QPointer>

#include "dialogs/changeskin_dialog.h"
#include "widgets/dialogowner.h"

// The skin chooser of a bar: each bar keeps its own, and a new one replaces
// the one the bar held before.
namespace SkinChooser {

// A new chooser for opener, held in held, its choices relayed as the
// opener's changeSkin, changeColorSkin and changeSkinOpacity; null without
// a dialog owner. The opener places and shows it.
template <typename Opener>
ChangeSkin_Dialog *make(DialogOwner *dialogs, Opener *opener, QPointer<ChangeSkin_Dialog> &held)
{
    auto *dialog = dialogs ? dialogs->make<ChangeSkin_Dialog>(DialogOwner::SkinChooser, opener) : nullptr;
    if (!dialog)
        return nullptr;
    DialogOwner::replace(held, dialog);
    QObject::connect(dialog, &ChangeSkin_Dialog::skinClicked, opener, &Opener::changeSkin);
    QObject::connect(dialog, &ChangeSkin_Dialog::skinColorClicked, opener, &Opener::changeColorSkin);
    QObject::connect(dialog, &ChangeSkin_Dialog::skinOpacity, opener, &Opener::changeSkinOpacity);
    return dialog;
}

// Shows the chooser. It marks the stored skin as it shows; that is not a
// choice, and applies nothing.
inline void show(ChangeSkin_Dialog *dialog)
{
    dialog->ignoreSelection = true;
    dialog->show();
    dialog->ignoreSelection = false;
}

} // namespace SkinChooser
