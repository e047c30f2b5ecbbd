/*
 * Runs the program's real start-up on a thread of its own, against temporary folders, and gives
 * the test thread ways to wait for screens, run code on the GUI thread and capture the window.
 * ProgramRun::start launches that thread, which records its id and signals before calling
 * runProgram, so guiThread() is valid once the constructor returns. The window itself may come
 * later, which is why tests call waitForScreen. settle, onGui and runOnWindowThread each hook the
 * GUI thread, post or send a registered message that the hook catches, and then unhook.
 * runOnWindowThread passes its work through file-scope globals, so only one such request can be
 * pending at a time.
 */
#include "app_program_run_win.h"

#include "app/main_window_win.h"
#include "config/shipped_base_apk.h"
#include "app/startup_win.h"
#include "platform/wide_text_win.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace tansy::apptest {

TempDir::TempDir() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::random_device rd;
    // The random number keeps folders from concurrent runs apart; the trailing backslash lets
    // callers append names directly.
    path_ = std::string(temp) + "tansy-app-" + std::to_string(rd()) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal, such as a file still held open, from
    // throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

ProgramRun::ProgramRun(const Installation& installation) {
    start(installation.install.path(), installation.appData);
}

ProgramRun::ProgramRun(const std::string& installFolder, const TempDir& appData) {
    start(installFolder, appData);
}

void ProgramRun::start(const std::string& installFolder, const TempDir& appData) {
    StartupOptions options;
    options.exePath = installFolder + "TansyAPK.exe";
    // Drops the trailing backslash TempDir adds, so "...\tansy-app-N\" is passed as
    // "...\tansy-app-N".
    options.localAppData = appData.path().substr(0, appData.path().size() - 1);
    options.shippedChecksum = shippedBaseApkDigest();
    // The event is manual-reset and starts unsignalled; the constructor blocks on it until the
    // thread has stored guiThreadId_.
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, options, started] {
        guiThreadId_ = GetCurrentThreadId();
        SetEvent(started);
        runProgram(options);
        // Set only after runProgram returns; the destructor and waitForEnd read it from the test
        // thread.
        ended_ = true;
    });
    WaitForSingleObject(started, INFINITE);
    CloseHandle(started);
}

ProgramRun::~ProgramRun() {
    if (!ended_) {
        // The close request is posted only when a main window exists; join then waits for
        // runProgram to return.
        if (HWND w = window()) PostMessageW(w, 2022 /* MsgCloseWindow */, 0, 0);
    }
    thread_.join();
}

HWND ProgramRun::window() const {
    return mainWindow();
}

HWND ProgramRun::control(int id) const {
    return GetDlgItem(window(), id);
}

bool ProgramRun::waitForScreen(int screen, int lastId, DWORD timeout) {
    DWORD start = GetTickCount();
    // The unsigned subtraction still measures elapsed time correctly when GetTickCount wraps.
    while (GetTickCount() - start < timeout) {
        // A lastId of 0 skips the control check; on success, settle lets queued messages run
        // before the caller inspects the window.
        if (window() && currentScreen() == screen && (lastId == 0 || control(lastId))) {
            settle(window());
            return true;
        }
        Sleep(20);
    }
    return false;
}

bool ProgramRun::waitForEnd(DWORD timeout) {
    DWORD start = GetTickCount();
    while (!ended_ && GetTickCount() - start < timeout)
        Sleep(20);
    return ended_;
}

std::string readFile(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char b[4096];
        size_t n;
        // Reads in 4096-byte chunks; a file that cannot be opened yields an empty string.
        while ((n = std::fread(b, 1, sizeof b, f)) > 0)
            out.append(b, n);
        std::fclose(f);
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // If the file cannot be opened, nothing is written and no error is reported.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string textOf(HWND window) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    std::wstring w(buffer);
    // Each wchar_t is narrowed to char16_t, both 16-bit on Windows; window text beyond 1023
    // characters is cut off.
    return utf16ToAnsi(std::u16string(w.begin(), w.end()));
}

namespace {

const UINT kSettleBarrier = RegisterWindowMessageW(L"TansyTestSettleBarrier");
std::atomic<LONG> gBarrierSeen{0};

// Sees the barrier as the window thread takes it from its queue: every
// message posted before it has been handled by then.
LRESULT CALLBACK settleHook(int code, WPARAM removed, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == kSettleBarrier) {
        // Records which barrier arrived, then rewrites the message to WM_NULL so the window
        // procedure never sees it.
        gBarrierSeen = static_cast<LONG>(msg->wParam);
        msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

} // namespace

void settle(HWND window) {
    // A sent message overtakes the posted ones, so a posted barrier is waited
    // for first; clicks and notifications posted by a test are handled then.
    static LONG lastBarrier = 0;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // On the window's own thread, or when the window is gone, the posted barrier is skipped;
    // otherwise the loop below waits up to 500 × 10 ms = 5 s.
    if (thread && thread != GetCurrentThreadId()) {
        if (HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, settleHook, nullptr, thread)) {
            // Each call uses a fresh token, so a gBarrierSeen value left by an earlier call never
            // ends this wait.
            LONG token = ++lastBarrier;
            if (PostMessageW(window, kSettleBarrier, static_cast<WPARAM>(token), 0))
                for (int i = 0; i < 500 && gBarrierSeen != token; ++i)
                    Sleep(10);
            UnhookWindowsHookEx(hook);
        }
    }
    DWORD_PTR ignored;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

bool saveShot(HWND window, const std::string& name) {
    const char* folder = std::getenv("TANSY_SCREENSHOTS");
    // Without TANSY_SCREENSHOTS set to a non-empty value, nothing is captured and false is
    // returned.
    if (!folder || !*folder) return false;
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    settle(window);
    Sleep(200);
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A positive height makes a bottom-up DIB, the row order a BMP file stores, so the bits can be
    // written out unchanged.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen, so anything covering the window is captured too; hence
    // SetForegroundWindow above.
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    GdiFlush();
    // Rows are padded to 4 bytes: a width of 101 gives 303 bytes, rounded up to 304.
    DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) & ~3u);
    DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // A 24-bit bitmap has no palette, so the pixel data follows the two headers directly.
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    bytes.append(static_cast<const char*>(bits), size);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    writeFile(std::string(folder) + "/" + name + ".bmp", bytes);
    return true;
}

} // namespace tansy::apptest

namespace tansy::apptest {
namespace {

const UINT kRunWork = RegisterWindowMessageW(L"TansyTestRunOnGui");
const UINT kRunRequest = RegisterWindowMessageW(L"TansyTestRunOnWindowThread");
HHOOK gHook = nullptr;
std::function<void()>* gPending = nullptr;
volatile bool gDone = false;

// Sees the posted request as the window thread takes it from its queue.
LRESULT CALLBACK runRequestHook(int code, WPARAM removed, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == kRunRequest) {
        msg->message = WM_NULL;
        // gPending is cleared before f runs, so a caller with wait false returns once f has
        // started; gDone is set only after f returns.
        std::function<void()>* f = gPending;
        gPending = nullptr;
        if (f) (*f)();
        gDone = true;
        return 0;
    }
    return CallNextHookEx(gHook, code, removed, lParam);
}

// Sees every sent message of the GUI thread before its window does.
LRESULT CALLBACK runWorkHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* sent = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == kRunWork)
        (*reinterpret_cast<const std::function<void()>*>(sent->lParam))();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void onGui(HWND window, const std::function<void()>& work) {
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, runWorkHook, nullptr, thread);
    SendMessageW(window, kRunWork, 0, reinterpret_cast<LPARAM>(&work));
    UnhookWindowsHookEx(hook);
}

void runOnWindowThread(ProgramRun& run, std::function<void()>& f, bool wait) {
    gDone = false;
    gPending = &f;
    gHook = SetWindowsHookExW(WH_GETMESSAGE, runRequestHook, nullptr, run.guiThread());
    PostMessageW(run.window(), kRunRequest, 0, 0);
    // Waits at most 3000 × 10 ms = 30 s, after which the hook is removed whether or not f ran.
    for (int i = 0; i < 3000 && (gPending || (wait && !gDone)); ++i)
        Sleep(10);
    UnhookWindowsHookEx(gHook);
    gHook = nullptr;
}

void onWindowThread(ProgramRun& run, std::function<void()> f) {
    runOnWindowThread(run, f, true);
    // Settling after f returns lets the window handle the messages f posted.
    settle(run.window());
}

} // namespace tansy::apptest
