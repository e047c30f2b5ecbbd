#include "platform/program_file_win.h"
#include "ui/message_box_win.h"

#include "ui/gdi_scope_win.h"

#include <commctrl.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "common/text.h"
#include "ui/button_captions.h"
#include "ui/message_box_layout.h"
#include "ui/text_fit_win.h"
#include "platform/wide_text_win.h"

namespace tansy {

namespace {

//--- process-wide settings -------------------------------------------------

struct FontSetting {
    std::string face;
    int pointSize = 0;
};

struct Settings {
    FontSetting text;
    FontSetting button;
    int textColour = kDefaultColour;
    int backColour = kDefaultColour;
};

std::mutex gSettingsLock;
Settings gSettings;
// The button that last had the focus in the open box.
std::atomic<int> gFocusedButton{kFirstButtonId};

//--- owners of the box's GDI objects ---------------------------------------

struct Font {
    HFONT handle = nullptr;
    ~Font() {
        if (handle) DeleteObject(handle);
    }
};
struct Brush {
    HBRUSH handle = nullptr;
    ~Brush() {
        if (handle) DeleteObject(handle);
    }
};
struct Icon {
    HICON handle = nullptr;
    ~Icon() {
        if (handle) DestroyIcon(handle);
    }
};

HFONT createPointFont(const FontSetting& setting) {
    WindowDC screen(nullptr);
    int height = -MulDiv(setting.pointSize, GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    std::wstring face = toWide(setting.face);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

SIZE measure(HWND window, HFONT font, const std::wstring& text) {
    WindowDC dc(window);
    ScopedSelect select(dc.get(), font);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The system's own icon number (101 warning, 102 question, 103 error, 104
// information) at 32x32. Where the system keeps no icon under that number
// (Wine), the same picture comes from its standard icon of that role.
HICON loadSystemIcon(int number) {
    HICON icon =
        static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(number), IMAGE_ICON, 32, 32, 0));
    if (icon) return icon;
    // OIC_WARNING, OIC_QUES, OIC_ERROR, OIC_INFORMATION
    static const int kStandard[] = {32515, 32514, 32513, 32516};
    if (number < 101 || number > 104) return nullptr;
    return static_cast<HICON>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(kStandard[number - 101]), IMAGE_ICON, 32, 32, 0));
}

//--- the box ---------------------------------------------------------------

struct Box {
    std::wstring text;
    std::wstring title;
    unsigned style = 0;
    std::vector<std::string> captions;
    Settings settings;
    Font textFont;
    Font buttonFont;
    Brush background;
    Icon systemIcon;
    Icon smallIcon;
    Icon bigIcon;
};

HWND addControl(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style,
                const BoxRect& r, int id, HFONT font) {
    HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.x,
                                   r.y, r.width, r.height, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void setClientSize(HWND dialog, int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void onInitDialog(HWND dialog, Box& box) {
    SetWindowTextW(dialog, box.title.c_str());
    box.textFont.handle = createPointFont(box.settings.text);
    box.buttonFont.handle = createPointFont(box.settings.button);
    if (box.settings.backColour != kDefaultColour)
        box.background.handle = CreateSolidBrush(static_cast<COLORREF>(box.settings.backColour));

    MessageBoxIcon icon = iconForStyle(box.style);
    if (icon.systemIcon) box.systemIcon.handle = loadSystemIcon(icon.systemIcon);
    bool hasIcon = box.systemIcon.handle != nullptr;

    SIZE textSize = measure(dialog, box.textFont.handle, box.text);
    std::vector<int> captionWidths;
    std::vector<std::wstring> captions;
    for (const std::string& caption : box.captions) {
        captions.push_back(toWide(caption));
        captionWidths.push_back(measure(dialog, box.buttonFont.handle, captions.back()).cx);
    }
    MessageBoxLayout layout = layoutMessageBox(
        hasIcon, textSize.cx, textSize.cy, box.settings.text.pointSize, captionWidths,
        wrappedTextHeight(dialog, box.textFont.handle, box.text, messageLabelWidth(textSize.cx)));

    if (hasIcon) {
        HWND iconControl = addControl(dialog, L"STATIC", L"", SS_ICON, BoxRect{5, 5, 32, 32},
                                      kIconControlId, nullptr);
        SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(box.systemIcon.handle), 0);
    }
    addControl(dialog, L"STATIC", box.text, SS_LEFT | SS_NOPREFIX, layout.label, kTextControlId,
               box.textFont.handle);
    for (std::size_t i = 0; i < captions.size(); ++i)
        addControl(dialog, L"BUTTON", captions[i], BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP,
                   layout.buttons[i], kFirstButtonId + static_cast<int>(i), box.buttonFont.handle);
    setClientSize(dialog, layout.clientWidth, layout.clientHeight);

    HINSTANCE program = GetModuleHandleW(nullptr);
    box.smallIcon.handle =
        static_cast<HICON>(LoadImageW(program, L"AICO", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), 0));
    box.bigIcon.handle = static_cast<HICON>(LoadImageW(
        program, L"AICO", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(box.smallIcon.handle));
    SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(box.bigIcon.handle));

    MessageBeep(icon.soundType);
    centreOnParent(dialog);
    HWND first = GetDlgItem(dialog, kFirstButtonId);
    if (first) SetFocus(first);
    gFocusedButton = kFirstButtonId;
}

int buttonCount(HWND dialog) {
    int count = 0;
    while (count < kMaxButtons && GetDlgItem(dialog, kFirstButtonId + count))
        ++count;
    return count;
}

void onCommand(HWND dialog, int id, int code) {
    int count = buttonCount(dialog);
    if (id >= kFirstButtonId && id < kFirstButtonId + count) {
        if (code == BN_SETFOCUS)
            gFocusedButton = id;
        else if (code == BN_CLICKED)
            EndDialog(dialog, id - kFirstButtonId + 1);
    } else if (id == IDOK && count > 0) {
        // Enter presses the button that has (or last had) the focus.
        int focused = gFocusedButton;
        if (focused < kFirstButtonId || focused >= kFirstButtonId + count) focused = kFirstButtonId;
        EndDialog(dialog, focused - kFirstButtonId + 1);
    } else if (id == IDCANCEL) {
        // Escape or the close box: no button was pressed.
        EndDialog(dialog, 0);
    }
}

INT_PTR colourControl(const Box& box, HDC dc) {
    if (box.settings.textColour != kDefaultColour)
        SetTextColor(dc, static_cast<COLORREF>(box.settings.textColour));
    if (!box.background.handle) return FALSE;
    SetBkColor(dc, static_cast<COLORREF>(box.settings.backColour));
    return reinterpret_cast<INT_PTR>(box.background.handle);
}

INT_PTR CALLBACK messageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Box* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        onInitDialog(dialog, *reinterpret_cast<Box*>(lParam));
        return FALSE; // the focus is set
    case WM_COMMAND:
        onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        if (!box) return FALSE;
        if (box->settings.textColour == kDefaultColour && !box->background.handle) return FALSE;
        return colourControl(*box, reinterpret_cast<HDC>(wParam));
    default:
        return FALSE;
    }
}

// An empty dialog template: the box creates and sizes its controls in pixels.
std::vector<DWORD> emptyTemplate() {
    std::vector<DWORD> storage((sizeof(DLGTEMPLATE) + 3 * sizeof(WORD)) / sizeof(DWORD) + 1, 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(storage.data());
    head->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // menu, class and title words that follow the header stay 0.
    return storage;
}

} // namespace

void setMessageBoxFont(const std::string& face, int pointSize, int textColour, int backColour) {
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gSettings.text = FontSetting{trimBlanks(face), pointSize};
    gSettings.button = gSettings.text;
    gSettings.textColour = textColour;
    gSettings.backColour = backColour;
}

void setMessageBoxButtonFont(const std::string& face, int pointSize) {
    std::lock_guard<std::mutex> lock(gSettingsLock);
    gSettings.button = FontSetting{trimBlanks(face), pointSize};
}

int showMessageBox(HWND parent, const std::string& text, const std::string& title, unsigned style,
                   const std::string& buttonList) {
    Box box;
    {
        std::lock_guard<std::mutex> lock(gSettingsLock);
        if (gSettings.text.face.empty()) {
            gSettings.text = FontSetting{"Ms Sans Serif", 8};
            gSettings.button = gSettings.text;
            gSettings.textColour = kDefaultColour;
            gSettings.backColour = kDefaultColour;
        }
        box.settings = gSettings;
    }
    box.text = toWide(replaceAll(text, "\r", "\r\n"));
    box.title = title.empty() ? programFileTitle() : toWide(title);
    box.style = style;
    ButtonCaptions& captions = buttonCaptions();
    applyDefaultButtonCaptions(captions);
    box.captions = buttonCaptionsForStyle(style, buttonList, captions);

    std::vector<DWORD> dialogTemplate = emptyTemplate();
    INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(dialogTemplate.data()), parent,
        &messageBoxProc, reinterpret_cast<LPARAM>(&box));
    return result < 0 ? 0 : static_cast<int>(result);
}

void centreOnParent(HWND dialog) {
    RECT window;
    if (!GetWindowRect(dialog, &window)) return;
    RECT area;
    HWND parent = GetParent(dialog);
    if (parent && GetClientRect(parent, &area)) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        OffsetRect(&area, origin.x, origin.y);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    int x = area.left + ((area.right - area.left) - (window.right - window.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (window.bottom - window.top)) / 2;
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

//--- dialog keys -------------------------------------------------------------

namespace {

const wchar_t kDialogKeys[] = L"TansyDialogKeys";
thread_local HHOOK tDialogKeysHook = nullptr;

// Modal loops (DialogBox, menus) offer each message to the thread's
// message filter before dispatching it.
LRESULT CALLBACK dialogKeysFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && translateDialogKeys(*reinterpret_cast<MSG*>(lParam))) return TRUE;
    return CallNextHookEx(tDialogKeysHook, code, wParam, lParam);
}

LRESULT CALLBACK dialogKeysOwner(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR id, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        HACCEL table = static_cast<HACCEL>(RemovePropW(dialog, kDialogKeys));
        if (table) DestroyAcceleratorTable(table);
        RemoveWindowSubclass(dialog, &dialogKeysOwner, id);
    }
    return DefSubclassProc(dialog, message, wParam, lParam);
}

} // namespace

void addDialogKeys(HWND dialog) {
    if (!dialog || GetPropW(dialog, kDialogKeys)) return;
    ACCEL keys[] = {{FVIRTKEY, VK_RETURN, IDOK}, {FVIRTKEY, VK_ESCAPE, IDCANCEL}};
    HACCEL table = CreateAcceleratorTableW(keys, 2);
    if (!table) return;
    SetPropW(dialog, kDialogKeys, table);
    SetWindowSubclass(dialog, &dialogKeysOwner, 1, 0);
    if (!tDialogKeysHook)
        tDialogKeysHook =
            SetWindowsHookExW(WH_MSGFILTER, &dialogKeysFilter, nullptr, GetCurrentThreadId());
}

bool translateDialogKeys(MSG& message) {
    if (!message.hwnd) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    HACCEL table = root ? static_cast<HACCEL>(GetPropW(root, kDialogKeys)) : nullptr;
    return table && TranslateAcceleratorW(root, table, &message) != 0;
}

} // namespace tansy
