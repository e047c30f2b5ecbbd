// The selected resource files that the app copies to the device storage when
// it first starts.
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"
#include "dialogs/selection_lists_win.h"

#include "ui/main_fonts_win.h"
#include "project/project.h"
#include "ui/message_box_win.h"
#include "platform/wide_text_win.h"

#include <windowsx.h>

namespace tansy {
namespace {

// Control ids used with GetDlgItem and WM_COMMAND. OK and Cancel have their own ids, so onCommand
// also accepts IDOK and IDCANCEL next to them.
constexpr int kListId = 1008;
constexpr int kOkId = 1012;
constexpr int kCancelId = 1013;
constexpr int kSelectId = 1014;

// Lives on showCopyDialog's stack for the whole modal run. The entries keep the same order as the
// list box rows, and onOk relies on this to map row i back to entry i.
struct CopyState {
    std::vector<CopyEntry> entries;
};

CopyState* stateOf(HWND dialog) {
    return reinterpret_cast<CopyState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Stores the state in DWLP_USER first so later messages find it through stateOf. It then builds
// the controls and adds one row per entry, selecting the rows whose entry is already selected.
INT_PTR onInit(HWND dialog, CopyState* state) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    setDialogIcon(dialog);
    HFONT regular = mainFonts().regular;
    HWND list = addDialogControl(dialog, L"LISTBOX", "",
                                 LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 8, 8, 420,
                                 200, kListId, regular);
    // The client edge is added after creation; SWP_FRAMECHANGED makes the window recompute and
    // redraw its frame so the sunken border shows.
    SetWindowLongPtrW(list, GWL_EXSTYLE, GetWindowLongPtrW(list, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetWindowPos(list, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    addDialogControl(dialog, L"BUTTON", advancedLabel(47, "Cancel"), WS_TABSTOP, 10, 216, 80, 30,
                     kCancelId, regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(50, "Select all/none"), WS_TABSTOP, 102, 216,
                     236, 30, kSelectId, regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(48, "OK"), WS_TABSTOP, 348, 216, 80, 30,
                     kOkId, regular);
    state->entries = copyEntries(currentSelectionLists());
    for (size_t i = 0; i < state->entries.size(); ++i) {
        // Without LBS_SORT, LB_ADDSTRING appends, so at equals i. The temporary wide copy of the
        // path only has to live through this call.
        const int at = static_cast<int>(
            SendMessageW(list, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(toWide(state->entries[i].path).c_str())));
        if (state->entries[i].selected) ListBox_SetSel(list, TRUE, at);
    }
    centreOnParent(dialog);
    addDialogKeys(dialog);
    return TRUE;
}

// copySelectAll chooses from the row count and the selected count, and index -1 applies that
// choice to every row at once.
void onSelectAllOrNone(HWND dialog) {
    HWND list = GetDlgItem(dialog, kListId);
    const int n = ListBox_GetCount(list);
    const int s = ListBox_GetSelCount(list);
    const bool all = copySelectAll(static_cast<size_t>(n), static_cast<size_t>(s));
    ListBox_SetSel(list, all ? TRUE : FALSE, -1);
}

// Copies the list's selection back into the entries by row index. It then rebuilds the project's
// file list from the current selection lists and these choices, and ends the dialog with 1.
void onOk(HWND dialog, CopyState* state) {
    HWND list = GetDlgItem(dialog, kListId);
    for (size_t i = 0; i < state->entries.size(); ++i)
        state->entries[i].selected = ListBox_GetSel(list, static_cast<int>(i)) > 0;
    gProject.projectFiles = applyCopyChoice(currentSelectionLists(), state->entries);
    EndDialog(dialog, 1);
}

// List notifications are skipped so that a selection change is never taken for a button click. Any
// other click returns TRUE, even when its id matches no button.
INT_PTR onCommand(HWND dialog, int id, int code) {
    CopyState* state = stateOf(dialog);
    const bool click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    if (!state || id == kListId || !click) return FALSE;
    if (id == kSelectId) onSelectAllOrNone(dialog);
    if (id == kOkId || id == IDOK) onOk(dialog, state);
    if (id == kCancelId || id == IDCANCEL) EndDialog(dialog, 2);
    return TRUE;
}

INT_PTR CALLBACK copyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInit(dialog, reinterpret_cast<CopyState*>(lParam));
    // The dialog and its buttons paint on the white stock brush, which must not be deleted.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
        return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    // Closing from the title bar returns 2, the same as Cancel, and leaves the project unchanged.
    case WM_CLOSE:
        EndDialog(dialog, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// The result is 1 after OK, 2 after Cancel or close, and 0 when the dialog could not be created.
int showCopyDialog(HWND parent) {
    CopyState state;
    return static_cast<int>(runModalDialog(parent, advancedLabel(22, "Copy files to SD at startup"),
                                           436, 260, copyProc, reinterpret_cast<LPARAM>(&state)));
}

} // namespace tansy
