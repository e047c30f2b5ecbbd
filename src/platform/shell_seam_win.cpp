#include "platform/shell_seam_win.h"

#include "platform/wide_text_win.h"

#include <commdlg.h>
#include <shellapi.h>

#include <utility>

namespace tansy {
namespace {

SaveDialogHandler gSaveDialog;
ShellOpenHandler gShellOpen;
MenuTracker gMenuTracker;

std::string systemSaveDialog(const SaveDialogRequest& request) {
    wchar_t path[MAX_PATH] = {};
    std::wstring proposed = toWide(request.proposedName).substr(0, MAX_PATH - 1);
    proposed.copy(path, proposed.size());
    std::wstring title = toWide(request.title);
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrInitialDir = current;
    // The file name is only a placeholder: the folder it lands in is the answer.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn)) return {};
    std::wstring chosen(path);
    return utf16ToAnsi(std::u16string(chosen.begin(), chosen.end()));
}

bool systemShellOpen(const std::string& file, const std::string& parameters) {
    HINSTANCE r =
        ShellExecuteA(nullptr, "open", file.c_str(),
                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

int systemTrackPopupMenu(HMENU menu, HWND owner, POINT at) {
    // The owner must be in front, or the menu does not close on a click elsewhere.
    SetForegroundWindow(owner);
    int chosen = static_cast<int>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    return chosen;
}

} // namespace

std::string chooseSavePath(const SaveDialogRequest& request) {
    return gSaveDialog ? gSaveDialog(request) : systemSaveDialog(request);
}

void setSaveDialogHandler(SaveDialogHandler handler) {
    gSaveDialog = std::move(handler);
}

bool shellOpen(const std::string& file, const std::string& parameters) {
    return gShellOpen ? gShellOpen(file, parameters) : systemShellOpen(file, parameters);
}

void setShellOpenHandler(ShellOpenHandler handler) {
    gShellOpen = std::move(handler);
}

int trackPopupMenu(HMENU menu, HWND owner, POINT at) {
    return gMenuTracker ? gMenuTracker(menu, owner, at) : systemTrackPopupMenu(menu, owner, at);
}

void setMenuTracker(MenuTracker tracker) {
    gMenuTracker = std::move(tracker);
}

} // namespace tansy
