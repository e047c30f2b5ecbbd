// The GDI+ side of pictures: the instance, images from files and from the
// program's resources, and drawing surfaces on a picture's bitmap.
#include "platform/program_file_win.h"
#include "ui/picture_win.h"

#include <cstddef>
#include <vector>

#include "ui/picture_scaling.h"
#include "ui/picture_state_win.h"
#include "platform/wide_text_win.h"

namespace tansy {

namespace gp = Gdiplus::DllExports;

namespace {

// A fully decoded copy of image: GDI+ keeps an image's file open as long as
// the image lives, and the files we load must stay free to be replaced
// (the built-in JPEG) or edited by the user (a dropped icon).
GdiplusImage decodedCopy(Gdiplus::GpImage* source) {
    UINT width = 0, height = 0;
    gp::GdipGetImageWidth(source, &width);
    gp::GdipGetImageHeight(source, &height);
    if (width == 0 || height == 0) return {};
    Gdiplus::GpBitmap* copy = nullptr;
    if (gp::GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0,
                                      PixelFormat32bppARGB, nullptr, &copy) != Gdiplus::Ok)
        return {};
    GdiplusImage result(copy);
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gp::GdipGetImageGraphicsContext(copy, &graphics) != Gdiplus::Ok) return {};
    Gdiplus::GpStatus drawn = gp::GdipDrawImageRectI(
        graphics, source, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
    gp::GdipDeleteGraphics(graphics);
    if (drawn != Gdiplus::Ok) return {};
    return result;
}

GdiplusImage loadImageFileWide(const std::wstring& path) {
    if (!startImaging() || path.empty()) return {};
    Gdiplus::GpImage* image = nullptr;
    if (gp::GdipLoadImageFromFile(path.c_str(), &image) != Gdiplus::Ok || !image) return {};
    GdiplusImage fromFile(image);
    return decodedCopy(fromFile.get());
}

bool writeWholeFile(const std::wstring& path, const void* data, DWORD size) {
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, data, size, &written, nullptr) && written == size;
    CloseHandle(out);
    return ok;
}

} // namespace

bool startImaging() {
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        input.GdiplusVersion = 1;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

//--- GdiplusImage --------------------------------------------------------------

GdiplusImage& GdiplusImage::operator=(GdiplusImage&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

Gdiplus::GpImage* GdiplusImage::release() {
    Gdiplus::GpImage* image = image_;
    image_ = nullptr;
    return image;
}

void GdiplusImage::reset(Gdiplus::GpImage* image) {
    if (image_) gp::GdipDisposeImage(image_);
    image_ = image;
}

unsigned GdiplusImage::width() const {
    UINT width = 0;
    if (image_) gp::GdipGetImageWidth(image_, &width);
    return width;
}

unsigned GdiplusImage::height() const {
    UINT height = 0;
    if (image_) gp::GdipGetImageHeight(image_, &height);
    return height;
}

GdiplusImage loadImageFile(const std::string& path) {
    return loadImageFileWide(toWide(path));
}

GdiplusImage loadBuiltInJpeg(const std::string& name, const std::string& programName) {
    HMODULE program = GetModuleHandleW(nullptr);
    std::wstring resourceName = toWide(name);
    HRSRC found = FindResourceW(program, resourceName.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = found ? SizeofResource(program, found) : 0;
    if (!data || size == 0) return {};

    wchar_t temp[MAX_PATH] = L"";
    DWORD length = GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring folder = std::wstring(temp) + L"\\" +
                          (programName.empty() ? programFileTitle() : toWide(programName)) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring file = folder + resourceName + L".jpg";
    DeleteFileW(file.c_str());
    if (!writeWholeFile(file, data, size)) return {};
    return loadImageFileWide(file);
}

//--- PictureGraphics ----------------------------------------------------------------

PictureGraphics::PictureGraphics(PictureGraphics&& other) noexcept
    : owner_(std::move(other.owner_)), lock_(std::move(other.lock_)), graphics_(other.graphics_) {
    other.graphics_ = nullptr;
}

PictureGraphics& PictureGraphics::operator=(PictureGraphics&& other) noexcept {
    if (this != &other) {
        close();
        owner_ = std::move(other.owner_);
        lock_ = std::move(other.lock_);
        graphics_ = other.graphics_;
        other.graphics_ = nullptr;
    }
    return *this;
}

PictureGraphics::~PictureGraphics() {
    close();
}

void PictureGraphics::close() {
    // The drawing is flushed to the bitmap before the lock goes.
    if (graphics_) gp::GdipDeleteGraphics(graphics_);
    graphics_ = nullptr;
    if (lock_.owns_lock()) lock_.unlock();
    lock_ = {};
    owner_.reset();
}

bool PictureGraphics::drawImage(const GdiplusImage& image, int x, int y, int width, int height) {
    if (!graphics_ || !image) return false;
    gp::GdipSetInterpolationMode(graphics_, Gdiplus::InterpolationModeHighQualityBicubic);
    gp::GdipSetPixelOffsetMode(graphics_, Gdiplus::PixelOffsetModeHalf);
    return gp::GdipDrawImageRectI(graphics_, image.get(), x, y, width, height) == Gdiplus::Ok;
}

PictureGraphics graphicsOnPicture(HWND picture) {
    PictureGraphics result;
    std::shared_ptr<PictureState> state = findPicture(picture);
    if (!state || !startImaging()) return result;
    std::unique_lock<std::recursive_mutex> lock(state->lock);
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gp::GdipCreateFromHDC(state->dc, &graphics) != Gdiplus::Ok) return result;
    result.owner_ = state;
    result.lock_ = std::move(lock);
    result.graphics_ = graphics;
    return result;
}

PictureGraphics graphicsForPicture(HWND dialog, int controlId) {
    if (dialog) selectPicture(dialog, controlId);
    return graphicsOnPicture(nullptr);
}

namespace {

// A PNG or JPEG file at least as large as the rectangle, decoded and shrunk
// in the program (see ui/picture_scaling.h): the system's decoder takes a
// large part of a second for a 1024 x 1024 icon. No image for any other
// file.
GdiplusImage scaledInProgram(const std::string& path, int width, int height) {
    RgbaImage scaled;
    if (!loadScaledPngOrJpeg(path, width, height, scaled)) return {};
    return imageFromRgba(scaled);
}

} // namespace

GdiplusImage imageFromRgba(const RgbaImage& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.pixels.size() <
            static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 4)
        return {};
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromScan0(pixels.width, pixels.height, 0, PixelFormat32bppARGB, nullptr,
                                      &bitmap) != Gdiplus::Ok)
        return {};
    GdiplusImage result(bitmap);
    Gdiplus::GpRect all(0, 0, pixels.width, pixels.height);
    Gdiplus::BitmapData data{};
    if (gp::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                               &data) != Gdiplus::Ok)
        return {};
    // GDI+ keeps a pixel as blue, green, red, alpha.
    const uint8_t* in = pixels.pixels.data();
    for (int y = 0; y < pixels.height; ++y) {
        BYTE* out = static_cast<BYTE*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < pixels.width; ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    gp::GdipBitmapUnlockBits(bitmap, &data);
    return result;
}

GdiplusImage loadImageScaled(const std::string& path, int width, int height) {
    std::wstring wide = toWide(path);
    if (!startImaging() || wide.empty() || width <= 0 || height <= 0) return {};
    if (GdiplusImage fast = scaledInProgram(path, width, height)) return fast;
    Gdiplus::GpImage* image = nullptr;
    if (gp::GdipLoadImageFromFile(wide.c_str(), &image) != Gdiplus::Ok || !image) return {};
    // The file stays open only while the source image lives, that is here.
    GdiplusImage source(image);
    Gdiplus::GpBitmap* scaled = nullptr;
    if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &scaled) !=
        Gdiplus::Ok)
        return {};
    GdiplusImage result(scaled);
    Gdiplus::GpGraphics* graphics = nullptr;
    if (gp::GdipGetImageGraphicsContext(scaled, &graphics) != Gdiplus::Ok) return {};
    gp::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBicubic);
    gp::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    Gdiplus::GpStatus drawn = gp::GdipDrawImageRectI(graphics, source.get(), 0, 0, width, height);
    gp::GdipDeleteGraphics(graphics);
    if (drawn != Gdiplus::Ok) return {};
    return result;
}

bool drawImageFile(HWND picture, const std::string& path, int x, int y, int width, int height,
                   const std::string& fallback) {
    // Scaled straight from the file: a full-size copy of a large image
    // would cost more than the decoding itself.
    GdiplusImage image = loadImageScaled(path, width, height);
    if (image && graphicsOnPicture(picture).drawImage(image, x, y, width, height)) return true;
    drawBitmapResource(picture, fallback, x, y, width, height);
    return false;
}

//--- the dropped icon ------------------------------------------------------------------

namespace {

// The image of the last accepted drop, held until the next drop.
GdiplusImage gDroppedIcon;

// The project record keeps at most 259 characters of the icon's path.
constexpr std::size_t kMaxIconPath = 259;

void showMessage(HWND label, const std::string& text) {
    SetWindowTextW(label, toWide(text).c_str());
    ShowWindow(label, SW_SHOW);
}

} // namespace

IconDrop onIconDropped(HWND screen, const std::string& path, const std::string& notAnImageText,
                       const std::string& notSquareText, std::string& iconPath) {
    HWND label = GetDlgItem(screen, kIconMessageId);
    ShowWindow(label, SW_HIDE);
    gDroppedIcon.reset();

    // A longer path could not be stored whole, and a cut one would name
    // another file; it is refused like any file that does not load.
    GdiplusImage image = path.size() <= kMaxIconPath ? loadImageFile(path) : GdiplusImage();
    if (!image) {
        showMessage(label, notAnImageText);
        return IconDrop::NotAnImage;
    }
    if (image.width() != image.height()) {
        showMessage(label, notSquareText);
        return IconDrop::NotSquare;
    }
    if (HWND picture = selectPicture(screen, kIconPictureId)) {
        clearPicture(picture, RGB(255, 255, 255));
        graphicsOnPicture(picture).drawImage(image, 0, 0, 72, 72);
        redrawPicture(picture);
    }
    iconPath = path;
    gDroppedIcon = std::move(image);
    return IconDrop::Accepted;
}

} // namespace tansy
