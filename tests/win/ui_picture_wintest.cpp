#include "ui/picture_win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "png_file_win.h"
#include "ui_test_support.h"

namespace tansy {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Writes a PNG of one colour (ARGB) with GDI+.
bool writePng(const std::string& path, int width, int height, Gdiplus::ARGB colour) {
    if (!startImaging()) return false;
    return wintest::writePngFile(
        path, width, height,
        std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), colour));
}

// Pixels in [left, right) x [top, bottom) of the picture equal to colour.
int countPixels(HWND picture, int left, int top, int right, int bottom, COLORREF colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (picturePixel(picture, x, y) == colour) ++count;
    return count;
}

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startImaging());
        picture_ = createPicture(host_.get(), 1001, 0, 0, 200, 120);
        ASSERT_NE(picture_, nullptr);
    }
    test::HostWindow host_{200, 120};
    HWND picture_ = nullptr;
};

TEST_F(PictureTest, StartsWhiteAtItsOwnSize) {
    SIZE size = pictureSize(picture_);
    EXPECT_EQ(size.cx, 200);
    EXPECT_EQ(size.cy, 120);
    EXPECT_EQ(countPixels(picture_, 0, 0, 200, 120, kWhite), 200 * 120);
    EXPECT_EQ(picturePixel(picture_, 200, 0), CLR_INVALID);
    // A window that is no picture has no bitmap and takes no drawing.
    EXPECT_EQ(pictureSize(host_.get()).cx, 0);
    clearPicture(host_.get(), kRed);
    EXPECT_EQ(selectPicture(host_.get(), 9999), nullptr);
}

TEST_F(PictureTest, ClearBoxesAndLinesHitTheirPixels) {
    clearPicture(picture_, kRed);
    EXPECT_EQ(picturePixel(picture_, 199, 119), kRed);

    BoxStyle solid;
    solid.outline = kBlack;
    solid.fillColour = kBlue;
    drawBox(picture_, 10, 10, 50, 40, solid);
    EXPECT_EQ(picturePixel(picture_, 10, 10), kBlack); // outline
    EXPECT_EQ(picturePixel(picture_, 49, 39), kBlack); // last pixel of the outline
    EXPECT_EQ(picturePixel(picture_, 30, 25), kBlue);  // inside
    EXPECT_EQ(picturePixel(picture_, 50, 40), kRed);   // right and bottom excluded

    BoxStyle rounded = solid;
    rounded.corner = 20;
    drawBox(picture_, 60, 10, 100, 50, rounded);
    EXPECT_EQ(picturePixel(picture_, 60, 10), kRed); // the corner is cut
    EXPECT_EQ(picturePixel(picture_, 80, 10), kBlack);
    EXPECT_EQ(picturePixel(picture_, 80, 30), kBlue);

    BoxStyle outlineOnly;
    outlineOnly.outline = kBlack;
    outlineOnly.fill = Fill::None;
    drawBox(picture_, 110, 10, 130, 30, outlineOnly);
    EXPECT_EQ(picturePixel(picture_, 110, 20), kBlack);
    EXPECT_EQ(picturePixel(picture_, 120, 20), kRed);

    drawLine(picture_, 0, 100, 100, 100, kGreen);
    EXPECT_EQ(picturePixel(picture_, 0, 100), kGreen);
    EXPECT_EQ(picturePixel(picture_, 99, 100), kGreen);
    EXPECT_EQ(picturePixel(picture_, 100, 100), kRed); // the end point is left out
    EXPECT_EQ(picturePixel(picture_, 50, 101), kRed);
}

TEST_F(PictureTest, AHatchedBoxLeavesTheBackgroundBetweenItsLines) {
    BoxStyle hatch;
    hatch.outline = kWhite;
    hatch.fill = Fill::Hatch;
    hatch.fillColour = RGB(220, 220, 220);
    hatch.hatch = HS_BDIAGONAL;
    clearPicture(picture_, kBlue);
    drawBox(picture_, 0, 0, 72, 72, hatch);
    int lines = countPixels(picture_, 1, 1, 71, 71, RGB(220, 220, 220));
    int gaps = countPixels(picture_, 1, 1, 71, 71, kBlue);
    EXPECT_GT(lines, 70 * 70 / 16);
    EXPECT_GT(gaps, 70 * 70 / 2);
    EXPECT_EQ(lines + gaps, 70 * 70);
}

TEST_F(PictureTest, EllipsesAndPieSectors) {
    drawEllipse(picture_, 0, 0, 100, 100, kBlack, kBlue);
    EXPECT_EQ(picturePixel(picture_, 50, 50), kBlue);
    EXPECT_EQ(picturePixel(picture_, 2, 2), kWhite); // outside the disc
    clearPicture(picture_, kWhite);
    // From 12 o'clock counter-clockwise to 9 o'clock: the upper left quarter.
    drawPie(picture_, 0, 0, 100, 100, kPi / 2, kPi, kRed);
    EXPECT_EQ(picturePixel(picture_, 30, 30), kRed);
    EXPECT_EQ(picturePixel(picture_, 70, 30), kWhite);
    EXPECT_EQ(picturePixel(picture_, 30, 70), kWhite);
    EXPECT_EQ(picturePixel(picture_, 70, 70), kWhite);
}

TEST_F(PictureTest, TextWithAnOpaqueOrATransparentBackground) {
    clearPicture(picture_, kRed);
    SIZE size = textSize(picture_, "Hello", nullptr);
    ASSERT_GT(size.cx, 10);
    ASSERT_GT(size.cy, 5);
    drawText(picture_, 10, 10, "Hello", kBlack, static_cast<int>(kWhite), nullptr);
    int area = size.cx * size.cy;
    int opaqueWhite = countPixels(picture_, 10, 10, 10 + size.cx, 10 + size.cy, kWhite);
    EXPECT_GT(opaqueWhite, area / 2);

    drawText(picture_, 10, 60, "Hello", kBlack, kTransparent, nullptr);
    int red = countPixels(picture_, 10, 60, 10 + size.cx, 60 + size.cy, kRed);
    int white = countPixels(picture_, 10, 60, 10 + size.cx, 60 + size.cy, kWhite);
    EXPECT_EQ(white, 0);
    EXPECT_GT(red, area / 2);
    EXPECT_LT(red, area); // some ink
}

TEST_F(PictureTest, BitmapResourcesAtTheirSizeAndScaled) {
    HBITMAP original = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), L"ICO72", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(original, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, original);
    ASSERT_TRUE(drawBitmapResource(picture_, "ICO72", 100, 20, 72, 72));
    for (POINT p : {POINT{0, 0}, POINT{36, 36}, POINT{71, 71}, POINT{10, 60}})
        EXPECT_EQ(picturePixel(picture_, 100 + p.x, 20 + p.y), GetPixel(dc, p.x, p.y));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(original);

    clearPicture(picture_, kMagenta);
    ASSERT_TRUE(drawBitmapResource(picture_, "ICO72", 0, 0, 36, 36));
    EXPECT_LT(countPixels(picture_, 0, 0, 36, 36, kMagenta), 36 * 36 / 10);
    EXPECT_EQ(picturePixel(picture_, 36, 0), kMagenta);
    EXPECT_EQ(picturePixel(picture_, 0, 36), kMagenta);

    EXPECT_FALSE(drawBitmapResource(picture_, "NO_SUCH_BITMAP", 0, 0, 10, 10));
}

TEST_F(PictureTest, SavedAsBmpHoldsTheSamePixels) {
    clearPicture(picture_, kBlue);
    drawLine(picture_, 0, 0, 200, 0, kRed);
    std::string path = test::tempFolder() + "picture.bmp";
    ASSERT_TRUE(savePictureAsBmp(picture_, path));
    HBITMAP saved = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(saved, nullptr);
    BITMAP info{};
    GetObjectW(saved, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 200);
    EXPECT_EQ(info.bmHeight, 120);
    EXPECT_EQ(info.bmBitsPixel, 24);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, saved);
    EXPECT_EQ(GetPixel(dc, 5, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 119), kBlue);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(saved);
    DeleteFileA(path.c_str());
    EXPECT_FALSE(savePictureAsBmp(picture_, test::tempFolder() + "no\\such\\folder\\x.bmp"));
}

TEST_F(PictureTest, NotifyStyleReportsClicksAndDoubleClicks) {
    HWND button = createPicture(host_.get(), 1002, 150, 0, 24, 24, SS_NOTIFY);
    host_.events().clear();
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_EQ(host_.events().size(), 2u);
    EXPECT_EQ(host_.events()[0].id, 1002);
    EXPECT_EQ(host_.events()[0].code, 0);
    EXPECT_EQ(host_.events()[1].code, 1);
    // Without the style the mouse goes through to the window below.
    EXPECT_EQ(SendMessageW(picture_, WM_NCHITTEST, 0, MAKELPARAM(110, 110)), HTTRANSPARENT);
    EXPECT_NE(SendMessageW(button, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(PictureTest, GraphicsForPictureDrawsAnImageAndSelectsTheTarget) {
    std::string path = test::tempFolder() + "green.png";
    ASSERT_TRUE(writePng(path, 10, 10, 0xFF00A000));
    GdiplusImage image = loadImageFile(path);
    ASSERT_TRUE(image);
    {
        PictureGraphics graphics = graphicsForPicture(host_.get(), 1001);
        ASSERT_TRUE(graphics);
        EXPECT_TRUE(graphics.drawImage(image, 20, 20, 40, 40));
    }
    EXPECT_EQ(currentPicture(), picture_);
    EXPECT_EQ(picturePixel(picture_, 40, 40), kGreen);
    EXPECT_EQ(picturePixel(picture_, 70, 40), kWhite);
    // 0 uses the current target.
    clearPicture(nullptr, kRed);
    EXPECT_EQ(picturePixel(picture_, 40, 40), kRed);
    // The loaded image keeps no hold on its file.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(PictureTest, DrawImageFileFallsBackToTheResource) {
    std::string path = test::tempFolder() + "blue.png";
    ASSERT_TRUE(writePng(path, 20, 20, 0xFF0000FF));
    clearPicture(picture_, kMagenta);
    EXPECT_TRUE(drawImageFile(picture_, path, 0, 0, 72, 72, "ICO72"));
    EXPECT_EQ(picturePixel(picture_, 36, 36), kBlue);
    EXPECT_FALSE(drawImageFile(picture_, path + ".missing", 100, 0, 72, 72, "ICO72"));
    EXPECT_LT(countPixels(picture_, 100, 0, 172, 72, kMagenta), 72 * 72 / 10);
    DeleteFileA(path.c_str());
}

TEST(LoadBuiltInJpeg, TwiceInARowReplacesTheFileAndGivesAnImageEachTime) {
    HRSRC resource = FindResourceW(nullptr, L"POWERED", MAKEINTRESOURCEW(10));
    ASSERT_NE(resource, nullptr);
    DWORD size = SizeofResource(nullptr, resource);
    char temp[MAX_PATH] = "";
    GetEnvironmentVariableA("TEMP", temp, MAX_PATH);
    std::string file = std::string(temp) + "\\tansy_wintests\\POWERED.jpg";
    DeleteFileA(file.c_str());

    GdiplusImage first = loadBuiltInJpeg("POWERED");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.width(), 660u);
    EXPECT_EQ(first.height(), 660u);
    GdiplusImage second = loadBuiltInJpeg("POWERED"); // while the first is still held
    ASSERT_TRUE(second);
    std::ifstream written(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), size);

    GdiplusImage named = loadBuiltInJpeg("POWERED", "TansyAPK");
    EXPECT_TRUE(named);
    EXPECT_NE(GetFileAttributesA((std::string(temp) + "\\TansyAPK\\POWERED.jpg").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(loadBuiltInJpeg("NO_SUCH_DATA"));
}

//--- the dropped icon ------------------------------------------------------------

class IconDropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(startImaging());
        label_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 100, 10, 300, 20, screen_.get(),
                                 reinterpret_cast<HMENU>(kIconMessageId), nullptr, nullptr);
        icon_ = createPicture(screen_.get(), kIconPictureId, 10, 10, 72, 72);
        folder_ = test::tempFolder();
        ASSERT_TRUE(writePng(folder_ + "square.png", 100, 100, 0xFFFF0000));
        ASSERT_TRUE(writePng(folder_ + "wide.png", 100, 50, 0xFF0000FF));
        std::ofstream(folder_ + "notes.txt") << "not an image";
    }
    IconDrop drop(const std::string& name) {
        return onIconDropped(screen_.get(), folder_ + name, "Invalid image format",
                             "Please use a square image", iconPath_);
    }
    test::HostWindow screen_{420, 100};
    HWND label_ = nullptr;
    HWND icon_ = nullptr;
    std::string folder_;
    std::string iconPath_;
};

TEST_F(IconDropTest, ASquareImageIsShownAt72AndBecomesTheIcon) {
    ShowWindow(label_, SW_SHOW);
    EXPECT_EQ(drop("square.png"), IconDrop::Accepted);
    EXPECT_EQ(iconPath_, folder_ + "square.png");
    EXPECT_FALSE(IsWindowVisible(label_));
    EXPECT_EQ(countPixels(icon_, 0, 0, 72, 72, kRed), 72 * 72);
    // The file stays free for the user.
    EXPECT_TRUE(DeleteFileA((folder_ + "square.png").c_str()));
}

TEST_F(IconDropTest, ANonSquareImageAsksForASquareOneAndKeepsTheIcon) {
    ASSERT_EQ(drop("square.png"), IconDrop::Accepted);
    EXPECT_EQ(drop("wide.png"), IconDrop::NotSquare);
    EXPECT_EQ(iconPath_, folder_ + "square.png");
    EXPECT_TRUE(IsWindowVisible(label_));
    EXPECT_EQ(test::windowText(label_), L"Please use a square image");
    EXPECT_EQ(picturePixel(icon_, 36, 36), kRed); // the previous icon stays
}

TEST_F(IconDropTest, AFileThatIsNoImageShowsTheFormatMessage) {
    EXPECT_EQ(drop("notes.txt"), IconDrop::NotAnImage);
    EXPECT_EQ(test::windowText(label_), L"Invalid image format");
    EXPECT_TRUE(IsWindowVisible(label_));
    EXPECT_TRUE(iconPath_.empty());
    EXPECT_EQ(drop("missing.png"), IconDrop::NotAnImage);
    // A path longer than the project can store is refused, not cut.
    EXPECT_EQ(onIconDropped(screen_.get(), folder_ + std::string(300, 'a') + ".png", "Invalid",
                            "Square", iconPath_),
              IconDrop::NotAnImage);
    EXPECT_TRUE(iconPath_.empty());
}

//--- a screenshot of a picture as the screens draw them --------------------------

TEST(PictureScreenshot, TilesTextAndPictures) {
    test::HostWindow window(360, 160, L"Pictures");
    HWND picture = createPicture(window.get(), 1001, 0, 0, 360, 160);
    ASSERT_NE(picture, nullptr);
    clearPicture(picture, kWhite);
    BoxStyle tile;
    tile.outline = RGB(200, 200, 200);
    tile.corner = 30;
    drawBox(picture, 10, 10, 82, 82, tile);
    drawBitmapResource(picture, "ICO72", 10, 10, 72, 72);
    drawText(picture, 20, 84, "My app", kBlack, static_cast<int>(kWhite), nullptr);
    drawBox(picture, 100, 10, 172, 82, tile);
    BoxStyle empty;
    empty.outline = kWhite;
    empty.fill = Fill::Hatch;
    empty.fillColour = RGB(220, 220, 220);
    empty.corner = 30;
    drawBox(picture, 101, 11, 171, 81, empty);
    drawEllipse(picture, 200, 10, 271, 80, RGB(195, 175, 150), RGB(195, 175, 150));
    // 40 percent clockwise from 12 o'clock, as the start-up progress ring shows it.
    drawPie(picture, 200, 10, 271, 80, kPi / 2 + 2 * kPi * (1 - 0.4), kPi / 2, RGB(7, 99, 164));
    drawEllipse(picture, 212, 22, 259, 69, RGB(195, 175, 150), kWhite);
    drawText(picture, 222, 38, "40%", RGB(7, 99, 164), kTransparent, nullptr);
    drawLine(picture, 10, 120, 340, 120, RGB(106, 127, 86));
    drawLine(picture, 10, 121, 340, 121, RGB(0, 13, 0));
    GdiplusImage powered = loadBuiltInJpeg("POWERED");
    graphicsOnPicture(picture).drawImage(powered, 290, 10, 60, 60);
    redrawPicture(picture);
    test::pump(100);
    EXPECT_TRUE(test::saveScreenshot(window.get(), "picture"));
}

} // namespace
} // namespace tansy
