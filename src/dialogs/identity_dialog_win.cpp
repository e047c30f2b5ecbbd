// The owner's identity written into a new keystore's certificate.
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"

#include "project/certificates.h"
#include "ui/message_box_win.h"

namespace tansy {
namespace {

// One row of the dialog: the label number and fallback text, the edit control's id and the edit's
// width. The edit ids skip 1011.
struct Field {
    int label;
    const char* builtIn;
    int id;
    int width;
};
// In the order of KeystoreIdentity::texts.
constexpr Field kFields[6] = {
    {62, "Your full name:", 1008, 200},         {63, "Your organization name:", 1009, 200},
    {64, "Your organization unit:", 1010, 200}, {65, "Your city / locality:", 1012, 200},
    {66, "Your state / province:", 1013, 200},  {67, "Your 2-letter country code:", 1014, 40},
};

// Rows sit 28 pixels apart from y 10, so the sixth row is at 150. Labels are 3 pixels lower than
// their edits to line up the text, and their ids run from 1001 to 1006. The edits start filled
// with the stored identity.
INT_PTR onInit(HWND dialog) {
    setDialogIcon(dialog);
    const KeystoreIdentity& identity = keystoreIdentity();
    for (size_t i = 0; i < 6; ++i) {
        const Field& f = kFields[i];
        const int y = 10 + static_cast<int>(i) * 28;
        addDialogControl(dialog, L"STATIC", advancedLabel(f.label, f.builtIn), 0, 10, y + 3, 160,
                         16, 1001 + static_cast<int>(i));
        addDialogControl(dialog, L"EDIT", identity.texts[i],
                         WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 170, y, f.width, 20, f.id);
    }
    addDialogControl(dialog, L"BUTTON", advancedLabel(47, "Cancel"), WS_TABSTOP, 200, 182, 80, 26,
                     IDCANCEL);
    addDialogControl(dialog, L"BUTTON", advancedLabel(48, "OK"), WS_TABSTOP | BS_DEFPUSHBUTTON, 290,
                     182, 80, 26, IDOK);
    centreOnParent(dialog);
    SetFocus(GetDlgItem(dialog, kFields[0].id));
    return FALSE;
}

// Reads the six edits in kFields order, which matches KeystoreIdentity::texts, and hands them to
// applyIdentityFields. Cancel and close end with 0 and store nothing.
void onOk(HWND dialog) {
    std::array<std::string, 6> fields;
    for (size_t i = 0; i < 6; ++i)
        fields[i] = dialogItemText(dialog, kFields[i].id);
    applyIdentityFields(keystoreIdentity(), fields);
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK identityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return onInit(dialog);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) onOk(dialog);
        if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// No state is passed, so param is 0. Returns 1 after OK and 0 otherwise.
int showIdentityDialog(HWND parent) {
    return static_cast<int>(runModalDialog(parent, certificateTitle(), 380, 218, identityProc, 0));
}

} // namespace tansy
