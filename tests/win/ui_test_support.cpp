#include "ui_test_support.h"

#include <richedit.h>

#include "ui/picture_win.h"
#include "ui/rich_label_win.h"

namespace tansy::test {

namespace {

std::vector<HostEvent> gEvents;

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        gEvents.push_back({WM_COMMAND, LOWORD(wParam), HIWORD(wParam)});
        return 0;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        gEvents.push_back(
            {WM_NOTIFY, static_cast<int>(header->idFrom), static_cast<int>(header->code)});
        if (header->code == EN_LINK)
            return openLinkOnClick(window, static_cast<int>(header->idFrom),
                                   *reinterpret_cast<const ENLINK*>(lParam));
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

HostWindow::HostWindow(int width, int height, const wchar_t* title) {
    static ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &hostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"TansyTestHost";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window_ = CreateWindowExW(0, L"TansyTestHost", title, style, 100, 100, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    gEvents.clear();
}

HostWindow::~HostWindow() {
    if (window_) DestroyWindow(window_);
    pump(10);
}

std::vector<HostEvent>& HostWindow::events() {
    return gEvents;
}

void pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

namespace {

BOOL CALLBACK findDialog(HWND window, LPARAM found) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND waitForDialog(DWORD threadId, DWORD timeout) {
    DWORD start = GetTickCount();
    do {
        HWND found = nullptr;
        EnumThreadWindows(threadId, &findDialog, reinterpret_cast<LPARAM>(&found));
        if (found) return found;
        Sleep(20);
    } while (GetTickCount() - start < timeout);
    return nullptr;
}

HWND focusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

bool saveScreenshot(HWND window, const std::string& name) {
    char folder[MAX_PATH] = "";
    DWORD length = GetEnvironmentVariableA("TANSY_SCREENSHOTS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
    SelectObject(copy, old);
    bool saved = saveBitmapAsBmp(bitmap, std::string(folder) + "\\" + name + ".bmp");
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return saved;
}

std::string tempFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "tansy_ui_tests\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::wstring windowText(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

} // namespace tansy::test
