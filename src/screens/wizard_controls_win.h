// What the connection, selection and copy screens share: the connection
// kind list and the read-me link at the top, the scene of picture 1001 (the
// computer, the phone, the cable), and the animations their workers' reports
// start and stop.
#pragma once

#include <windows.h>

namespace tansy {

constexpr int kScenePictureId = 1001;

// The drop-down list at (18, 1): " " + labels 10, 11 and 12 of the
// connection screen, the project's connection kind selected.
HWND addConnectionChoice();
// Fills the list again in the current language, keeping the kind selected.
void fillConnectionChoice(int id);
// The kind chosen in the list (1 to 3); 0 when none.
int chosenConnectionKind(int id);
// The kind chosen in list id becomes the project's; its files, when already
// listed (over that very link, for a device), go straight to the selection
// screen, otherwise the connection screen looks for them.
void switchToChosenKind(int id);

// "read me" (label 13 of the connection screen), blue link at (460, 5).
HWND addReadMeLink();
// The read-me window for the current connection kind.
void openConnectionReadMe();

//--- the scene in picture 1001
void drawComputer();
void drawPhone();
// The phone with a question mark: no device, or no interpreter on it.
void drawUnknownPhone();
// The whole cable from x = 145 to 475 and the plug at (475, 101).
void drawPluggedCable();

//--- animations of the workers' reports (the main window's animation timer)
void startBusyAnimation();
void startSearchAnimation(int connectionKind);
// True while the USB cable is still on its way to the phone.
bool cableStillMoving();
void startTransferAnimation(int connectionKind);
// The transfer ends: over USB its digits drain first; over WiFi it stops at
// once and the computer and the phone are drawn again.
void endTransferAnimation(int connectionKind);
// As endTransferAnimation, then the selection screen once it has ended.
void endTransferThenShowSelection(int connectionKind);
void stopAnimation();
// After no device or no interpreter was found: over WiFi the symbol's area
// is cleared, over USB the plug is drawn at rest where it stands, so that
// nothing looks as if the search went on.
void cleanUpFailedSearch(int connectionKind);

} // namespace tansy
