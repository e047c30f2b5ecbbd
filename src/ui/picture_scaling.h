// Large pictures made small without the system's imaging: PNG and JPEG files
// decoded in the program, and shrunk by averaging. An icon file may be a
// 4000 x 4000 PNG; it is shown at 72 x 72, and the system's decoder takes a
// large part of a second for each such file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

// Pixels in rows from the top, 4 bytes each: red, green, blue and alpha
// (colours not premultiplied by alpha).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The size that a PNG or JPEG file's bytes announce; false for any other
// format or a header that cannot be read.
bool pngOrJpegSize(std::string_view bytes, int& width, int& height);

// Decodes a PNG or JPEG file's bytes (a palette, grey levels, 16 bits a
// channel and transparency all end as RGBA) and scales the picture to width
// x height with scaleByArea; false for any other format and for a file the
// decoder cannot read, which the caller leaves to the system.
bool decodeScaled(std::string_view bytes, int width, int height, RgbaImage& image);

// The picture file at path (an ANSI path) as decodeScaled makes it; false
// also when the file cannot be read or the picture is smaller than width x
// height in either direction: the system enlarges more smoothly, and a
// small file costs it little.
bool loadScaledPngOrJpeg(const std::string& path, int width, int height, RgbaImage& image);

// loadScaledPngOrJpeg on each path, on as many threads as the processor
// runs at once (two at most): a screen of large icons waits for their
// decoding more than for anything else. An empty image where that fails.
std::vector<RgbaImage> loadAllScaled(const std::vector<std::string>& paths, int width, int height);

// source stretched to width x height (each side on its own, as the system
// stretches a picture into a rectangle). Each pixel is the average of the
// source area it covers, colours weighted by alpha, so that a transparent
// pixel's colour does not bleed into its neighbours. An empty image when a
// size is not positive or source is empty.
RgbaImage scaleByArea(const RgbaImage& source, int width, int height);

} // namespace tansy
