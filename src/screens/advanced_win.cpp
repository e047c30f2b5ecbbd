// Screen 7, the advanced settings: the app's technical identity, the console
// texts, the signing certificate, the switches, and the four dialogs.
#include "app/main_window_win.h"
#include "language/language.h"
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"
#include "dialogs/selection_lists_win.h"
#include "common/text.h"
#include "project/app_details.h"
#include "project/names.h"
#include "project/project.h"
#include "project/settings_choices.h"
#include "screens/screens_win.h"
#include "ui/message_box_win.h"
#include "platform/wide_text_win.h"

#include <windowsx.h>

#include <algorithm>

namespace tansy {
namespace {

// Control ids that item(), controlText and onAdvancedCommand use to find the screen's controls.
constexpr int kFolderId = 1003;
constexpr int kPackageId = 1005;
constexpr int kVersionCodeId = 1007;
constexpr int kTitleId = 1009;
constexpr int kPromptId = 1011;
constexpr int kCertificateId = 1013;
constexpr int kAccelerationId = 1014;
constexpr int kDataDirId = 1016;
constexpr int kDatabaseDirId = 1017;
constexpr int kAutoStartId = 1018;
constexpr int kSplashId = 1019;
constexpr int kPermissionsId = 1020;
constexpr int kConsoleId = 1021;
constexpr int kCopyId = 1022;
constexpr int kPreviousId = 1023;
constexpr int kNextId = 1024;
constexpr int kEncryptId = 1025;

// The last text the version-code field's filter accepted.
std::string gAcceptedVersionCode;

HWND item(int id) {
    // The screen's controls are children of the main window, so they are looked up there.
    return GetDlgItem(mainWindow(), id);
}

bool isChecked(int id) {
    return Button_GetCheck(item(id)) == BST_CHECKED;
}

// Shows a placeholder such as "app.path" in an edit whose project value is empty.
std::string orPlaceholder(const std::string& value, const char* placeholder) {
    return value.empty() ? std::string(placeholder) : value;
}

// Every edit sits at x 186 with width 192. limit caps the number of characters that can be typed
// in.
HWND addEdit(const std::string& text, int y, DWORD extraStyle, int limit) {
    HWND edit = addClassControl(L"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | extraStyle, 0,
                                186, y, 192, 20, mainFonts().regular);
    SetWindowTextW(edit, toWide(text).c_str());
    Edit_LimitText(edit, limit);
    return edit;
}

// Any nonzero state ticks the box.
HWND addCheck(const std::string& text, int x, int y, int width, int32_t state) {
    HWND box = addClassControl(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, x, y, width, 13,
                               mainFonts().regular);
    SetWindowTextW(box, toWide(text).c_str());
    Button_SetCheck(box, state ? BST_CHECKED : BST_UNCHECKED);
    return box;
}

std::string storageText(const std::string& folder, const char* suffix) {
    // For example, folder "MyGame" with suffix "/data" gives label 16, then "sdcard/MyGame/data"
    // in double quotes, then label 29.
    return storageCheckText(labelText(16), folder, suffix, labelText(29));
}

void fillCertificateList(int selected) {
    HWND list = item(kCertificateId);
    // The list is emptied first, so relabelling does not stack a second set of the three captions.
    ComboBox_ResetContent(list);
    for (int label : {25, 26, 27})
        SendMessageW(list, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(toWide(labelText(label)).c_str()));
    ComboBox_SetCurSel(list, selected);
}

void onFolderChanged() {
    const std::string folder = controlText(kFolderId);
    // The texts of the two storage checkboxes follow the folder name as it is typed.
    setControlText(kDataDirId, storageText(folder, "/data"));
    setControlText(kDatabaseDirId, storageText(folder, "/databases"));
}

void onCertificateChosen() {
    HWND owner = mainWindow();
    // Index 0 clears the keystore path. Index 1 falls back to 0 when useAnotherKeystore returns
    // false. Index 2 ends on 1 if a new keystore was created, on 0 otherwise.
    switch (ComboBox_GetCurSel(item(kCertificateId))) {
    case 0:
        gProject.app.setText(ProjectApp::keystorePath, "");
        break;
    case 1:
        if (!useAnotherKeystore(owner)) ComboBox_SetCurSel(item(kCertificateId), 0);
        break;
    case 2:
        ComboBox_SetCurSel(item(kCertificateId), createNewKeystore(owner) ? 1 : 0);
        break;
    default:
        break;
    }
}

void onVersionCodeChanged() {
    // The new text is checked against the last accepted one. On rejection the field beeps, shows
    // r.text, and puts the caret at its end.
    const VersionFilterResult r =
        filterVersionCodeText(gAcceptedVersionCode, controlText(kVersionCodeId));
    if (r.rejected) {
        MessageBeep(MB_OK);
        setControlText(kVersionCodeId, r.text);
        Edit_SetSel(item(kVersionCodeId), r.text.size(), r.text.size());
    }
    // Recorded after any restore, so the next check compares against the text now shown.
    gAcceptedVersionCode = controlText(kVersionCodeId);
}

void onAcceleration() {
    // The warning appears only when the box has just been ticked, not when it is cleared.
    if (!isChecked(kAccelerationId)) return;
    showMessageBox(mainWindow(), labelText(70), labelText(14), MB_ICONWARNING);
}

void onNext() {
    // Nothing is saved while a field is invalid. The offending field gets the focus with all its
    // text selected. Any field other than the folder or package maps to the version code.
    const IdentityProblem problem = identityProblem(controlText(kFolderId), controlText(kPackageId),
                                                    controlText(kVersionCodeId));
    if (problem.field != IdentityField::kNone) {
        tellIdentityProblem(problem);
        const int field = problem.field == IdentityField::kAppFolder     ? kFolderId
                          : problem.field == IdentityField::kPackageName ? kPackageId
                                                                         : kVersionCodeId;
        SetFocus(item(field));
        Edit_SetSel(item(field), 0, -1);
        return;
    }
    ProjectApp& app = gProject.app;
    // Checkbox states are stored as 1 or 0; the texts of the edits are stored as typed.
    app.setValue(ProjectApp::hardwareAcceleration, isChecked(kAccelerationId) ? 1 : 0);
    app.setValue(ProjectApp::createDataDir, isChecked(kDataDirId) ? 1 : 0);
    app.setValue(ProjectApp::createDatabaseDir, isChecked(kDatabaseDirId) ? 1 : 0);
    app.setValue(ProjectApp::autoStart, isChecked(kAutoStartId) ? 1 : 0);
    app.setValue(ProjectApp::encryptSources, isChecked(kEncryptId) ? 1 : 0);
    app.setText(ProjectApp::appFolder, controlText(kFolderId));
    app.setText(ProjectApp::packageName, controlText(kPackageId));
    app.setText(ProjectApp::versionCode, controlText(kVersionCodeId));
    gProject.console.setText(ProjectConsole::consoleTitle, controlText(kTitleId));
    gProject.console.setText(ProjectConsole::inputPrompt, controlText(kPromptId));
    // Reached only once the identity fields pass, after every value above is written to gProject.
    showBuildResult();
}

} // namespace

void showAdvancedScreen() {
    beginScreen(kScreenAdvanced);
    const MainFonts& f = mainFonts();
    const ProjectApp& app = gProject.app;
    const ProjectConsole& console = gProject.console;
    addLabel(advancedTitle(app.text(ProjectApp::appName), app.text(ProjectApp::versionName),
                           labelText(1)),
             8, 14, 580, 26, f.title, RGB(80, 80, 120));
    // The folder is kept so the storage checkbox texts are built from the same text the edit
    // shows.
    const std::string folder = orPlaceholder(app.text(ProjectApp::appFolder), "app.path");
    addLabel(labelText(2), 8, 64, 175, 13, f.regular);
    addEdit(folder, 60, 0, 259);
    addLabel(labelText(4), 8, 92, 175, 13, f.regular);
    addEdit(orPlaceholder(app.text(ProjectApp::packageName), "app.package"), 88, 0, 259);
    addLabel(labelText(6), 8, 120, 175, 13, f.regular);
    // Digits only, typed or pasted, and no more than the builder takes; the
    // placeholder is set, not typed, so it shows.
    gAcceptedVersionCode = orPlaceholder(app.text(ProjectApp::versionCode), "app.vcode");
    // ES_NUMBER blocks typed non-digits. Pasted text goes through onVersionCodeChanged, which
    // starts from gAcceptedVersionCode as seeded above.
    addEdit(gAcceptedVersionCode, 116, ES_NUMBER, static_cast<int>(kMaxVersionCodeDigits));
    addLabel(labelText(8), 8, 148, 175, 13, f.regular);
    addEdit(orPlaceholder(console.text(ProjectConsole::consoleTitle), "console.title"), 144, 0,
            259);
    addLabel(labelText(10), 8, 176, 175, 13, f.regular);
    addEdit(orPlaceholder(console.text(ProjectConsole::inputPrompt), "console.input"), 172, 0, 259);
    addLabel(labelText(12), 8, 204, 175, 13, f.regular);
    addClassControl(L"COMBOBOX", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 0, 186, 200, 192, 80,
                    f.regular);
    // The list starts on 1 when a keystore path is set and on 0 otherwise; it never starts on 2.
    fillCertificateList(app.text(ProjectApp::keystorePath).empty() ? 0 : 1);
    addCheck(labelText(14), 10, 234, 368, app.value(ProjectApp::hardwareAcceleration));
    addLabel("", -10, -10, 0, 0, f.regular);
    addCheck(storageText(folder, "/data"), 10, 266, 520, app.value(ProjectApp::createDataDir));
    addCheck(storageText(folder, "/databases"), 10, 298, 520,
             app.value(ProjectApp::createDatabaseDir));
    addCheck(labelText(18), 10, 330, 520, app.value(ProjectApp::autoStart));
    addButton(labelText(19), 396, 58, 236, 32, f.regular);
    addButton(labelText(20), 396, 101, 236, 32, f.regular);
    addButton(labelText(21), 396, 144, 236, 32, f.regular);
    HWND copy = addButton(labelText(22), 396, 187, 236, 32, f.regular);
    const SelectionListsView lists = currentSelectionLists();
    // The copy button is disabled when no selected item is a file.
    EnableWindow(copy, hasSelectedFile(lists.items, lists.checked));
    addButton(labelText(23), 8, 360, 100, 32, f.regular);
    addButton(labelText(24), 532, 360, 100, 32, f.regular);
    addCheck(labelText(13), 396, 234, 236, app.value(ProjectApp::encryptSources));
}

void onAdvancedCommand(int id, int code) {
    HWND owner = mainWindow();
    // All the buttons and checkboxes react only to BN_CLICKED; the edits and the combo box have
    // their own notification codes.
    const bool click = code == BN_CLICKED;
    switch (id) {
    case kFolderId:
        if (code == EN_CHANGE) onFolderChanged();
        break;
    case kVersionCodeId:
        if (code == EN_CHANGE) onVersionCodeChanged();
        break;
    case kCertificateId:
        // CBN_SELENDOK fires when a choice is confirmed, not while the user moves through the open
        // list.
        if (code == CBN_SELENDOK) onCertificateChosen();
        break;
    case kAccelerationId:
        if (click) onAcceleration();
        break;
    case kSplashId:
        if (click) showSplashDialog(owner);
        break;
    case kPermissionsId:
        if (click) showPermissionsDialog(owner);
        break;
    case kConsoleId:
        if (click) showConsoleDialog(owner);
        break;
    case kCopyId:
        if (click) showCopyDialog(owner);
        break;
    case kPreviousId:
        if (click) showDetailsScreen();
        break;
    case kNextId:
        if (click) onNext();
        break;
    default:
        break;
    }
}

void tellIdentityProblem(const IdentityProblem& problem) {
    // In label order, 77 to 84.
    static const char* const kBuiltIn[] = {
        "The app folder is empty. Enter a simple folder name, such as MyGame.",
        "The app folder \"XXX\" cannot be used: it must be one plain folder name, without \\ / "
        ": * ? \" | or angle brackets, not . or .., without a dot or blank at its end, and not a "
        "device name such as CON. Enter a simple name, such as MyGame.",
        "The package name is empty. Enter a name of at least two parts separated by dots, such "
        "as com.nuv.MyGame.",
        "The package name \"XXX\" needs at least two parts separated by dots, such as "
        "com.nuv.MyGame.",
        "The package name \"XXX\" has an empty part: remove the extra dot, or the dot at its "
        "start or end.",
        "Each part of the package name \"XXX\" must start with a letter A to Z: put a letter "
        "before a part that starts with a digit or _, as in com.nuv.app2048.",
        "The package name \"XXX\" may only hold the letters A to Z and a to z, digits, _ and "
        "dots: remove or replace the other characters.",
        "The version code \"XXX\" must be a whole number of 1 to 9 digits, such as 10.",
    };
    // A label outside the range shows nothing. This also keeps the index into kBuiltIn in bounds.
    if (problem.label < kLabelAppFolderEmpty || problem.label > kLabelVersionCode) return;
    // advancedLabel receives the built-in text of the same label, taken by its offset from
    // kLabelAppFolderEmpty. Every "XXX" in the result is then replaced by the rejected value.
    const std::string text =
        advancedLabel(problem.label, kBuiltIn[problem.label - kLabelAppFolderEmpty]);
    showMessageBox(mainWindow(), replaceAll(text, "XXX", problem.value), "Tansy APK",
                   MB_OK | MB_ICONWARNING);
}

void relabelAdvancedCertificates() {
    // The current selection is kept across relabelling. A CB_ERR of -1 (nothing selected) becomes
    // 0.
    fillCertificateList(std::max(0, ComboBox_GetCurSel(item(kCertificateId))));
}

} // namespace tansy
