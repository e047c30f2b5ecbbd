// Screen 6, the app details: name, version and icon, and whether the
// advanced settings follow.
#include "app/main_window_win.h"
#include "config/settings.h"
#include "language/language.h"
#include "platform/codepage.h"
#include "platform/file_dialogs_win.h"
#include "project/app_details.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "ui/picture_win.h"

#include <shellapi.h>
#include <windowsx.h>

namespace tansy {
namespace {

// Ids that onDetailsCommand dispatches on and that the field readers look up with GetDlgItem.
constexpr int kNameId = 1003;
constexpr int kVersionId = 1005;
constexpr int kChangeIconId = 1007;
constexpr int kDefaultIconId = 1008;
constexpr int kAdvancedId = 1009;
constexpr int kPreviousId = 1010;
constexpr int kNextId = 1011;

// The last text the version field's filter accepted.
std::string gAcceptedVersion;

void hideMessage() {
    ShowWindow(GetDlgItem(mainWindow(), kIconMessageId), SW_HIDE);
}

void drawDefaultIcon() {
    HWND picture = GetDlgItem(mainWindow(), kIconPictureId);
    clearPicture(picture, RGB(255, 255, 255));
    drawBitmapResource(picture, "ICO72", 0, 0, 72, 72);
    redrawPicture(picture);
}

// Whatever iconPath holds after onIconDropped returns is written back to the project, so a drop or
// choice that is not taken leaves the stored path as it was.
void loadIcon(const std::string& path) {
    std::string iconPath = gProject.app.text(ProjectApp::iconPath);
    onIconDropped(mainWindow(), path, labelText(14), labelText(12), iconPath);
    gProject.app.setText(ProjectApp::iconPath, iconPath);
}

// The filter compares the new text with the last accepted one; a rejected edit beeps, puts the
// filter's text back and sets an empty selection at its end so typing continues there.
void onVersionChanged() {
    const VersionFilterResult r = filterVersionText(gAcceptedVersion, controlText(kVersionId));
    if (r.rejected) {
        MessageBeep(MB_OK);
        setControlText(kVersionId, r.text);
        HWND edit = GetDlgItem(mainWindow(), kVersionId);
        Edit_SetSel(edit, r.text.size(), r.text.size());
    }
    // Read back from the field rather than taken from r.text, so the next comparison starts from
    // what the field really holds.
    gAcceptedVersion = controlText(kVersionId);
}

void onChangeIcon() {
    // Clears any earlier too-many-files message before a new choice.
    hideMessage();
    FileDialogRequest request;
    request.owner = mainWindow();
    request.title = "Tansy APK";
    request.startFolder = settings().homeDirectory;
    request.filters = imageFileFilters();
    const std::string path = chooseFile(request);
    // An empty path, as from a cancelled dialog, keeps the current icon.
    if (!path.empty()) loadIcon(path);
}

void onDefaultIcon() {
    hideMessage();
    drawDefaultIcon();
    // An empty icon path is what showDetailsScreen reads as the default icon.
    gProject.app.setText(ProjectApp::iconPath, "");
}

void leaveScreen() {
    // Both Previous and Next pass here: drops stop reaching this window, and the name and version
    // are saved so that going back keeps them; the icon path is stored as it changes.
    DragAcceptFiles(mainWindow(), FALSE);
    gProject.app.setText(ProjectApp::appName, controlText(kNameId));
    gProject.app.setText(ProjectApp::versionName, versionFromField(controlText(kVersionId)));
}

void onNext() {
    // Saved first so that fillDerivedDefaults works from the name and version just typed.
    leaveScreen();
    fillDerivedDefaults(gProject);
    const bool advanced = Button_GetCheck(GetDlgItem(mainWindow(), kAdvancedId)) == BST_CHECKED;
    gProject.app.setValue(ProjectApp::advancedSettings, advanced ? 1 : 0);
    // Values kept from an earlier pass or a loaded project may be ones the
    // builder refuses; they are changed on the advanced settings screen.
    const ProjectApp& app = gProject.app;
    const IdentityProblem problem =
        identityProblem(app.text(ProjectApp::appFolder), app.text(ProjectApp::packageName),
                        app.text(ProjectApp::versionCode));
    // Checked before the checkbox is honoured: a problem opens the advanced screen even when it is
    // unchecked.
    if (problem.field != IdentityField::kNone) {
        tellIdentityProblem(problem);
        showAdvancedScreen();
        return;
    }
    if (advanced) {
        showAdvancedScreen();
    } else {
        showBuildResult();
    }
}

} // namespace

void showDetailsScreen() {
    beginScreen(kScreenDetails);
    const MainFonts& f = mainFonts();
    const ProjectApp& app = gProject.app;
    addLabel(labelText(1), 8, 18, 580, 26, f.title, RGB(80, 80, 120));
    addLabel(labelText(2), 8, 78, 100, 13, f.regular);
    addClassControl(L"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 108, 75, 400, 20,
                    f.regular);
    setControlText(kNameId, app.text(ProjectApp::appName));
    Edit_LimitText(GetDlgItem(mainWindow(), kNameId), 259);
    addLabel(labelText(4), 8, 104, 100, 13, f.regular);
    addClassControl(L"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 108, 101, 400, 20,
                    f.regular);
    // Seeds the filter with the stored version, so the first edit is judged against it.
    gAcceptedVersion = app.text(ProjectApp::versionName);
    setControlText(kVersionId, gAcceptedVersion);
    Edit_LimitText(GetDlgItem(mainWindow(), kVersionId), 10);
    addLabel(labelText(6), 8, 130, 624, 26, f.regular);
    addButton(labelText(7), 241, 173, 150, 24, f.regular);
    addButton(labelText(8), 241, 273, 150, 24, f.regular);
    addClassControl(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 320, 624, 13, f.regular);
    setControlText(kAdvancedId, labelText(9));
    Button_SetCheck(GetDlgItem(mainWindow(), kAdvancedId),
                    app.value(ProjectApp::advancedSettings) ? BST_CHECKED : BST_UNCHECKED);
    addButton(labelText(10), 8, 360, 100, 32, f.regular);
    addButton(labelText(11), 532, 360, 100, 32, f.regular);
    HWND message = addLabel("", 370, 214, 262, 39, f.regular, RGB(255, 0, 0));
    ShowWindow(message, SW_HIDE);
    // The default icon is drawn first; a stored path then replaces it through loadIcon.
    addPicture(280, 199, 72, 72, SS_NOTIFY);
    markClickable(kIconPictureId);
    drawDefaultIcon();
    const std::string iconPath = app.text(ProjectApp::iconPath);
    if (!iconPath.empty()) loadIcon(iconPath);
    // Drops are accepted only while this screen is up; leaveScreen turns them off again.
    DragAcceptFiles(mainWindow(), TRUE);
}

void onDetailsCommand(int id, int code) {
    switch (id) {
    case kVersionId:
        if (code == EN_CHANGE) onVersionChanged();
        break;
    case kChangeIconId:
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED) onChangeIcon();
        break;
    case kIconPictureId:
        // Clicking the picture opens the same dialog as the change button.
        if (code == STN_CLICKED || code == STN_DBLCLK) onChangeIcon();
        break;
    case kDefaultIconId:
        if (code == BN_CLICKED) onDefaultIcon();
        break;
    case kPreviousId:
        if (code == BN_CLICKED) {
            leaveScreen();
            showSelectionScreen();
        }
        break;
    case kNextId:
        if (code == BN_CLICKED) onNext();
        break;
    default:
        break;
    }
}

void onDetailsFilesDropped(HDROP drop) {
    // Index 0xFFFFFFFF asks for the number of dropped files; more than one shows the message and
    // loads none, zero does nothing.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    if (count > 1) {
        setControlText(kIconMessageId, labelText(13));
        ShowWindow(GetDlgItem(mainWindow(), kIconMessageId), SW_SHOW);
    } else if (count == 1) {
        wchar_t path[MAX_PATH] = {};
        DragQueryFileW(drop, 0, path, MAX_PATH);
        const std::wstring wide(path);
        // Each wchar_t is copied as one char16_t, which keeps the UTF-16 text unchanged on
        // Windows, before it is turned into the ANSI code page.
        loadIcon(utf16ToAnsi(std::u16string(wide.begin(), wide.end())));
    }
    // Called on every path, releasing the drop handle once its files have been read.
    DragFinish(drop);
}

} // namespace tansy
