#pragma once

class DialogOwner;

// How each shared dialog is made and wired: every dialog's requests go to
// the owner's signals, which the main window connects to itself once.
// Registration closes the sign-in dialog first, and the sign-in dialog's
// "立即注册" opens registration over the same window.
//
// GUI thread only.
namespace SharedDialogs {

void install(DialogOwner &owner);

} // namespace SharedDialogs
