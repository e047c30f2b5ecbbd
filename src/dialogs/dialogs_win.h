// Index of the dialogs opened from the advanced settings screen. Each is
// modal on its parent (the main window), centred on it, and works on the
// current project.
#pragma once

#include <windows.h>

#include <string>

namespace tansy {

//--- certificates (credentials_dialog_win.cpp, identity_dialog_win.cpp,
//    certificate_choice_win.cpp)

// 1004 prompt (red retry text when retry is set), 1001/1008 alias,
// 1002/1009 password, 1003/1010 confirmation, 1 OK, 2 Cancel. OK stores the
// alias and password into the project; returns 1 for OK, 0 for Cancel.
int showCredentialsDialog(HWND parent, bool retry);
// 1008 to 1014 the owner's identity, 1 OK, 2 Cancel; returns 1 or 0.
int showIdentityDialog(HWND parent);
// Label 12 of the advanced settings screen without trailing blanks and
// colons: the title of every certificate dialog and message.
std::string certificateTitle();
// "Use another one": an existing keystore, its alias and password tested by
// apkweld until they open it or the user cancels. True when one is chosen
// (keystorePath set); false leaves keystorePath empty.
bool useAnotherKeystore(HWND parent);
// "Create a new one": a new keystore made by apkweld. True when it was made
// and chosen; false leaves keystorePath empty.
bool createNewKeystore(HWND parent);

//--- settings dialogs
// Console look and feel: returns when closed; OK stores into the console block.
void showConsoleDialog(HWND parent);
// Splash screen and loading popup.
void showSplashDialog(HWND parent);
// Permissions: 1 after OK, 2 after Cancel.
int showPermissionsDialog(HWND parent);
// Files copied to the device storage at first start: 1 after OK, 2 after Cancel.
int showCopyDialog(HWND parent);

} // namespace tansy
