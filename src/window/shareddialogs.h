#pragma once

class DialogOwner;

// How each shared dialog is made and wired: every dialog's requests go to
// the owner's signals, which the main window connects to itself once.
// Registration closes the sign-in dialog first, and the sign-in dialog's
// "立即注册" opens registration over the same window. The skin chooser and
// the batch purchase are made here too, one for each opener.
//
// GUI thread only.
namespace SharedDialogs {

void install(DialogOwner &owner);

} // namespace SharedDialogs
