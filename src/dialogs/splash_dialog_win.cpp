// What the generated app shows while it starts: a splash picture on a
// background colour for a chosen time, and a loading popup, with a preview
// the size of a small phone screen.
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"

#include "ui/main_fonts_win.h"
#include "platform/file_dialogs_win.h"
#include "project/project.h"
#include "ui/console_look.h"
#include "ui/message_box_win.h"
#include "ui/picture_win.h"
#include "ui/splash_preview.h"
#include "platform/wide_text_win.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <windowsx.h>

namespace tansy {
namespace {

// Both group boxes share kFrameId; neither one is ever looked up by id.
constexpr int kFrameId = 999;
constexpr int kMessageLabelId = 1001;
constexpr int kIndicatorLabelId = 1002;
constexpr int kColourLabelId = 1003;
constexpr int kPopupCheckId = 1008;
constexpr int kSplashCheckId = 1009;
constexpr int kMessageId = 1010;
constexpr int kIndicatorId = 1011;
constexpr int kResetId = 1012;
constexpr int kOkId = 1013;
constexpr int kCancelId = 1014;
constexpr int kImageButtonId = 1015;
constexpr int kPreviewId = 1016;
constexpr int kSwatchId = 1017;
constexpr int kTrackbarId = 1020;

// kDarkGrey fills the popup preview, kLightBlue draws its message and rule, and kOffGrey greys the
// caption of an unticked check box.
constexpr COLORREF kDarkGrey = RGB(41, 41, 41);
constexpr COLORREF kLightBlue = RGB(100, 201, 255);
constexpr COLORREF kOffGrey = RGB(100, 100, 100);

// Working copy of the settings, kept on showSplashDialog's stack. Edits change it and redraw the
// preview; OK copies it to the project, and Cancel drops it. The picture and both fonts are
// released on WM_DESTROY, and onReset restores these same default values.
struct SplashState {
    int splashOn = 1;
    int popupOn = 0;
    int timeMs = 1500;
    uint32_t background = 0xFFFFFF;
    std::string imagePath;
    GdiplusImage picture;
    HFONT popupFont = nullptr;
    HFONT timeFont = nullptr;
};

SplashState* stateOf(HWND dialog) {
    return reinterpret_cast<SplashState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// At 96 DPI, 7 points gives -MulDiv(7, 96, 72) = -9 pixels and 9 points gives -12. The caller
// deletes the font.
HFONT courier(int points) {
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FIXED_PITCH | FF_MODERN, L"Courier New");
}

// The chosen file, or the built-in picture when there is none or it does
// not load.
void loadPicture(SplashState& state) {
    state.picture = state.imagePath.empty() ? GdiplusImage() : loadImageFile(state.imagePath);
    if (!state.picture) state.picture = loadBuiltInJpeg("POWERED");
}

// Does nothing when neither the chosen picture nor the built-in one loaded. Otherwise
// splashPicturePlace fits the picture's size into the preview, and GDI+ scales the picture into
// that rectangle.
void drawSplash(HWND preview, const SplashState& state) {
    if (!state.picture) return;
    const PreviewRectF place = splashPicturePlace(state.picture.width(), state.picture.height());
    PictureGraphics graphics = graphicsOnPicture(preview);
    if (!graphics) return;
    Gdiplus::DllExports::GdipDrawImageRect(
        graphics.get(), state.picture.get(), static_cast<Gdiplus::REAL>(place.x),
        static_cast<Gdiplus::REAL>(place.y), static_cast<Gdiplus::REAL>(place.width),
        static_cast<Gdiplus::REAL>(place.height));
}

// Reads the message and indicator from the edit controls rather than the project, so the preview
// follows typing. The width function measures text in the popup font, so the message can be split
// into at most two lines and the indicator repeated to fit.
void drawPopup(HWND dialog, HWND preview, const SplashState& state) {
    BoxStyle box;
    box.outline = kDarkGrey;
    box.fillColour = kDarkGrey;
    drawBox(preview, 7, 69, 105, 107, box);
    drawBitmapResource(preview, "ICO72", 11, 71, 16, 16);
    const TextWidth width = [&](const std::string& text) {
        return static_cast<int>(textSize(preview, text, state.popupFont).cx);
    };
    const MessageLines lines = splitLoadingMessage(dialogItemText(dialog, kMessageId), width);
    if (!lines.first.empty())
        drawText(preview, 30, 69, lines.first, kLightBlue, kDarkGrey, state.popupFont);
    if (!lines.second.empty())
        drawText(preview, 30, 79, lines.second, kLightBlue, kDarkGrey, state.popupFont);
    const std::string indicator = repeatIndicator(dialogItemText(dialog, kIndicatorId), width);
    if (!indicator.empty())
        drawText(preview, 8, 90, indicator, RGB(255, 255, 255), kDarkGrey, state.popupFont);
    drawLine(preview, 7, 91, 105, 91, kLightBlue);
}

// Centres the label across the preview, 7 pixels above its bottom: a 40-pixel label in a preview W
// wide starts at (W - 40) / 2. The timer bitmap spans left - 6 to left + 4 and the text starts at
// left + 6. The text's background is the splash colour, so it blends in.
void drawTime(HWND preview, const SplashState& state) {
    const std::string label = splashTimeLabel(state.timeMs);
    const SIZE size = textSize(preview, label, state.timeFont);
    const int left = (kSplashPreviewWidth - static_cast<int>(size.cx)) / 2;
    const int top = kSplashPreviewHeight - static_cast<int>(size.cy) - 7;
    drawBitmapResource(preview, "TMR", left - 6, top, 10, 14);
    drawText(preview, left + 6, top, label, RGB(0, 0, 0), static_cast<int>(state.background),
             state.timeFont);
}

void enable(HWND dialog, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        EnableWindow(GetDlgItem(dialog, id), on);
}

// Order matters. First the check boxes and enabled states are synced to the state, then the
// picture is cleared to the background so no earlier frame remains. The splash is drawn next, then
// the popup on top of it, then the time, and only then is the picture shown.
void drawPreview(HWND dialog, const SplashState& state) {
    HWND preview = GetDlgItem(dialog, kPreviewId);
    Button_SetCheck(GetDlgItem(dialog, kSplashCheckId),
                    state.splashOn ? BST_CHECKED : BST_UNCHECKED);
    enable(dialog, {kImageButtonId, kSwatchId, kColourLabelId}, state.splashOn != 0);
    clearPicture(preview, static_cast<COLORREF>(state.background));
    if (state.splashOn) drawSplash(preview, state);
    Button_SetCheck(GetDlgItem(dialog, kPopupCheckId), state.popupOn ? BST_CHECKED : BST_UNCHECKED);
    enable(dialog, {kMessageId, kMessageLabelId, kIndicatorId, kIndicatorLabelId},
           state.popupOn != 0);
    if (state.popupOn) drawPopup(dialog, preview, state);
    drawTime(preview, state);
    redrawPicture(preview);
    // The check boxes' captions change colour with their state.
    InvalidateRect(GetDlgItem(dialog, kSplashCheckId), nullptr, TRUE);
    InvalidateRect(GetDlgItem(dialog, kPopupCheckId), nullptr, TRUE);
}

// Fills the swatch with the current background colour; it is called whenever that colour changes
// or is reset.
void fillSwatch(HWND dialog, const SplashState& state) {
    HWND swatch = GetDlgItem(dialog, kSwatchId);
    clearPicture(swatch, static_cast<COLORREF>(state.background));
    redrawPicture(swatch);
}

// A check box as wide as its caption plus the box.
void addFrameCheck(HWND dialog, const std::string& caption, int x, int y, int id, HFONT font) {
    HWND check = addDialogControl(dialog, L"BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP, x, y,
                                  100, 24, id, font);
    HDC dc = GetDC(check);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    const std::wstring wide = toWide(caption);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(check, dc);
    SetWindowPos(check, HWND_TOP, 0, 0, size.cx + 20, 24, SWP_NOMOVE);
}

// Loads the project's values into the state, creates the controls, then draws the swatch and the
// preview.
INT_PTR onInit(HWND dialog, SplashState* state) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    setDialogIcon(dialog);
    state->popupFont = courier(7);
    state->timeFont = courier(9);
    const ProjectApp& app = gProject.app;
    state->splashOn = app.value(ProjectApp::splashDisplay) != 0;
    state->popupOn = app.value(ProjectApp::showLoadingMessage) != 0;
    state->timeMs = app.value(ProjectApp::splashTime);
    state->background = textToColour(app.text(ProjectApp::splashColor));
    state->imagePath = app.text(ProjectApp::splashImage);
    HFONT regular = mainFonts().regular;

    createPicture(dialog, kPreviewId, 8, 8, kSplashPreviewWidth, kSplashPreviewHeight);
    HWND bar = addDialogControl(dialog, TRACKBAR_CLASSW, "", TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 8,
                                186, 112, 20, kTrackbarId);
    // A range of 0 to 20 in 500 ms steps covers 0 to 10 seconds, and 1500 ms sets position 3. A
    // time that is not a multiple of 500 shows rounded down (1700 shows at 3), while timeMs keeps
    // 1700 until the bar moves.
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
    SendMessageW(bar, TBM_SETPOS, TRUE, state->timeMs / 500);
    addDialogControl(dialog, L"BUTTON", "", BS_GROUPBOX | WS_CLIPSIBLINGS, 128, 16, 392, 90,
                     kFrameId);
    addDialogControl(dialog, L"BUTTON", "", BS_GROUPBOX | WS_CLIPSIBLINGS, 128, 116, 392, 78,
                     kFrameId);
    addFrameCheck(dialog, advancedLabel(72, "Graphical splash screen"), 138, 12, kSplashCheckId,
                  regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(73, "Change image"), WS_TABSTOP, 136, 42, 180,
                     24, kImageButtonId, regular);
    createPicture(dialog, kSwatchId, 136, 75, 26, 26, SS_NOTIFY | WS_BORDER);
    addDialogControl(dialog, L"STATIC", advancedLabel(74, "Background color"), 0, 168, 81, 256, 17,
                     kColourLabelId, regular);
    addFrameCheck(dialog, advancedLabel(71, "Progress text"), 138, 112, kPopupCheckId, regular);
    addDialogControl(dialog, L"STATIC", advancedLabel(68, "Message"), 0, 138, 144, 88, 13,
                     kMessageLabelId, regular);
    addDialogControl(dialog, L"EDIT", app.text(ProjectApp::loadingMessage),
                     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 226, 140, 282, 20, kMessageId,
                     regular);
    addDialogControl(dialog, L"STATIC", advancedLabel(69, "Loading indicator"), 0, 138, 168, 178,
                     13, kIndicatorLabelId, regular);
    addDialogControl(dialog, L"EDIT", app.text(ProjectApp::progressMarker),
                     WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 316, 164, 30, 20, kIndicatorId,
                     regular);
    Edit_LimitText(GetDlgItem(dialog, kMessageId), 259);
    Edit_LimitText(GetDlgItem(dialog, kIndicatorId), 10);
    addDialogControl(dialog, L"BUTTON", advancedLabel(47, "Cancel"), WS_TABSTOP, 8, 208, 80, 30,
                     kCancelId, regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(75, "Reset to default"), WS_TABSTOP, 128, 211,
                     270, 24, kResetId, regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(48, "OK"), WS_TABSTOP, 440, 208, 80, 30,
                     kOkId, regular);
    centreOnParent(dialog);
    fillSwatch(dialog, *state);
    // The path stays only when its file loads.
    loadPicture(*state);
    // loadPicture has already fallen back to the built-in picture, so the file is loaded a second
    // time to test it; a cleared path is what OK would then store.
    if (!state->imagePath.empty() && !loadImageFile(state->imagePath)) state->imagePath.clear();
    drawPreview(dialog, *state);
    addDialogKeys(dialog);
    return TRUE;
}

// Restores the same defaults as SplashState, plus the built-in picture and the default texts. The
// edit texts and the trackbar are set directly because their values live in the controls, not in
// the state.
void onReset(HWND dialog, SplashState& state) {
    state.splashOn = 1;
    state.popupOn = 0;
    state.timeMs = 1500;
    state.background = 0xFFFFFF;
    state.imagePath.clear();
    loadPicture(state);
    SetDlgItemTextW(dialog, kMessageId, L"Standby for initial file loading.");
    SetDlgItemTextW(dialog, kIndicatorId, L".");
    SendDlgItemMessageW(dialog, kTrackbarId, TBM_SETPOS, TRUE, state.timeMs / 500);
    fillSwatch(dialog, state);
    drawPreview(dialog, state);
}

// An empty path from a cancelled file dialog keeps the current path and picture; the preview is
// redrawn either way.
void onChangeImage(HWND dialog, SplashState& state) {
    FileDialogRequest request;
    request.owner = dialog;
    request.title = advancedLabel(72, "Graphical splash screen");
    request.filters = imageFileFilters();
    const std::string path = chooseFile(request);
    if (!path.empty()) {
        state.imagePath = path;
        loadPicture(state);
    }
    drawPreview(dialog, state);
}

// The project changes only here: the edit texts are read from the controls, and the colour is
// stored as hex text.
void onOk(HWND dialog, const SplashState& state) {
    ProjectApp& app = gProject.app;
    app.setValue(ProjectApp::splashDisplay, state.splashOn);
    app.setValue(ProjectApp::showLoadingMessage, state.popupOn);
    app.setValue(ProjectApp::splashTime, state.timeMs);
    app.setText(ProjectApp::splashColor, colourToHex(state.background));
    app.setText(ProjectApp::splashImage, state.imagePath);
    app.setText(ProjectApp::loadingMessage, dialogItemText(dialog, kMessageId));
    app.setText(ProjectApp::progressMarker, dialogItemText(dialog, kIndicatorId));
    EndDialog(dialog, 1);
}

// EN_CHANGE from the two edits redraws the preview as the user types; every other notification
// counts only if it is a click. The swatch is a notifying static whose click code equals
// BN_CLICKED, so its clicks reach the switch too.
INT_PTR onCommand(HWND dialog, int id, int code) {
    SplashState* state = stateOf(dialog);
    if (!state) return FALSE;
    if ((id == kMessageId || id == kIndicatorId) && code == EN_CHANGE) {
        drawPreview(dialog, *state);
        return TRUE;
    }
    if (code != BN_CLICKED && code != BN_DOUBLECLICKED) return FALSE;
    switch (id) {
    case kSplashCheckId:
        state->splashOn = Button_GetCheck(GetDlgItem(dialog, id)) == BST_CHECKED;
        drawPreview(dialog, *state);
        break;
    case kPopupCheckId:
        state->popupOn = Button_GetCheck(GetDlgItem(dialog, id)) == BST_CHECKED;
        drawPreview(dialog, *state);
        break;
    case kImageButtonId:
        onChangeImage(dialog, *state);
        break;
    case kSwatchId: {
        // chooseColour starts from the current colour. When it returns false the colour stays, but
        // the swatch and preview are redrawn either way.
        COLORREF picked = static_cast<COLORREF>(state->background);
        if (chooseColour(dialog, picked)) state->background = static_cast<uint32_t>(picked);
        fillSwatch(dialog, *state);
        drawPreview(dialog, *state);
        break;
    }
    case kResetId:
        onReset(dialog, *state);
        break;
    case kOkId:
    case IDOK:
        onOk(dialog, *state);
        break;
    case kCancelId:
    case IDCANCEL:
        EndDialog(dialog, 2);
        break;
    default:
        break;
    }
    return TRUE;
}

// Every static and button draws on white. A check box caption turns grey while its option is off,
// which is why drawPreview invalidates both check boxes.
INT_PTR onColour(HWND dialog, HDC dc, HWND control) {
    SetBkColor(dc, RGB(255, 255, 255));
    const SplashState* state = stateOf(dialog);
    const int id = GetDlgCtrlID(control);
    COLORREF text = RGB(0, 0, 0);
    if (state && id == kSplashCheckId && !state->splashOn) text = kOffGrey;
    if (state && id == kPopupCheckId && !state->popupOn) text = kOffGrey;
    SetTextColor(dc, text);
    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

// Shows a hand over the swatch to mark it as clickable; setting DWLP_MSGRESULT to TRUE tells the
// system the cursor is already set. Over any other control, FALSE keeps the default cursor.
INT_PTR onSetCursor(HWND dialog, HWND under) {
    if (GetDlgCtrlID(under) != kSwatchId) return FALSE;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649))); // IDC_HAND
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

INT_PTR CALLBACK splashProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInit(dialog, reinterpret_cast<SplashState*>(lParam));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return onColour(dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
        return onSetCursor(dialog, reinterpret_cast<HWND>(wParam));
    case WM_HSCROLL:
        // The trackbar is the only control that sends WM_HSCROLL. Its position times 500 gives the
        // time, so position 4 becomes 2000 ms.
        if (SplashState* state = stateOf(dialog)) {
            state->timeMs =
                static_cast<int>(SendDlgItemMessageW(dialog, kTrackbarId, TBM_GETPOS, 0, 0)) * 500;
            drawPreview(dialog, *state);
        }
        return TRUE;
    case WM_COMMAND:
        return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
        EndDialog(dialog, 2);
        return TRUE;
    case WM_DESTROY:
        // Releases the picture and both fonts before the state on showSplashDialog's stack goes
        // away, nulling each font handle after deletion.
        if (SplashState* state = stateOf(dialog)) {
            state->picture.reset();
            for (HFONT* f : {&state->popupFont, &state->timeFont}) {
                if (*f) DeleteObject(*f);
                *f = nullptr;
            }
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void showSplashDialog(HWND parent) {
    // Registers the trackbar class before the dialog creates a trackbar, and starts imaging before
    // any picture is loaded. The dialog's result is not used.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    startImaging();
    SplashState state;
    runModalDialog(parent, advancedLabel(19, "Splash screen / Loading"), 531, 247, splashProc,
                   reinterpret_cast<LPARAM>(&state));
}

} // namespace tansy
