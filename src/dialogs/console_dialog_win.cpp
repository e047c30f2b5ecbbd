// How the generated app's text console looks: font, orientation, lines and
// three colours, with a live preview.
#include "dialogs/dialog_frame_win.h"
#include "dialogs/dialogs_win.h"

#include "config/install_layout.h"
#include "ui/main_fonts_win.h"
#include "platform/file_dialogs_win.h"
#include "project/project.h"
#include "ui/console_look.h"
#include "ui/message_box_win.h"
#include "ui/picture_win.h"
#include "platform/wide_text_win.h"

#include <gdiplus.h>
#include <windowsx.h>

namespace tansy {
namespace {

constexpr int kSizeListId = 1008;
constexpr int kTypefaceListId = 1009;
constexpr int kOrientationListId = 1010;
constexpr int kLinedId = 1011;
constexpr int kResetId = 1012;
constexpr int kOkId = 1013;
constexpr int kCancelId = 1014;
constexpr int kFontSwatchId = 1016;
constexpr int kBackgroundSwatchId = 1017;
constexpr int kPreviewId = 1018;
constexpr int kEmptySwatchId = 1019;

ConsoleLook* lookOf(HWND dialog) {
    return reinterpret_cast<ConsoleLook*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

uint32_t* swatchColour(ConsoleLook& look, int id) {
    if (id == kFontSwatchId) return &look.fontColour;
    if (id == kBackgroundSwatchId) return &look.backgroundColour;
    return &look.emptyColour;
}

void fillSwatches(HWND dialog, const ConsoleLook& look) {
    const std::pair<int, uint32_t> swatches[] = {{kFontSwatchId, look.fontColour},
                                                 {kBackgroundSwatchId, look.backgroundColour},
                                                 {kEmptySwatchId, look.emptyColour}};
    for (const auto& [id, colour] : swatches) {
        HWND swatch = GetDlgItem(dialog, id);
        clearPicture(swatch, static_cast<COLORREF>(colour));
        redrawPicture(swatch);
    }
}

HFONT previewFont(const ConsoleLook& look) {
    HDC screen = GetDC(nullptr);
    const int height =
        -MulDiv(consolePreviewPoints(look.fontSize), GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       toWide(consolePreviewFont(look.fontTypeface)).c_str());
}

// Turns the preview upside down through a bitmap file, as the reverse
// orientations show the console; on any failure the preview stays upright.
void rotatePreview(HWND preview) {
    const std::string path = installLayout().settingsFolder + "temp.bmp";
    if (savePictureAsBmp(preview, path)) {
        GdiplusImage image = loadImageFile(path);
        if (image && Gdiplus::DllExports::GdipImageRotateFlip(
                         image.get(), Gdiplus::Rotate180FlipNone) == Gdiplus::Ok) {
            const SIZE size = pictureSize(preview);
            PictureGraphics graphics = graphicsOnPicture(preview);
            if (graphics) graphics.drawImage(image, 0, 0, size.cx, size.cy);
        }
    }
    DeleteFileA(path.c_str());
}

void drawPreview(HWND dialog, const ConsoleLook& look) {
    HWND preview = GetDlgItem(dialog, kPreviewId);
    const SIZE size = pictureSize(preview);
    clearPicture(preview, static_cast<COLORREF>(look.backgroundColour));
    HFONT font = previewFont(look);
    const int line = textSize(preview, "Hello, world!", font).cy;
    BoxStyle empty;
    empty.outline = static_cast<COLORREF>(look.emptyColour);
    empty.fillColour = static_cast<COLORREF>(look.emptyColour);
    drawBox(preview, 0, 3 * line + 1, size.cx, size.cy, empty);
    for (int i = 0; i < 3; ++i) {
        drawText(preview, 0, i * line, "Hello, world!", static_cast<COLORREF>(look.fontColour),
                 static_cast<int>(look.backgroundColour), font);
    }
    DeleteObject(font);
    if (look.linedConsole) {
        for (int i = 1; i <= 3; ++i)
            drawLine(preview, 0, i * line, size.cx, i * line,
                     static_cast<COLORREF>(look.fontColour));
    }
    if (isReverseOrientation(look.screenOrientation)) rotatePreview(preview);
    redrawPicture(preview);
}

void placePreview(HWND dialog, int orientation) {
    if (HWND old = GetDlgItem(dialog, kPreviewId)) DestroyWindow(old);
    const PreviewPlace p = consolePreviewPlace(orientation);
    createPicture(dialog, kPreviewId, p.x, p.y, p.width, p.height, WS_BORDER);
}

void showLook(HWND dialog, const ConsoleLook& look) {
    ComboBox_SetCurSel(GetDlgItem(dialog, kSizeListId), look.fontSize - 1);
    ComboBox_SetCurSel(GetDlgItem(dialog, kTypefaceListId), look.fontTypeface - 1);
    ComboBox_SetCurSel(GetDlgItem(dialog, kOrientationListId), look.screenOrientation - 1);
    Button_SetCheck(GetDlgItem(dialog, kLinedId), look.linedConsole ? BST_CHECKED : BST_UNCHECKED);
    fillSwatches(dialog, look);
}

HWND addList(HWND dialog, int id, int y, const std::vector<std::string>& items) {
    HWND list =
        addDialogControl(dialog, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 242,
                         y, 250, 100, id, mainFonts().regular);
    for (const std::string& item : items)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(item).c_str()));
    return list;
}

INT_PTR onInit(HWND dialog, ConsoleLook* look) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(look));
    setDialogIcon(dialog);
    HFONT regular = mainFonts().regular;
    const ProjectConsole& c = gProject.console;
    look->fontSize = c.value(ProjectConsole::fontSize);
    look->fontTypeface = c.value(ProjectConsole::fontTypeface);
    look->screenOrientation = c.value(ProjectConsole::screenOrientation);
    look->linedConsole = c.value(ProjectConsole::linedConsole);
    look->fontColour = textToColour(c.text(ProjectConsole::fontColor));
    look->backgroundColour = textToColour(c.text(ProjectConsole::backgroundColor));
    look->emptyColour = textToColour(c.text(ProjectConsole::emptyColor));

    addDialogControl(dialog, L"BUTTON", advancedLabel(30, "Reset console to default look and feel"),
                     WS_TABSTOP, 8, 8, 484, 30, kResetId, regular);
    addDialogControl(dialog, L"STATIC", advancedLabel(31, "Font Size"), 0, 15, 49, 234, 24, 1001,
                     regular);
    addList(dialog, kSizeListId, 47,
            {advancedLabel(32, "Small"), advancedLabel(33, "Medium"), advancedLabel(34, "Large")});
    addDialogControl(dialog, L"STATIC", advancedLabel(35, "Font Typeface"), 0, 15, 79, 234, 24,
                     1002, regular);
    addList(dialog, kTypefaceListId, 77, {"Monospace", "Sans Serif", "Serif"});
    addDialogControl(dialog, L"STATIC", advancedLabel(36, "Screen Orientation"), 0, 15, 112, 234,
                     24, 1007, regular);
    addList(dialog, kOrientationListId, 108,
            {advancedLabel(37, "Variable By Sensors"), advancedLabel(38, "Fixed Landscape"),
             advancedLabel(39, "Fixed Reverse Landscape"), advancedLabel(40, "Fixed Portrait"),
             advancedLabel(41, "Fixed Reverse Portrait")});
    addDialogControl(dialog, L"BUTTON", advancedLabel(42, "Use Lined Console"),
                     BS_AUTOCHECKBOX | WS_TABSTOP, 16, 144, 225, 13, kLinedId, regular);
    placePreview(dialog, look->screenOrientation);
    addDialogControl(dialog, L"STATIC", advancedLabel(43, "Colors:"), 0, 15, 178, 95, 24, 1003,
                     regular);
    createPicture(dialog, kFontSwatchId, 35, 204, 26, 26, SS_NOTIFY | WS_BORDER);
    addDialogControl(dialog, L"STATIC", advancedLabel(44, "Font"), 0, 65, 210, 100, 24, 1004,
                     regular);
    createPicture(dialog, kBackgroundSwatchId, 35, 244, 26, 26, SS_NOTIFY | WS_BORDER);
    addDialogControl(dialog, L"STATIC", advancedLabel(45, "Background"), 0, 65, 250, 100, 24, 1005,
                     regular);
    createPicture(dialog, kEmptySwatchId, 35, 284, 26, 26, SS_NOTIFY | WS_BORDER);
    addDialogControl(dialog, L"STATIC", advancedLabel(46, "Empty"), 0, 65, 290, 100, 24, 1006,
                     regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(47, "Cancel"), WS_TABSTOP, 316, 327, 80, 30,
                     kCancelId, regular);
    addDialogControl(dialog, L"BUTTON", advancedLabel(48, "OK"), WS_TABSTOP, 412, 327, 80, 30,
                     kOkId, regular);
    showLook(dialog, *look);
    drawPreview(dialog, *look);
    centreOnParent(dialog);
    addDialogKeys(dialog);
    return TRUE;
}

void store(const ConsoleLook& look) {
    ProjectConsole& c = gProject.console;
    c.setValue(ProjectConsole::fontSize, look.fontSize);
    c.setValue(ProjectConsole::fontTypeface, look.fontTypeface);
    c.setValue(ProjectConsole::screenOrientation, look.screenOrientation);
    c.setText(ProjectConsole::fontColor, colourToText(look.fontColour));
    c.setText(ProjectConsole::backgroundColor, colourToText(look.backgroundColour));
    c.setText(ProjectConsole::emptyColor, colourToText(look.emptyColour));
    c.setValue(ProjectConsole::linedConsole, look.linedConsole);
}

int selectedEntry(HWND dialog, int id) {
    return ComboBox_GetCurSel(GetDlgItem(dialog, id)) + 1;
}

INT_PTR onCommand(HWND dialog, int id, int code) {
    ConsoleLook* look = lookOf(dialog);
    if (!look) return FALSE;
    const bool click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
    if (code == CBN_SELENDOK) {
        if (id == kSizeListId) look->fontSize = selectedEntry(dialog, id);
        if (id == kTypefaceListId) look->fontTypeface = selectedEntry(dialog, id);
        if (id == kOrientationListId) {
            look->screenOrientation = selectedEntry(dialog, id);
            placePreview(dialog, look->screenOrientation);
        }
        drawPreview(dialog, *look);
        return TRUE;
    }
    if (!click) return FALSE;
    switch (id) {
    case kResetId:
        *look = defaultConsoleLook();
        showLook(dialog, *look);
        placePreview(dialog, look->screenOrientation);
        drawPreview(dialog, *look);
        break;
    case kLinedId:
        look->linedConsole = Button_GetCheck(GetDlgItem(dialog, kLinedId)) == BST_CHECKED ? 1 : 0;
        drawPreview(dialog, *look);
        break;
    case kFontSwatchId:
    case kBackgroundSwatchId:
    case kEmptySwatchId: {
        uint32_t* colour = swatchColour(*look, id);
        COLORREF picked = static_cast<COLORREF>(*colour);
        if (chooseColour(dialog, picked)) *colour = static_cast<uint32_t>(picked);
        fillSwatches(dialog, *look);
        drawPreview(dialog, *look);
        break;
    }
    case kOkId:
    case IDOK:
        store(*look);
        EndDialog(dialog, 1);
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

INT_PTR onSetCursor(HWND dialog, HWND under) {
    const int id = GetDlgCtrlID(under);
    if (id != kFontSwatchId && id != kBackgroundSwatchId && id != kEmptySwatchId) return FALSE;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649))); // IDC_HAND
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

INT_PTR CALLBACK consoleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInit(dialog, reinterpret_cast<ConsoleLook*>(lParam));
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_SETCURSOR:
        return onSetCursor(dialog, reinterpret_cast<HWND>(wParam));
    case WM_COMMAND:
        return onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
        EndDialog(dialog, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void showConsoleDialog(HWND parent) {
    ConsoleLook look;
    runModalDialog(parent, advancedLabel(21, "Console look and feel"), 500, 365, consoleProc,
                   reinterpret_cast<LPARAM>(&look));
}

} // namespace tansy
