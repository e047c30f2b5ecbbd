#include "net/progress_ring_win.h"

#include "language/language.h"
#include "ui/picture_win.h"

#include <atomic>
#include <string>

namespace tansy {
namespace {

std::atomic<HWND> gPicture{nullptr};
std::atomic<HFONT> gFont{nullptr};

constexpr int kUpdatingLabel = 4;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBeige = RGB(195, 175, 150);
constexpr COLORREF kProgressBlue = RGB(7, 99, 164);
constexpr int kCentreX = 426;
constexpr double kPi = 3.14159265358979323846;

struct Rect {
    int left, top, right, bottom;
};
constexpr Rect kBox{343, 183, 510, 276};
constexpr int kBoxCorner = 10;
constexpr Rect kOuterDisc{390, 203, 461, 273};
constexpr Rect kInnerDisc{402, 215, 449, 262};
constexpr int kLabelTop = 187;
constexpr int kFigureTop = 234;

void writeCentred(HWND picture, const std::string& text, int top) {
    HFONT font = gFont.load();
    SIZE size = textSize(picture, text, font);
    drawText(picture, kCentreX - size.cx / 2, top, text, kProgressBlue, kWhite, font);
}

void drawInnerDisc(HWND picture) {
    drawEllipse(picture, kInnerDisc.left, kInnerDisc.top, kInnerDisc.right, kInnerDisc.bottom,
                kBeige, kWhite);
}

} // namespace

void setProgressPicture(HWND picture, HFONT font) {
    gFont = font;
    gPicture = picture;
}

void beginProgress() {
    HWND picture = gPicture.load();
    if (!picture) return;
    BoxStyle box;
    box.outline = kWhite;
    box.fillColour = kWhite;
    box.corner = kBoxCorner;
    drawBox(picture, kBox.left, kBox.top, kBox.right, kBox.bottom, box);
    writeCentred(picture, labelText(kUpdatingLabel), kLabelTop);
    drawEllipse(picture, kOuterDisc.left, kOuterDisc.top, kOuterDisc.right, kOuterDisc.bottom,
                kBeige, kBeige);
    drawInnerDisc(picture);
    redrawPicture(picture);
}

void showProgress(int percent) {
    HWND picture = gPicture.load();
    if (!picture) return;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    // The coloured sector runs counter-clockwise from its far edge back to
    // 12 o'clock, so it grows clockwise with the percentage.
    double from = kPi / 2 + 2 * kPi * (1 - percent / 100.0);
    if (percent > 0)
        drawPie(picture, kOuterDisc.left, kOuterDisc.top, kOuterDisc.right, kOuterDisc.bottom, from,
                kPi / 2 + 2 * kPi, kProgressBlue);
    drawInnerDisc(picture); // also wipes the figure drawn before
    writeCentred(picture, std::to_string(percent) + "%", kFigureTop);
    redrawPicture(picture);
}

} // namespace tansy
