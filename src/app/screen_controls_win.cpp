// The screen switch and the controls that screens add to the main window.
#include "app/clickable_ids.h"
#include "language/language.h"
#include "app/main_window_state_win.h"
#include "common/messages.h"
#include "ui/picture_win.h"
#include "ui/text_fit_win.h"
#include "platform/wide_text_win.h"

#include <process.h>

#include <atomic>

namespace tansy {
namespace {

// Ids from here upward belong to the current screen; 1000 is the language button, which therefore
// survives every screen switch.
constexpr int kFirstControlId = 1001;
constexpr unsigned kWorkerStackSize = 1024 * 1024;

using WorkerProc = unsigned(__stdcall*)(void*);

// Carries the thread body and its argument on the heap because _beginthreadex passes a single
// pointer; runWorker owns the record and deletes it.
struct WorkerStart {
    WorkerProc proc;
    void* argument;
};

// Workers whose body has not returned yet, whether or not a window still
// holds their handle.
std::atomic<int> gLiveWorkers{0};

// The record is copied before it is deleted, and the live count drops only after the body returns,
// so workersRunning stays true for the whole body.
unsigned __stdcall runWorker(void* start) {
    const WorkerStart what = *static_cast<WorkerStart*>(start);
    delete static_cast<WorkerStart*>(start);
    unsigned result = what.proc(what.argument);
    --gLiveWorkers;
    return result;
}

HWND addControl(const wchar_t* windowClass, const std::string& text, DWORD style, int x, int y,
                int width, int height, HFONT font, DWORD exStyle = 0) {
    MainWindowState& s = mainState();
    // The new id follows the last one handed out: with controlCount 3, ids 1001 to 1003 exist and
    // this control gets 1004.
    int id = kLanguageButtonId + s.controlCount + 1;
    HWND control = CreateWindowExW(exStyle, windowClass, toWide(text).c_str(),
                                   WS_CHILD | WS_VISIBLE | style, x, y, width, height, s.window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    // The id is taken even when creation failed, so later ids stay in place.
    ++s.controlCount;
    if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

} // namespace

namespace {
// Atomic because workers on other threads compare it with the showing they started under.
std::atomic<unsigned> gScreenShowing{0};
} // namespace

unsigned screenShowing() {
    return gScreenShowing.load();
}

void endScreenShowing() {
    ++gScreenShowing;
}

void beginScreen(int id) {
    MainWindowState& s = mainState();
    // The showing number moves first, so a worker still running sees its screen as left before its
    // controls disappear.
    endScreenShowing();
    s.currentScreen = id;
    releaseHandle(s.workerThread);
    postToMain(MsgRedraw);
    // Every id handed out is walked, including ids whose creation failed or that were only
    // reserved; GetDlgItem gives null for those and they are skipped.
    for (int i = kFirstControlId; i <= kLanguageButtonId + s.controlCount; ++i) {
        if (HWND control = GetDlgItem(s.window, i)) DestroyWindow(control);
    }
    s.textColours.clear();
    s.labelHeights.clear();
    s.clickableIds.clear();
    // The count is reset only after the loop, which uses it as its bound, so the next screen's
    // first control gets 1001 again.
    s.controlCount = 0;
    loadScreenText(id);
}

HWND addLabel(const std::string& text, int x, int y, int width, int height, HFONT font,
              COLORREF textColour, DWORD extraStyle) {
    HWND label =
        addControl(L"STATIC", text, SS_LEFT | SS_NOPREFIX | extraStyle, x, y, width, height, font);
    // addControl has just raised the count, so this is the new label's id even when creation
    // failed.
    const int id = kLanguageButtonId + mainState().controlCount;
    mainState().textColours[id] = textColour;
    // The stored height lets setControlText fit the label again when its text changes.
    mainState().labelHeights[id] = height;
    if (label) fitWrappingLabel(label, height);
    return label;
}

HWND addButton(const std::string& text, int x, int y, int width, int height, HFONT font,
               DWORD extraStyle) {
    return addControl(L"BUTTON", text, BS_PUSHBUTTON | WS_TABSTOP | extraStyle, x, y, width, height,
                      font);
}

HWND addClassControl(const wchar_t* windowClass, DWORD style, DWORD exStyle, int x, int y,
                     int width, int height, HFONT font) {
    return addControl(windowClass, "", style, x, y, width, height, font, exStyle);
}

HWND addPicture(int x, int y, int width, int height, DWORD extraStyle) {
    MainWindowState& s = mainState();
    int id = kLanguageButtonId + s.controlCount + 1;
    // Like addControl, the id is taken before creation and stays taken if createPicture fails.
    ++s.controlCount;
    return createPicture(s.window, id, x, y, width, height, extraStyle);
}

HWND replaceLabel(int id, const std::string& text, int x, int y, int width, int height, HFONT font,
                  COLORREF textColour, DWORD extraStyle) {
    MainWindowState& s = mainState();
    // The old control is destroyed first so the new STATIC can take its id; controlCount is
    // unchanged because that id is already counted.
    if (HWND old = GetDlgItem(s.window, id)) DestroyWindow(old);
    HWND label = CreateWindowExW(
        0, L"STATIC", toWide(text).c_str(),
        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | extraStyle, x, y, width, height, s.window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (label && font) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    s.textColours[id] = textColour;
    s.labelHeights[id] = height;
    if (label) fitWrappingLabel(label, height);
    return label;
}

int reserveControlId() {
    // Pre-increment returns the id after the last one (1004 when three controls exist); nothing is
    // created for it here.
    return kLanguageButtonId + ++mainState().controlCount;
}

void markClickable(int id) {
    addClickableId(mainState().clickableIds, id);
}

void setControlText(int id, const std::string& text) {
    MainWindowState& s = mainState();
    SetDlgItemTextW(s.window, id, toWide(text).c_str());
    // A text in another language may need another number of lines.
    auto label = s.labelHeights.find(id);
    // Only labels made by addLabel or replaceLabel have a stored height, so buttons and other
    // controls are not refitted.
    if (label != s.labelHeights.end())
        if (HWND control = GetDlgItem(s.window, id)) fitWrappingLabel(control, label->second);
}

std::string controlText(int id) {
    HWND control = GetDlgItem(mainState().window, id);
    int n = control ? GetWindowTextLengthW(control) : 0;
    // One extra character for the terminator, trimmed afterwards; a missing control or empty text
    // gives an empty string.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    if (n > 0) GetWindowTextW(control, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return utf16ToAnsi(std::u16string(text.begin(), text.end()));
}

bool startWorker(unsigned(__stdcall* proc)(void*), void* argument) {
    MainWindowState& s = mainState();
    releaseHandle(s.workerThread);
    // The count is raised before the thread exists, so the decrement in runWorker can never come
    // first; on failure the record is freed, the count restored, and workerThread is left at 0.
    ++gLiveWorkers;
    auto* start = new WorkerStart{proc, argument};
    s.workerThread = static_cast<ProcessHandle>(
        _beginthreadex(nullptr, kWorkerStackSize, runWorker, start, 0, nullptr));
    if (!s.workerThread) {
        delete start;
        --gLiveWorkers;
        return false;
    }
    return true;
}

bool workersRunning() {
    return gLiveWorkers.load() > 0;
}

} // namespace tansy
