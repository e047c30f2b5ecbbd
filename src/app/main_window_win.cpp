// The main window: its creation and life, and a window procedure that only
// dispatches each message to its handler.
#include "app/main_window_win.h"

#include "app/animations_win.h"
#include "app/build_window_main_win.h"
#include "app/clickable_ids.h"
#include "config/install_layout.h"
#include "app/main_window_state_win.h"
#include "app/menus_win.h"
#include "common/messages.h"
#include "config/settings.h"
#include "app/screen_routes_win.h"
#include "app/startup_checks_win.h"
#include "app/window_position_win.h"
#include "ui/markup.h"
#include "ui/picture_win.h"
#include "platform/wide_text_win.h"

#include <memory>
#include <utility>

namespace tansy {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kLanguageButtonX = 608;
constexpr int kLanguageButtonY = 8;
constexpr int kLanguageButtonSize = 24;

// What belongs to one life of the window. Leaving the about screen begins a
// new life while the old window is still on screen; the old one, with its
// controls, fonts and bitmap, ends as soon as the new one is up, so that
// round trips through the about screen leave nothing behind.
struct WindowLife {
    HWND window = nullptr;
    MainFonts fonts;
    HBITMAP languageBitmap = nullptr;
    std::string caption;
    int width = kMainClientWidth;
    int height = kMainClientHeight;
};
std::unique_ptr<WindowLife> gLife;    // the window shown
std::unique_ptr<WindowLife> gRetired; // the window it replaced, until that one is gone

HFONT makeFont(int points, int weight, bool italic, bool underline) {
    HDC screen = GetDC(nullptr);
    int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, weight, italic, underline, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FIXED_PITCH | FF_MODERN, L"Lucida Console");
}

void destroyFonts(MainFonts& fonts) {
    for (HFONT* f : {&fonts.regular, &fonts.title, &fonts.link}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
    }
}

MainFonts makeFonts(int offset) {
    MainFonts fonts;
    fonts.regular = makeFont(10 + offset, FW_NORMAL, false, false);
    fonts.title = makeFont(14 + offset, FW_BOLD, true, false);
    fonts.link = makeFont(10 + offset, FW_NORMAL, false, true);
    return fonts;
}

// Window rectangle for the client size, centred on the work area.
void sizeAndCentre(HWND window, int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void setIcon(HWND window) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    for (auto [kind, size] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        int px = GetSystemMetrics(size);
        HANDLE icon = LoadImageW(self, L"AICO", IMAGE_ICON, px, px, LR_SHARED);
        if (icon) SendMessageW(window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    }
}

void addLanguageButton() {
    HWND window = mainState().window;
    if (GetDlgItem(window, kLanguageButtonId)) return;
    HWND button = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY,
                                  kLanguageButtonX, kLanguageButtonY, kLanguageButtonSize,
                                  kLanguageButtonSize, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLanguageButtonId)),
                                  GetModuleHandleW(nullptr), nullptr);
    if (!gLife->languageBitmap) {
        gLife->languageBitmap = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), L"LNG", IMAGE_BITMAP, 0, 0, 0));
    }
    SendMessageW(button, STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(gLife->languageBitmap));
}

void showSplashScreen() {
    beginScreen(kScreenSplash);
    HWND picture = addPicture(0, 0, kMainClientWidth, kMainClientHeight);
    drawBitmapResource(picture, "SPLASH", 0, 0, kMainClientWidth, kMainClientHeight);
    redrawPicture(picture);
    startWorker(startupChecks);
}

void showScreenAfterSplash() {
    if (settings().homeDirectory.empty()) {
        showFirstRunScreen();
    } else {
        showProjectsScreen();
    }
}

//--- handlers ----------------------------------------------------------------

INT_PTR onInitDialog(HWND window) {
    mainState().window = window;
    gLife->window = window;
    SetWindowTextW(window, toWide(gLife->caption).c_str());
    setIcon(window);
    sizeAndCentre(window, gLife->width, gLife->height);
    restoreWindowPosition(window);
    if (mainState().recreated) {
        if (mainState().hasRememberedPosition) {
            const POINT at = mainState().rememberedPosition;
            SetWindowPos(window, nullptr, at.x, at.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        addLanguageButton();
        showProjectsScreen();
    } else {
        showSplashScreen();
    }
    return TRUE;
}

INT_PTR onSystemCommand(HWND window) {
    saveWindowPosition(window);
    return FALSE; // the system carries the command out
}

INT_PTR onColour(HDC dc, HWND control) {
    auto found = mainState().textColours.find(GetDlgCtrlID(control));
    SetTextColor(dc, found == mainState().textColours.end() ? RGB(0, 0, 0) : found->second);
    SetBkColor(dc, kWhite);
    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

INT_PTR onSetCursor(HWND window, HWND under) {
    if (mainState().currentScreen == kScreenProjects) onTileHover(under);
    int id = under == window ? 0 : GetDlgCtrlID(under);
    const wchar_t* cursor = nullptr;
    if (id == kLanguageButtonId) {
        cursor = MAKEINTRESOURCEW(32651); // IDC_HELP
    } else if (under != window && hasClickableId(mainState().clickableIds, id)) {
        cursor = MAKEINTRESOURCEW(32649); // IDC_HAND
    }
    if (!cursor) return FALSE;
    SetCursor(LoadCursorW(nullptr, cursor));
    SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

INT_PTR onCommand(int id, int code) {
    if (id == kLanguageButtonId) chooseLanguage();
    onScreenCommand(mainState().currentScreen, id, code);
    return TRUE;
}

// A right click on a project tile opens its menu.
INT_PTR onContextMenu(HWND window, HWND under) {
    if (mainState().currentScreen != kScreenProjects || under == window) return FALSE;
    int tile = GetDlgCtrlID(under) - 1001;
    if (tile < 1 || tile > projectTileCount()) return FALSE;
    animationState().hoveredTile = tile;
    onProjectsCommand(1001 + tile, 2);
    return TRUE;
}

INT_PTR onTimer(UINT_PTR timer) {
    onAnimationTick(timer);
    return TRUE;
}

INT_PTR onChecksDone() {
    addLanguageButton();
    showScreenAfterSplash();
    return TRUE;
}

INT_PTR onRedraw(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return TRUE;
}

// Files are accepted only while the app details screen is shown.
INT_PTR onDropFiles(HDROP drop) {
    if (mainState().currentScreen == kScreenDetails) {
        onDetailsFilesDropped(drop);
    } else {
        DragFinish(drop);
    }
    return TRUE;
}

// Destroys the window of a life and what it owned. The window shown takes
// the shared state with it: workers then find no window to report to.
void endLife(HWND window) {
    if (gRetired && gRetired->window == window) {
        std::unique_ptr<WindowLife> life = std::move(gRetired);
        DestroyWindow(window);
        destroyFonts(life->fonts);
        if (life->languageBitmap) DeleteObject(life->languageBitmap);
        return;
    }
    if (!gLife || gLife->window != window) return;
    std::unique_ptr<WindowLife> life = std::move(gLife);
    DestroyWindow(window);
    mainState().window = nullptr;
    setMainFonts(MainFonts());
    destroyFonts(life->fonts);
    if (life->languageBitmap) DeleteObject(life->languageBitmap);
}

INT_PTR onEnd(HWND window) {
    endLife(window);
    return TRUE;
}

INT_PTR onReleaseWorker() {
    releaseHandle(mainState().workerThread);
    return TRUE;
}

INT_PTR onDestroy() {
    releaseHandle(mainState().workerThread);
    stopAnimationTimer();
    return FALSE;
}

// The workers' reports to the build result and wizard screens, and their
// notifications.
INT_PTR onOtherMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (onResultMessage(message, wParam)) return TRUE;
    INT_PTR result = FALSE;
    return onWizardMessage(message, wParam, lParam, result) ? result : FALSE;
}

bool isWorkerReport(UINT message) {
    return (message >= MsgBusyStarted && message <= MsgCopyingFiles) ||
           (message >= MsgInstallStarted && message <= MsgSelectionChanged);
}

// The window a re-creation replaced, between the new one's start and its
// own end: it is white while it goes, and hands the reports that were
// already on their way to it to the window shown now.
INT_PTR onRetiredMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
    case MsgCloseWindow:
        return onEnd(window);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case MsgDeviceFoundSync:
        SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
        return TRUE;
    default:
        if (!isWorkerReport(message)) return FALSE;
        if (HWND shown = mainState().window) PostMessageW(shown, message, wParam, lParam);
        return TRUE;
    }
}

INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG && window != mainState().window)
        return onRetiredMessage(window, message, wParam, lParam);
    // The about screen's coloured tabs and rich labels see their messages first.
    INT_PTR handled = 0;
    if (mainState().currentScreen == kScreenAbout &&
        onAboutMessage(message, wParam, lParam, &handled)) {
        SetWindowLongPtrW(window, DWLP_MSGRESULT, handled);
        return TRUE;
    }
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(window);
    case WM_SYSCOMMAND:
        return onSystemCommand(window);
    case WM_CLOSE:
        return onEnd(window);
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return onColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
        return onSetCursor(window, reinterpret_cast<HWND>(wParam));
    case WM_COMMAND:
        return onCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_CONTEXTMENU:
        return onContextMenu(window, reinterpret_cast<HWND>(wParam));
    case WM_TIMER:
        return onTimer(wParam);
    case WM_DROPFILES:
        return onDropFiles(reinterpret_cast<HDROP>(wParam));
    case WM_DESTROY:
        return onDestroy();
    case MsgChecksDone:
        return onChecksDone();
    case MsgRedraw:
        return onRedraw(window);
    case MsgCloseWindow:
        return onEnd(window);
    case MsgReleaseWorker:
        return onReleaseWorker();
    default:
        return onOtherMessage(message, wParam, lParam);
    }
}

// A dialog template in memory: no controls, no menu, the default class; the
// caption and the size are set when the window is initialised.
struct alignas(4) MainTemplate {
    DLGTEMPLATE header;
    WORD menu = 0, windowClass = 0, title = 0;
};

std::unique_ptr<WindowLife> newLife(const std::string& caption, int width, int height) {
    auto life = std::make_unique<WindowLife>();
    life->caption = caption;
    life->width = width;
    life->height = height;
    life->fonts = makeFonts(settings().fontSizeOffset);
    return life;
}

// Creates and shows the window of gLife (its initialisation builds the first
// screen); false when it could not be created.
bool openWindow() {
    setMainFonts(gLife->fonts);
    MainTemplate tpl{};
    tpl.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;
    tpl.header.cx = 100;
    tpl.header.cy = 100;
    HWND window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &tpl.header, nullptr,
                                             mainWindowProc, 0);
    if (!window) return false;
    ShowWindow(window, SW_SHOWNORMAL);
    return true;
}

// The one message loop of the program's windows, until the last has ended.
void runWindows() {
    MSG msg;
    while (gLife) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) break;
        if (!IsDialogMessageW(gLife->window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (gRetired) endLife(gRetired->window);
    if (gLife) endLife(gLife->window);
}

} // namespace

MainWindowState& mainState() {
    static MainWindowState state;
    return state;
}

HWND mainWindow() {
    return mainState().window;
}
int currentScreen() {
    return mainState().currentScreen;
}
int controlCount() {
    return mainState().controlCount;
}
std::string& clickableIds() {
    return mainState().clickableIds;
}
ProcessHandle& workerThread() {
    return mainState().workerThread;
}
bool& mainWindowRecreated() {
    return mainState().recreated;
}

void rebuildMainFonts() {
    MainFonts old = mainFonts();
    setMainFonts(makeFonts(settings().fontSizeOffset));
    if (gLife) gLife->fonts = mainFonts();
    destroyFonts(old);
}

void createMainWindow(const std::string& caption, int width, int height) {
    // Windows made again share the colour with the first one.
    if (markupColours().find("titleBlue") < 0) registerMarkupColour("titleBlue", 80, 80, 120);
    setMessageTarget({
        // A worker that outlives its window finds no window and reports to nobody.
        [](unsigned message, intptr_t param) {
            if (HWND w = mainState().window)
                PostMessageW(w, message, static_cast<WPARAM>(param), 0);
        },
        [](unsigned message, intptr_t param) -> intptr_t {
            HWND w = mainState().window;
            return w ? SendMessageW(w, message, static_cast<WPARAM>(param), 0) : 0;
        },
    });
    setBuildWindow(&mainBuildWindow());
    gLife = newLife(caption, width, height);
    if (!openWindow()) {
        destroyFonts(gLife->fonts);
        gLife.reset();
        setMainFonts(MainFonts());
        return;
    }
    runWindows();
}

void recreateMainWindow() {
    MainWindowState& s = mainState();
    HWND old = s.window;
    if (!gLife || !old) return;
    RECT r{};
    if (GetWindowRect(old, &r)) {
        s.rememberedPosition = POINT{r.left, r.top};
        s.hasRememberedPosition = true;
    }
    // One replaced window at a time: an earlier one that has not gone yet goes now.
    if (gRetired) endLife(gRetired->window);
    s.recreated = true;
    std::unique_ptr<WindowLife> previous = std::move(gLife);
    gLife = newLife(productCaption(settings().nuvVersion), kMainClientWidth, kMainClientHeight);
    if (!openWindow()) {
        // No new window: the old one stays, on the projects screen.
        destroyFonts(gLife->fonts);
        gLife = std::move(previous);
        s.window = old;
        setMainFonts(gLife->fonts);
        showProjectsScreen();
        return;
    }
    gRetired = std::move(previous);
    ShowWindow(old, SW_HIDE);
    PostMessageW(old, MsgCloseWindow, 0, 0);
}

} // namespace tansy
