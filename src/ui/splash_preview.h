// The splash dialog's preview rules that need no window: where the picture
// goes in the 112 x 176 preview, the time label, the two lines of the
// loading message and the repeated loading indicator.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tansy {

inline constexpr int kSplashPreviewWidth = 112;
inline constexpr int kSplashPreviewHeight = 176;

struct PreviewRectF {
    double x, y, width, height;
};
// Centred, scaled down to fit 108 wide or 172 high, never enlarged.
PreviewRectF splashPicturePlace(double width, double height);

// "0s", "0.5s", "1.5s", "10s".
std::string splashTimeLabel(int milliseconds);

// Measures a text's width in pixels in the popup font.
using TextWidth = std::function<int(const std::string& text)>;

struct MessageLines {
    std::string first, second;
};
// The message on at most two lines under 74 pixels: words move to the second
// line from the end of the first, a single long word character by
// character; the second line is cut to fit.
MessageLines splitLoadingMessage(const std::string& message, const TextWidth& width);

// The indicator repeated until it is at least 60 pixels wide; empty stays empty.
std::string repeatIndicator(const std::string& indicator, const TextWidth& width);

} // namespace tansy
