/*
 * Prepares pictures for drawable and mipmap folders, using stb_image to read, stb_image_resize to
 * scale and stb_image_write to write PNG. Pixels travel as an Image of packed 8-bit RGBA:
 * decodeImage fills one, squareIcon scales it onto a transparent square and encodePng turns it
 * back into PNG bytes. drawableContent keeps PNG, JPEG and GIF bytes as they are and re-encodes
 * other readable formats as PNG. iconSize picks an icon's side from the picture it replaces or
 * from the folder's density qualifier.
 */
#include "image/images.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace apkweld {

namespace {

// Recognises the three types that are stored unchanged by their leading signature bytes. Input
// shorter than a signature just fails to match, and anything else returns nullptr.
const char *kindOf(const std::string &bytes) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "png";
    if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return "jpg";
    if (bytes.compare(0, 4, "GIF8") == 0) return "gif";
    return nullptr;
}

// Matches qualifiers by substring, so the order of `rows` matters. "xxxhdpi" contains "xxhdpi",
// "xhdpi" and "hdpi", so the longer names must be tested first: with this order "mipmap-xxhdpi"
// gives 144, not 72. A folder with no known qualifier gets 192.
int densitySize(const std::string &folder) {
    struct Row {
        const char *qualifier;
        int size;
    };
    static const Row rows[] = {{"xxxhdpi", 192}, {"xxhdpi", 144}, {"xhdpi", 96},
                               {"hdpi", 72},     {"mdpi", 48},    {"ldpi", 36}};
    for (const auto &r : rows)
        if (folder.find(r.qualifier) != std::string::npos) return r.size;
    return 192;
}

} // namespace

// Reads only the header dimensions. It is false for empty bytes, an unreadable header, or a zero
// or negative side.
bool pictureSize(const std::string &bytes, int &width, int &height) {
    int channels = 0;
    return !bytes.empty() &&
           stbi_info_from_memory(reinterpret_cast<const unsigned char *>(bytes.data()),
                                 static_cast<int>(bytes.size()), &width, &height, &channels) &&
           width > 0 && height > 0;
}

bool decodeImage(const std::string &bytes, Image &out) {
    if (bytes.empty()) return false;
    int w = 0, h = 0, channels = 0;
    // The pixel limit is checked from the header before decoding, so an oversized picture is
    // refused without allocating its pixels. For example, 10000 x 7000 = 70 million pixels is
    // refused. If the header cannot be read, the check is skipped and stbi_load_from_memory
    // decides.
    if (pictureSize(bytes, w, h) && static_cast<long long>(w) * h > kMaxPicturePixels)
        return false;
    // Asking for 4 channels makes stb convert every format to RGBA; `channels` only reports what
    // the file had.
    unsigned char *pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char *>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return false;
    out.width = w;
    out.height = h;
    // The pixels are copied into `out` so that stb's own buffer can be released with
    // stbi_image_free.
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return w > 0 && h > 0;
}

std::string encodePng(const Image &image) {
    std::string out;
    // The writer hands over PNG output in pieces, and the callback appends each piece to `out`
    // through the context pointer. The row stride is width * 4 because `rgba` is tightly packed.
    stbi_write_png_to_func(
        [](void *context, void *data, int size) {
            static_cast<std::string *>(context)->append(static_cast<char *>(data),
                                                        static_cast<size_t>(size));
        },
        &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

Image squareIcon(const Image &source, int size) {
    // The longer side fills the icon, the shorter keeps the proportion.
    const int longest = std::max(source.width, source.height);
    // Scales both sides by size / longest, rounded to nearest. For 300x200 at size 192: w = (57600
    // + 150) / 300 = 192 and h = (38400 + 150) / 300 = 128. The max with 1 keeps a very thin side
    // from becoming 0: a 1000x1 picture at 48 gives 1, not 0.
    const int w = std::max(1, static_cast<int>((static_cast<long long>(source.width) * size +
                                                longest / 2) / longest));
    const int h = std::max(1, static_cast<int>((static_cast<long long>(source.height) * size +
                                                longest / 2) / longest));
    std::vector<unsigned char> scaled(static_cast<size_t>(w) * h * 4);
    // Strides of 0 mean packed rows. There are 4 channels with alpha in channel 3, and no flags.
    stbir_resize_uint8_srgb(source.rgba.data(), source.width, source.height, 0, scaled.data(), w,
                            h, 0, 4, 3, 0);
    Image out;
    out.width = out.height = size;
    out.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    // Centres the scaled picture on the square. In the 300x200 example x0 = 0 and y0 = (192 - 128)
    // / 2 = 32, and the rows outside it stay all zero, which is transparent.
    const int x0 = (size - w) / 2, y0 = (size - h) / 2;
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[(static_cast<size_t>(y + y0) * size + x0) * 4],
                    &scaled[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4);
    return out;
}

bool isDrawablePath(const std::string &p) {
    // Accepts both the bare folders and qualified ones such as "res/mipmap-hdpi/". The lengths 13
    // and 11 are exactly the prefix lengths.
    return p.compare(0, 13, "res/drawable/") == 0 || p.compare(0, 13, "res/drawable-") == 0 ||
           p.compare(0, 11, "res/mipmap/") == 0 || p.compare(0, 11, "res/mipmap-") == 0;
}

bool drawableContent(const std::string &bytes, std::string &data, std::string &kind) {
    const char *known = nullptr;
    // Empty input becomes a 1x1 fully transparent PNG rather than a failure.
    if (bytes.empty()) {
        Image blank;
        blank.width = blank.height = 1;
        blank.rgba.assign(4, 0);
        data = encodePng(blank);
        kind = "png";
    } else if ((known = kindOf(bytes))) {
        data = bytes;
        kind = known;
    } else {
        Image image;
        if (!decodeImage(bytes, image)) return false;
        data = encodePng(image);
        kind = "png";
    }
    return true;
}

int iconSize(const std::string &old, const std::string &folder) {
    int w = 0, h = 0, n = 0;
    // Only a readable, square old picture decides the size. For example, a 128x128 icon in
    // "mipmap-xxhdpi" stays 128, while a rectangular or unreadable one takes the density's 144.
    const bool known = !old.empty() &&
                       stbi_info_from_memory(reinterpret_cast<const unsigned char *>(old.data()),
                                             static_cast<int>(old.size()), &w, &h, &n) &&
                       w == h && w > 0;
    return known ? w : densitySize(folder);
}

} // namespace apkweld
