// Pictures: child controls that keep an off-screen bitmap of their own size
// and paint from it. Every drawing goes to that bitmap and shows on the next
// redraw (redrawPicture). Also the GDI+ pieces that draw image files into
// them: the GDI+ start, images, drawing surfaces, the built-in JPEG and the
// icon dropped on the app-details screen.
//
// Drawing may come from a worker thread (the splash screen's progress ring)
// while the GUI thread paints: each picture serialises its drawing and
// painting with a lock of its own.
#pragma once

#include <windows.h>
#include <objidl.h> // gdiplus.h needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <memory>
#include <mutex>
#include <string>

namespace tansy {

struct RgbaImage;

//--- GDI+ ------------------------------------------------------------------

// Starts GDI+ (input version 1) for the process; later calls only report
// whether the first start worked. GDI+ is never shut down.
bool startImaging();

// Owns one GDI+ image (disposed on destruction).
class GdiplusImage {
  public:
    GdiplusImage() = default;
    explicit GdiplusImage(Gdiplus::GpImage* image) : image_(image) {}
    ~GdiplusImage() { reset(); }
    GdiplusImage(GdiplusImage&& other) noexcept : image_(other.release()) {}
    GdiplusImage& operator=(GdiplusImage&& other) noexcept;
    GdiplusImage(const GdiplusImage&) = delete;
    GdiplusImage& operator=(const GdiplusImage&) = delete;

    Gdiplus::GpImage* get() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }
    Gdiplus::GpImage* release();
    void reset(Gdiplus::GpImage* image = nullptr);
    unsigned width() const;
    unsigned height() const;

  private:
    Gdiplus::GpImage* image_ = nullptr;
};

// Loads an image file (BMP, PNG, JPEG, GIF, ICO ...); no image when the file
// is missing, unreadable or of no known format. path is ANSI.
GdiplusImage loadImageFile(const std::string& path);

// Loads an image file and returns it scaled to width x height (the file is
// closed again at once); no image when it does not load.
GdiplusImage loadImageScaled(const std::string& path, int width, int height);

// A GDI+ image of the RGBA pixels of ui/picture_scaling.h; no image for an
// empty one.
GdiplusImage imageFromRgba(const RgbaImage& pixels);

// Writes the raw data resource name to TEMP\programName\name.jpg (creating
// the folder, replacing an old file) and loads it. An empty programName
// means the program file's name without extension. No image when the
// resource is missing or the file cannot be written or loaded.
GdiplusImage loadBuiltInJpeg(const std::string& name,
                             const std::string& programName = std::string());

// A GDI+ drawing surface on a picture's bitmap. Holds the picture's lock
// while it lives, so keep it for one drawing only.
class PictureGraphics {
  public:
    PictureGraphics() = default;
    PictureGraphics(PictureGraphics&& other) noexcept;
    PictureGraphics& operator=(PictureGraphics&& other) noexcept;
    PictureGraphics(const PictureGraphics&) = delete;
    PictureGraphics& operator=(const PictureGraphics&) = delete;
    ~PictureGraphics();

    Gdiplus::GpGraphics* get() const { return graphics_; }
    explicit operator bool() const { return graphics_ != nullptr; }
    // Draws image scaled into (x, y, width, height); false when nothing was drawn.
    bool drawImage(const GdiplusImage& image, int x, int y, int width, int height);

  private:
    friend PictureGraphics graphicsOnPicture(HWND picture);
    void close();
    std::shared_ptr<void> owner_; // keeps the picture's bitmap alive
    std::unique_lock<std::recursive_mutex> lock_;
    Gdiplus::GpGraphics* graphics_ = nullptr;
};

// With a dialog, makes its picture control controlId the current drawing
// target first; returns a surface on the current target's bitmap (empty when
// there is no target).
PictureGraphics graphicsForPicture(HWND dialog, int controlId);
// A surface on the given picture (0: the current target) without changing
// the current target.
PictureGraphics graphicsOnPicture(HWND picture);

//--- the picture control ---------------------------------------------------

// Window class of picture controls.
extern const wchar_t kPictureClassName[];

// Creates a picture control of the given client size, cleared to white. With
// SS_NOTIFY in extraStyle it reports a click (WM_COMMAND code 0, STN_CLICKED)
// and a double click (code 1, STN_DBLCLK) to its parent with its id;
// without it, mouse input goes through to the parent. 0 on failure.
HWND createPicture(HWND parent, int controlId, int x, int y, int width, int height,
                   DWORD extraStyle = 0);

// The current drawing target belongs to the calling thread. selectPicture
// makes picture controlId of dialog the target and returns it (0 and no
// change when that control is no picture).
HWND selectPicture(HWND dialog, int controlId);
HWND currentPicture();

// Every drawing function below takes the picture control; 0 means the
// current drawing target. Coordinates are pixels of the picture, colours
// COLORREF values (RGB()). Nothing is drawn on a window that is no picture.

// A background colour that leaves what is under the text.
constexpr int kTransparent = -2;

enum class Fill { None, Solid, Hatch };

struct BoxStyle {
    COLORREF outline = RGB(0, 0, 0);
    Fill fill = Fill::Solid;
    COLORREF fillColour = RGB(255, 255, 255);
    int hatch = HS_BDIAGONAL; // a HS_ value, for Fill::Hatch
    int corner = 0;           // width and height of the rounded corners; 0 square
};

void clearPicture(HWND picture, COLORREF colour);
// Draws bitmap resource name of the program file scaled into the rectangle;
// false when there is no such resource.
bool drawBitmapResource(HWND picture, const std::string& name, int x, int y, int width, int height);
// Rectangle (left, top)-(right, bottom), right and bottom excluded.
void drawBox(HWND picture, int left, int top, int right, int bottom, const BoxStyle& style);
// Ellipse inscribed in the rectangle, outlined and filled.
void drawEllipse(HWND picture, int left, int top, int right, int bottom, COLORREF outline,
                 COLORREF fill);
// Sector of the ellipse in the rectangle, from angle start counter-clockwise
// to angle end (radians from 3 o'clock), outlined and filled in colour.
void drawPie(HWND picture, int left, int top, int right, int bottom, double start, double end,
             COLORREF colour);
// A line from (x1, y1) to (x2, y2), the end point excluded.
void drawLine(HWND picture, int x1, int y1, int x2, int y2, COLORREF colour, int width = 1);
// ANSI text with its top left at (x, y); background is a COLORREF or
// kTransparent; font 0 is the default GUI font.
void drawText(HWND picture, int x, int y, const std::string& text, COLORREF foreground,
              int background, HFONT font);
SIZE textSize(HWND picture, const std::string& text, HFONT font);
// Size of the picture's bitmap; {0, 0} for no picture.
SIZE pictureSize(HWND picture);
// The bitmap's pixel at (x, y); CLR_INVALID outside it.
COLORREF picturePixel(HWND picture, int x, int y);
// Makes what was drawn visible (invalidates the control).
void redrawPicture(HWND picture);
// Writes the bitmap as a 24-bit BMP file (ANSI path); false on failure.
bool savePictureAsBmp(HWND picture, const std::string& path);
// The same for any bitmap (screen captures, for instance).
bool saveBitmapAsBmp(HBITMAP bitmap, const std::string& path);

// Loads an image file and draws it into the rectangle; when it does not load,
// draws the bitmap resource fallback there instead. True when the file was
// drawn.
bool drawImageFile(HWND picture, const std::string& path, int x, int y, int width, int height,
                   const std::string& fallback);

//--- the icon dropped on the app-details screen ----------------------------

constexpr int kIconMessageId = 1012; // the screen's message label
constexpr int kIconPictureId = 1013; // the screen's 72x72 icon picture

enum class IconDrop { Accepted, NotAnImage, NotSquare };

// Handles one image file dropped on screen: hides the message label, loads
// the file; a file that is no image shows notAnImageText in the label, a
// non-square one notSquareText; a square image is drawn at 72x72 on white in
// the icon picture and its path stored in iconPath (which is left alone
// otherwise). The accepted image is kept until the next drop.
IconDrop onIconDropped(HWND screen, const std::string& path, const std::string& notAnImageText,
                       const std::string& notSquareText, std::string& iconPath);

} // namespace tansy
