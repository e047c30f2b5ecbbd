#include "ui/picture_win.h"

#include "ui/gdi_scope_win.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "ui/picture_state_win.h"
#include "platform/wide_text_win.h"

namespace tansy {

const wchar_t kPictureClassName[] = L"TansyPicture";

namespace {

//--- small owners of GDI objects -----------------------------------------

template <typename Handle> class GdiObject {
  public:
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() {
        if (handle_) DeleteObject(handle_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    Handle get() const { return handle_; }

  private:
    Handle handle_;
};

//--- the registry of pictures -------------------------------------------------

std::mutex gPicturesLock;
std::map<HWND, std::shared_ptr<PictureState>> gPictures;
thread_local HWND tCurrentPicture = nullptr;

void addPicture(HWND window, std::shared_ptr<PictureState> state) {
    std::lock_guard<std::mutex> lock(gPicturesLock);
    gPictures[window] = std::move(state);
}

void removePicture(HWND window) {
    std::shared_ptr<PictureState> last; // released outside the registry lock
    std::lock_guard<std::mutex> lock(gPicturesLock);
    auto it = gPictures.find(window);
    if (it == gPictures.end()) return;
    last = std::move(it->second);
    gPictures.erase(it);
}

//--- the window procedure ----------------------------------------------------------

void notifyParent(HWND picture, int code) {
    HWND parent = GetParent(picture);
    int id = GetDlgCtrlID(picture);
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(picture));
}

void paintFrom(HWND picture, HDC target, const RECT& area) {
    std::shared_ptr<PictureState> state = findPicture(picture);
    if (!state) return;
    std::lock_guard<std::recursive_mutex> lock(state->lock);
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, state->dc,
           area.left, area.top, SRCCOPY);
}

LRESULT CALLBACK pictureProc(HWND picture, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto state = std::make_shared<PictureState>();
        RECT client;
        GetClientRect(picture, &client);
        if (!state->resize(client.right, client.bottom)) return -1;
        addPicture(picture, std::move(state));
        return 0;
    }
    case WM_SIZE:
        if (std::shared_ptr<PictureState> state = findPicture(picture)) {
            std::lock_guard<std::recursive_mutex> lock(state->lock);
            state->resize(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(picture, &paint);
        paintFrom(picture, dc, paint.rcPaint);
        EndPaint(picture, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(picture, &client);
        paintFrom(picture, reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_NCHITTEST:
        // Like a static control: without the notify style the mouse goes
        // through to the window below.
        if (!(GetWindowLongPtrW(picture, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN:
        notifyParent(picture, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        notifyParent(picture, STN_DBLCLK);
        return 0;
    case WM_NCDESTROY:
        if (tCurrentPicture == picture) tCurrentPicture = nullptr;
        removePicture(picture);
        break;
    default:
        break;
    }
    return DefWindowProcW(picture, message, wParam, lParam);
}

ATOM pictureClass() {
    static ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &pictureProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = kPictureClassName;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

//--- drawing helpers -----------------------------------------------------------

// Runs draw(dc) on the picture's bitmap under its lock; false for no picture.
template <typename Draw> bool withPicture(HWND picture, Draw draw) {
    std::shared_ptr<PictureState> state = findPicture(picture);
    if (!state) return false;
    std::lock_guard<std::recursive_mutex> lock(state->lock);
    draw(state->dc, *state);
    return true;
}

HBRUSH createFillBrush(const BoxStyle& style) {
    switch (style.fill) {
    case Fill::Solid:
        return CreateSolidBrush(style.fillColour);
    case Fill::Hatch:
        return CreateHatchBrush(style.hatch, style.fillColour);
    case Fill::None:
        break;
    }
    return nullptr;
}

HFONT orDefaultFont(HFONT font) {
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool writeBmp(const std::string& path, int width, int height, const std::vector<BYTE>& rows) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height; // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(rows.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;

    HANDLE out = CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof(file), &written, nullptr) && written == sizeof(file) &&
              WriteFile(out, &info, sizeof(info), &written, nullptr) && written == sizeof(info) &&
              WriteFile(out, rows.data(), info.biSizeImage, &written, nullptr) &&
              written == info.biSizeImage;
    CloseHandle(out);
    if (!ok) DeleteFileW(toWide(path).c_str());
    return ok;
}

int bmpStride(int width) {
    return (width * 3 + 3) & ~3;
}

} // namespace

//--- PictureState --------------------------------------------------------------------

PictureState::~PictureState() {
    if (dc) {
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
}

bool PictureState::resize(int newWidth, int newHeight) {
    if (dc && newWidth == width && newHeight == height) return true;
    if (!dc) {
        dc = CreateCompatibleDC(nullptr);
        if (!dc) return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = std::max(newWidth, 1);
    info.bmiHeader.biHeight = -std::max(newHeight, 1); // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* newBits = nullptr;
    HBITMAP newBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &newBits, nullptr, 0);
    if (!newBitmap) return false;
    std::memset(newBits, 0xFF,
                static_cast<size_t>(std::max(newWidth, 1)) * std::max(newHeight, 1) * 4);
    if (bitmap) {
        MemoryDC copy;
        ScopedSelect select(copy.get(), newBitmap);
        BitBlt(copy.get(), 0, 0, std::min(width, newWidth), std::min(height, newHeight), dc, 0, 0,
               SRCCOPY);
    }
    HGDIOBJ previous = SelectObject(dc, newBitmap);
    if (!oldBitmap) oldBitmap = previous;
    if (bitmap) DeleteObject(bitmap);
    bitmap = newBitmap;
    bits = newBits;
    width = newWidth;
    height = newHeight;
    return true;
}

std::shared_ptr<PictureState> findPicture(HWND picture) {
    if (!picture) picture = tCurrentPicture;
    if (!picture) return nullptr;
    std::lock_guard<std::mutex> lock(gPicturesLock);
    auto it = gPictures.find(picture);
    return it == gPictures.end() ? nullptr : it->second;
}

//--- the control ----------------------------------------------------------------------

HWND createPicture(HWND parent, int controlId, int x, int y, int width, int height,
                   DWORD extraStyle) {
    if (!pictureClass()) return nullptr;
    return CreateWindowExW(0, kPictureClassName, L"", WS_CHILD | WS_VISIBLE | extraStyle, x, y,
                           width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                           GetModuleHandleW(nullptr), nullptr);
}

HWND selectPicture(HWND dialog, int controlId) {
    HWND picture = GetDlgItem(dialog, controlId);
    if (!picture || !findPicture(picture)) return nullptr;
    tCurrentPicture = picture;
    return picture;
}

HWND currentPicture() {
    return tCurrentPicture;
}

void clearPicture(HWND picture, COLORREF colour) {
    withPicture(picture, [&](HDC dc, const PictureState& state) {
        GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
        RECT all{0, 0, state.width, state.height};
        FillRect(dc, &all, brush.get());
    });
}

bool drawBitmapResource(HWND picture, const std::string& name, int x, int y, int width,
                        int height) {
    GdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(LoadImageW(
        GetModuleHandleW(nullptr), toWide(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!bitmap.get()) return false;
    BITMAP info{};
    GetObjectW(bitmap.get(), sizeof(info), &info);
    return withPicture(picture, [&](HDC dc, const PictureState&) {
        MemoryDC source;
        ScopedSelect select(source.get(), bitmap.get());
        if (width == info.bmWidth && height == info.bmHeight) {
            BitBlt(dc, x, y, width, height, source.get(), 0, 0, SRCCOPY);
            return;
        }
        int oldMode = SetStretchBltMode(dc, HALFTONE);
        POINT oldOrigin;
        SetBrushOrgEx(dc, 0, 0, &oldOrigin);
        StretchBlt(dc, x, y, width, height, source.get(), 0, 0, info.bmWidth, info.bmHeight,
                   SRCCOPY);
        SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
        SetStretchBltMode(dc, oldMode);
    });
}

void drawBox(HWND picture, int left, int top, int right, int bottom, const BoxStyle& style) {
    withPicture(picture, [&](HDC dc, const PictureState&) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, style.outline));
        GdiObject<HBRUSH> brush(createFillBrush(style));
        ScopedSelect selectPen(dc, pen.get());
        ScopedSelect selectBrush(dc, brush.get() ? static_cast<HGDIOBJ>(brush.get())
                                                 : GetStockObject(NULL_BRUSH));
        // The gaps of a hatch show what is under the box.
        int oldMode = SetBkMode(dc, TRANSPARENT);
        if (style.corner > 0)
            RoundRect(dc, left, top, right, bottom, style.corner, style.corner);
        else
            Rectangle(dc, left, top, right, bottom);
        SetBkMode(dc, oldMode);
    });
}

void drawEllipse(HWND picture, int left, int top, int right, int bottom, COLORREF outline,
                 COLORREF fill) {
    withPicture(picture, [&](HDC dc, const PictureState&) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, outline));
        GdiObject<HBRUSH> brush(CreateSolidBrush(fill));
        ScopedSelect selectPen(dc, pen.get());
        ScopedSelect selectBrush(dc, brush.get());
        Ellipse(dc, left, top, right, bottom);
    });
}

void drawPie(HWND picture, int left, int top, int right, int bottom, double start, double end,
             COLORREF colour) {
    withPicture(picture, [&](HDC dc, const PictureState&) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
        GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
        ScopedSelect selectPen(dc, pen.get());
        ScopedSelect selectBrush(dc, brush.get());
        double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        double reach = (right - left) + (bottom - top); // beyond the ellipse
        auto px = [&](double a) { return static_cast<int>(std::lround(cx + reach * std::cos(a))); };
        auto py = [&](double a) { return static_cast<int>(std::lround(cy - reach * std::sin(a))); };
        int oldDirection = SetArcDirection(dc, AD_COUNTERCLOCKWISE);
        Pie(dc, left, top, right, bottom, px(start), py(start), px(end), py(end));
        SetArcDirection(dc, oldDirection);
    });
}

void drawLine(HWND picture, int x1, int y1, int x2, int y2, COLORREF colour, int width) {
    withPicture(picture, [&](HDC dc, const PictureState&) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, width, colour));
        ScopedSelect selectPen(dc, pen.get());
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    });
}

void drawText(HWND picture, int x, int y, const std::string& text, COLORREF foreground,
              int background, HFONT font) {
    std::wstring wide = toWide(text);
    withPicture(picture, [&](HDC dc, const PictureState&) {
        ScopedSelect selectFont(dc, orDefaultFont(font));
        COLORREF oldText = SetTextColor(dc, foreground);
        int oldMode = SetBkMode(dc, background == kTransparent ? TRANSPARENT : OPAQUE);
        COLORREF oldBack = GetBkColor(dc);
        if (background != kTransparent) SetBkColor(dc, static_cast<COLORREF>(background));
        TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
        SetBkColor(dc, oldBack);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldText);
    });
}

SIZE textSize(HWND picture, const std::string& text, HFONT font) {
    SIZE size{0, 0};
    std::wstring wide = toWide(text);
    withPicture(picture, [&](HDC dc, const PictureState&) {
        ScopedSelect selectFont(dc, orDefaultFont(font));
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    });
    return size;
}

SIZE pictureSize(HWND picture) {
    SIZE size{0, 0};
    withPicture(picture, [&](HDC, const PictureState& state) {
        size = {state.width, state.height};
    });
    return size;
}

COLORREF picturePixel(HWND picture, int x, int y) {
    COLORREF colour = CLR_INVALID;
    withPicture(picture, [&](HDC dc, const PictureState& state) {
        if (x >= 0 && y >= 0 && x < state.width && y < state.height) colour = GetPixel(dc, x, y);
    });
    return colour;
}

void redrawPicture(HWND picture) {
    if (!picture) picture = tCurrentPicture;
    if (picture) InvalidateRect(picture, nullptr, FALSE);
}

bool savePictureAsBmp(HWND picture, const std::string& path) {
    int width = 0, height = 0;
    std::vector<BYTE> rows;
    bool found = withPicture(picture, [&](HDC, const PictureState& state) {
        GdiFlush();
        width = state.width;
        height = state.height;
        int stride = bmpStride(width);
        rows.assign(static_cast<size_t>(stride) * height, 0);
        const BYTE* pixels = static_cast<const BYTE*>(state.bits);
        for (int y = 0; y < height; ++y) {
            const BYTE* from = pixels + static_cast<size_t>(y) * width * 4; // top-down BGRA
            BYTE* to = rows.data() + static_cast<size_t>(height - 1 - y) * stride;
            for (int x = 0; x < width; ++x)
                std::memcpy(to + x * 3, from + x * 4, 3);
        }
    });
    return found && width > 0 && height > 0 && writeBmp(path, width, height, rows);
}

bool saveBitmapAsBmp(HBITMAP bitmap, const std::string& path) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return false;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = info.bmHeight; // bottom-up, as the file wants
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<BYTE> rows(static_cast<size_t>(bmpStride(info.bmWidth)) * info.bmHeight);
    HDC screen = GetDC(nullptr);
    int copied = GetDIBits(screen, bitmap, 0, info.bmHeight, rows.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return copied == info.bmHeight && writeBmp(path, info.bmWidth, info.bmHeight, rows);
}

} // namespace tansy
