#include "ui/splash_preview.h"

#include <algorithm>
#include <cstdio>

namespace tansy {

PreviewRectF splashPicturePlace(double width, double height) {
    double w = width, h = height;
    if (width <= 0 || height <= 0)
        return {kSplashPreviewWidth / 2.0, kSplashPreviewHeight / 2.0, 0, 0};
    if (width >= height) {
        w = std::min(108.0, width);
        h = height * w / width;
    } else {
        h = std::min(172.0, height);
        w = width * h / height;
    }
    return {(kSplashPreviewWidth - w) / 2, (kSplashPreviewHeight - h) / 2, w, h};
}

std::string splashTimeLabel(int milliseconds) {
    const int whole = milliseconds / 1000;
    const int rest = milliseconds % 1000;
    std::string text = std::to_string(whole);
    if (rest != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", rest);
        std::string fraction = digits;
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + "s";
}

MessageLines splitLoadingMessage(const std::string& message, const TextWidth& width) {
    MessageLines lines{message, ""};
    while (!lines.first.empty() && width(lines.first) >= 74) {
        const size_t blank = lines.first.rfind(' ');
        std::string moved;
        if (blank != std::string::npos) {
            moved = lines.first.substr(blank + 1);
            lines.first.erase(blank);
            lines.second = lines.second.empty() ? moved : moved + " " + lines.second;
        } else {
            lines.second.insert(0, 1, lines.first.back());
            lines.first.pop_back();
        }
    }
    while (!lines.second.empty() && width(lines.second) >= 74)
        lines.second.pop_back();
    return lines;
}

std::string repeatIndicator(const std::string& indicator, const TextWidth& width) {
    if (indicator.empty()) return {};
    std::string text = indicator;
    // A text that measures nothing (a blank in a font without it) would
    // never grow wide enough; 60 repetitions is more than any real one takes.
    for (int guard = 0; width(text) < 60 && guard < 60; ++guard)
        text += indicator;
    return text;
}

} // namespace tansy
