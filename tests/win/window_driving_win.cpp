#include "window_driving_win.h"

namespace tansy::apptest {
namespace {

struct DialogSearch {
    HWND skip;
    HWND main;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<DialogSearch*>(param);
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (window != s->skip && window != s->main && IsWindowVisible(window) &&
        std::wstring(cls) == L"#32770") {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findOwnedDialog(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<DialogSearch*>(param);
    if (GetWindow(window, GW_OWNER) != s->main) return TRUE;
    return findDialog(window, param);
}

std::string nodeText(HWND tree, HTREEITEM node) {
    wchar_t text[260] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    std::wstring w(text);
    return std::string(w.begin(), w.end());
}

void collectNodes(HWND tree, HTREEITEM first, const std::string& prefix,
                  std::map<std::string, HTREEITEM>& out) {
    for (HTREEITEM n = first; n; n = TreeView_GetNextSibling(tree, n)) {
        const std::string path = prefix + nodeText(tree, n);
        out[path] = n;
        collectNodes(tree, TreeView_GetChild(tree, n), path + "/", out);
    }
}

} // namespace

void command(HWND window, int id, int code) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

bool visible(HWND control) {
    return control && IsWindowVisible(control);
}

bool waitFor(const std::function<bool()>& pred, DWORD timeout) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeout) {
        if (pred()) return true;
        Sleep(50);
    }
    return pred();
}

bool waitOnWindow(ProgramRun& run, const std::function<bool()>& pred, DWORD timeout) {
    return waitFor(
        [&] {
            bool holds = false;
            onGui(run.window(), [&] { holds = pred(); });
            return holds;
        },
        timeout);
}

HWND nextDialog(ProgramRun& run, HWND skip, DWORD timeout) {
    for (DWORD waited = 0; waited < timeout; waited += 20) {
        DialogSearch search{skip, run.window(), nullptr};
        EnumThreadWindows(run.guiThread(), findDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        // A worker's question (the build's move question) is a box of its
        // own thread, owned by the main window.
        EnumWindows(findOwnedDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(20);
    }
    return nullptr;
}

void pressInDialog(ProgramRun& run, HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    for (int i = 0; i < 1000 && IsWindow(dialog); ++i)
        Sleep(10);
    settle(run.window());
}

std::vector<std::string> listEntries(HWND list) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[260] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        std::wstring w(text);
        out.emplace_back(w.begin(), w.end());
    }
    return out;
}

std::map<std::string, HTREEITEM> treeNodes(HWND tree) {
    std::map<std::string, HTREEITEM> out;
    collectNodes(tree, TreeView_GetRoot(tree), "", out);
    return out;
}

void pressSpaceOn(ProgramRun& run, HWND tree, HTREEITEM node) {
    TreeView_SelectItem(tree, node);
    SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(tree, WM_CHAR, L' ', 0);
    SendMessageW(tree, WM_KEYUP, VK_SPACE, 0);
    // The check change is reported in a posted message, which may post again.
    settle(run.window());
    settle(run.window());
}

} // namespace tansy::apptest
