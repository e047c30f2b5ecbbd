// The key alias and password of a keystore, asked before it is tested or
// created.
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"

#include "project/certificates.h"
#include "project/project.h"
#include "ui/message_box_win.h"

namespace tansy {
namespace {

// kPromptId marks the static whose colour onColour changes; onOk reads the alias, password and
// confirmation ids back.
constexpr int kPromptId = 1004;
constexpr int kAliasId = 1008;
constexpr int kPasswordId = 1009;
constexpr int kConfirmId = 1010;
constexpr COLORREF kRetryRed = RGB(255, 0, 0);
constexpr COLORREF kPromptBlue = RGB(0, 0, 128);

// Owned by showCredentialsDialog for the modal run. retry picks the prompt's text and colour;
// promptFont is created in onInit and deleted on WM_DESTROY.
struct Credentials {
    bool retry = false;
    HFONT promptFont = nullptr;
};

// Converts points to a pixel height for the screen's vertical DPI: at 96 DPI, 8 points gives
// -MulDiv(8, 96, 72) = -11, and the negative value asks for that character height rather than cell
// height. The caller owns and deletes the font.
HFONT arialPoints(int points) {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Arial");
}

Credentials* stateOf(HWND dialog) {
    return reinterpret_cast<Credentials*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Both password fields start with the stored password, so an untouched pair still matches on OK.
INT_PTR onInit(HWND dialog, Credentials* state) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    setDialogIcon(dialog);
    state->promptFont = arialPoints(8);
    const ProjectApp& app = gProject.app;
    addDialogControl(dialog, L"STATIC",
                     state->retry ? advancedLabel(51, "The Alias and/or Password provided are "
                                                      "incorrect for this certificate, try again:")
                                  : advancedLabel(52, "Please enter the Alias and Password for "
                                                      "this certificate:"),
                     0, 10, 8, 300, 30, kPromptId, state->promptFont);
    addDialogControl(dialog, L"STATIC", advancedLabel(53, "Alias:"), 0, 10, 46, 88, 16, 1001);
    addDialogControl(dialog, L"EDIT", app.text(ProjectApp::keyAlias),
                     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 100, 43, 210, 20, kAliasId);
    addDialogControl(dialog, L"STATIC", advancedLabel(54, "Password:"), 0, 10, 72, 88, 16, 1002);
    addDialogControl(dialog, L"EDIT", app.text(ProjectApp::keystorePassword),
                     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 100, 69, 210, 20,
                     kPasswordId);
    addDialogControl(dialog, L"STATIC", advancedLabel(55, "Confirm:"), 0, 10, 98, 88, 16, 1003);
    addDialogControl(dialog, L"EDIT", app.text(ProjectApp::keystorePassword),
                     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 100, 95, 210, 20,
                     kConfirmId);
    addDialogControl(dialog, L"BUTTON", advancedLabel(47, "Cancel"), WS_TABSTOP, 140, 126, 80, 26,
                     IDCANCEL);
    addDialogControl(dialog, L"BUTTON", advancedLabel(48, "OK"), WS_TABSTOP | BS_DEFPUSHBUTTON, 230,
                     126, 80, 26, IDOK);
    centreOnParent(dialog);
    SetFocus(GetDlgItem(dialog, kAliasId));
    return FALSE; // the focus is set
}

// Shows the message over the dialog, which stays open so the user can correct the fields. Focus
// goes back to the password field only when focusPassword is set.
void refuse(HWND dialog, const std::string& text, unsigned style, bool focusPassword) {
    showMessageBox(dialog, text, certificateTitle(), style);
    if (focusPassword) SetFocus(GetDlgItem(dialog, kPasswordId));
}

// Every verdict other than kAccepted shows its message and returns with nothing stored. On
// kAccepted, the confirmation text becomes the keystore password and the alias is stored, and only
// then does the dialog end with 1.
void onOk(HWND dialog) {
    const std::string alias = dialogItemText(dialog, kAliasId);
    const std::string password = dialogItemText(dialog, kPasswordId);
    const std::string confirmation = dialogItemText(dialog, kConfirmId);
    switch (checkCredentials(alias, password, confirmation)) {
    case CredentialsVerdict::kEmpty:
        return refuse(dialog, advancedLabel(56, "You need to specify non-empty Alias and Password"),
                      MB_ICONWARNING, true);
    case CredentialsVerdict::kPasswordsDiffer:
        return refuse(dialog, advancedLabel(57, "Passwords don't match"), MB_ICONERROR, false);
    case CredentialsVerdict::kBadCharacters:
        return refuse(dialog,
                      advancedLabel(58, "Certificate passwords can only contain characters A to "
                                        "Z, a to z, 0 to 9 and _ $ #"),
                      MB_ICONWARNING, true);
    case CredentialsVerdict::kTooLong:
        return refuse(dialog,
                      passwordTooLongText(advancedLabel(
                          76, "Certificate passwords can be at most XXX characters long")),
                      MB_ICONWARNING, true);
    case CredentialsVerdict::kAccepted:
        break;
    }
    gProject.app.setText(ProjectApp::keystorePassword, confirmation);
    gProject.app.setText(ProjectApp::keyAlias, alias);
    EndDialog(dialog, 1);
}

// Handles WM_CTLCOLORSTATIC for every static in the dialog: text draws transparently over the
// button-face system brush, which must not be deleted. Only the prompt gets a colour, red when
// retry is set and dark blue otherwise; the state is tested before use.
INT_PTR onColour(HWND dialog, HDC dc, HWND control) {
    SetBkMode(dc, TRANSPARENT);
    if (GetDlgCtrlID(control) == kPromptId) {
        const Credentials* state = stateOf(dialog);
        SetTextColor(dc, state && state->retry ? kRetryRed : kPromptBlue);
    }
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

INT_PTR CALLBACK credentialsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInit(dialog, reinterpret_cast<Credentials*>(lParam));
    case WM_CTLCOLORSTATIC:
        return onColour(dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
        // Every command returns TRUE, but only IDOK and IDCANCEL act; Cancel ends the dialog with
        // 0.
        if (LOWORD(wParam) == IDOK) onOk(dialog);
        if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        // Deletes the prompt font while the state still exists, then nulls the pointer so it
        // cannot be deleted twice.
        if (Credentials* state = stateOf(dialog)) {
            if (state->promptFont) DeleteObject(state->promptFont);
            state->promptFont = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// Returns 1 after OK, and 0 after Cancel, close or a failure to create the dialog.
int showCredentialsDialog(HWND parent, bool retry) {
    Credentials state;
    state.retry = retry;
    return static_cast<int>(runModalDialog(parent, certificateTitle(), 320, 160, credentialsProc,
                                           reinterpret_cast<LPARAM>(&state)));
}

} // namespace tansy
