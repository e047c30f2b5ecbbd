// The Android permissions the app declares: autodetected from the main
// program, or ticked by hand.
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"

#include "analysis/permissions.h"
#include "ui/main_fonts_win.h"
#include "config/settings.h"
#include "project/project.h"
#include "project/settings_choices.h"
#include "ui/message_box_win.h"

#include <windowsx.h>

#include <array>

namespace tansy {
namespace {

constexpr int kAutodetectId = 1008;
constexpr int kSelectId = 1014;
constexpr int kOkId = 1012;
constexpr int kCancelId = 1013;
constexpr int kFirstBoxId = 1100;

// Lives on showPermissionsDialog's stack. workingAnalysed holds the choice until OK copies it into
// sourceAnalysed, and topFont is deleted on WM_DESTROY.
struct PermissionsState {
    int workingAnalysed = 0; // 0: autodetect
    HFONT topFont = nullptr;
};

PermissionsState* stateOf(HWND dialog) {
    return reinterpret_cast<PermissionsState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Seven points in pixels, for example -MulDiv(7, 96, 72) = -9 at 96 DPI; this bold italic Tahoma
// is used for the two top buttons only.
HFONT tahomaBoldItalic() {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(7, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

// Check box ids run upward from 1100 in row order.
HWND box(HWND dialog, int row) {
    return GetDlgItem(dialog, kFirstBoxId + row);
}

// Reads from the project it is given, so onAutodetect can show a detected copy without touching
// gProject.
void showFlags(HWND dialog, const Project& project) {
    for (int row = 0; row < kPermissionCount; ++row) {
        const bool on = project.app.value(ProjectApp::permission(row)) != 0;
        Button_SetCheck(box(dialog, row), on ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Row 0 is always declared, so its box never takes input.
void enableChoices(HWND dialog, bool enable) {
    for (int row = 1; row < kPermissionCount; ++row)
        EnableWindow(box(dialog, row), enable);
    EnableWindow(GetDlgItem(dialog, kSelectId), enable);
}

// The Autodetect box is ticked when sourceAnalysed is false, and the permission boxes take input
// only while it is unticked.
INT_PTR onInit(HWND dialog, PermissionsState* state) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    setDialogIcon(dialog);
    state->topFont = tahomaBoldItalic();
    state->workingAnalysed = gProject.sourceAnalysed ? 1 : 0;
    HFONT regular = mainFonts().regular;
    addDialogControl(dialog, L"BUTTON", advancedLabel(49, "Autodetect"),
                     BS_AUTOCHECKBOX | WS_TABSTOP, 25, 5, 130, 16, kAutodetectId, state->topFont);
    addDialogControl(dialog, L"BUTTON", advancedLabel(50, "Select all / none ..."), WS_TABSTOP, 170,
                     5, 200, 16, kSelectId, state->topFont);
    // Rows 0 to 10 form the left column at x 5 and later rows the right column at x 225, each 17
    // pixels apart from y 26. For example, row 10 lands at 196 and row 11 back at 26.
    for (int row = 0; row < kPermissionCount; ++row) {
        const bool left = row <= 10;
        const int x = left ? 5 : 225;
        const int y = 26 + 17 * (left ? row : row - 11);
        addDialogControl(dialog, L"BUTTON", permissionCaption(row), BS_AUTOCHECKBOX | WS_TABSTOP, x,
                         y, 218, 13, kFirstBoxId + row, regular);
    }
    addDialogControl(dialog, L"BUTTON", advancedLabel(47, "Cancel"), WS_TABSTOP, 270, 210, 80, 30,
                     kCancelId, regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(48, "OK"), WS_TABSTOP, 365, 210, 80, 30,
                     kOkId, regular);
    showFlags(dialog, gProject);
    // Row 0 is disabled once here, since enableChoices never touches it.
    EnableWindow(box(dialog, 0), FALSE);
    Button_SetCheck(GetDlgItem(dialog, kAutodetectId),
                    state->workingAnalysed == 0 ? BST_CHECKED : BST_UNCHECKED);
    enableChoices(dialog, state->workingAnalysed != 0);
    centreOnParent(dialog);
    addDialogKeys(dialog);
    return TRUE;
}

// Keeps only the text after the last '/' and appends it to homeDirectory and nuv-basic\source\;
// when there is no '/', the whole text is used.
std::string mainProgramPath() {
    std::string program = gProject.app.text(ProjectApp::mainProgram);
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) program.erase(0, slash + 1);
    return settings().homeDirectory + "nuv-basic\\source\\" + program;
}

// Unticking only enables the boxes and leaves their ticks as they are, so detected flags can then
// be edited by hand.
void onAutodetect(HWND dialog, PermissionsState* state) {
    const bool ticked = Button_GetCheck(GetDlgItem(dialog, kAutodetectId)) == BST_CHECKED;
    state->workingAnalysed = ticked ? 0 : 1;
    if (!ticked) {
        enableChoices(dialog, true);
        return;
    }
    // The detection shows its result only: the project changes on OK.
    Project detected = gProject;
    detectPermissions(detected, mainProgramPath());
    showFlags(dialog, detected);
    enableChoices(dialog, false);
}

// Collects the ticks into a fixed array of 21, lets selectAllOrNonePermissions rewrite it in
// place, and writes the result back to every box, row 0 included.
void onSelectAllOrNone(HWND dialog) {
    std::array<bool, 21> ticked{};
    for (int row = 0; row < kPermissionCount; ++row)
        ticked[static_cast<size_t>(row)] = Button_GetCheck(box(dialog, row)) == BST_CHECKED;
    selectAllOrNonePermissions(ticked);
    for (int row = 0; row < kPermissionCount; ++row)
        Button_SetCheck(box(dialog, row),
                        ticked[static_cast<size_t>(row)] ? BST_CHECKED : BST_UNCHECKED);
}

// Stores every box, including the disabled row 0, as 1 or 0, so detected and hand-picked flags
// reach the project the same way.
void onOk(HWND dialog, const PermissionsState* state) {
    for (int row = 0; row < kPermissionCount; ++row) {
        gProject.app.setValue(ProjectApp::permission(row),
                              Button_GetCheck(box(dialog, row)) == BST_CHECKED ? 1 : 0);
    }
    gProject.sourceAnalysed = state->workingAnalysed != 0;
    EndDialog(dialog, 1);
}

// Only clicks count, and any click returns TRUE whether or not its id is known. Cancel and close
// both end the dialog with 2.
INT_PTR onCommand(HWND dialog, int id, int code) {
    PermissionsState* state = stateOf(dialog);
    const bool click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    if (!state || !click) return FALSE;
    switch (id) {
    case kAutodetectId:
        onAutodetect(dialog, state);
        break;
    case kSelectId:
        onSelectAllOrNone(dialog);
        break;
    case kOkId:
    case IDOK:
        onOk(dialog, state);
        break;
    case kCancelId:
    case IDCANCEL:
        EndDialog(dialog, 2);
        break;
    default:
        break;
    }
    return TRUE;
}

INT_PTR CALLBACK permissionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInit(dialog, reinterpret_cast<PermissionsState*>(lParam));
    // Static and button text cells get a white background to match the white stock brush returned
    // for the dialog and its controls.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
        return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
        EndDialog(dialog, 2);
        return TRUE;
    case WM_DESTROY:
        // Deletes the font while the state still exists and nulls it so it is not deleted twice.
        if (PermissionsState* state = stateOf(dialog)) {
            if (state->topFont) DeleteObject(state->topFont);
            state->topFont = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// Returns 1 after OK, 2 after Cancel or close, and 0 when the dialog cannot be made.
int showPermissionsDialog(HWND parent) {
    PermissionsState state;
    return static_cast<int>(runModalDialog(parent, advancedLabel(20, "Permissions"), 450, 245,
                                           permissionsProc, reinterpret_cast<LPARAM>(&state)));
}

} // namespace tansy
