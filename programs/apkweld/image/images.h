// Pictures going into the package: the launcher icon and drawables.
#pragma once

#include <string>
#include <vector>

namespace apkweld {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// Pictures larger than this are refused before they are decoded: 64
// megapixels take a quarter of a gigabyte as RGBA.
inline constexpr long long kMaxPicturePixels = 64LL * 1000 * 1000;

// Decodes PNG, JPEG, GIF, BMP and the other formats stb_image reads; false
// for a picture of more than kMaxPicturePixels.
bool decodeImage(const std::string &bytes, Image &out);
// A picture's size from its header, without decoding it.
bool pictureSize(const std::string &bytes, int &width, int &height);
std::string encodePng(const Image &image);
// The image scaled to size x size; a non-square image is scaled to fit
// first, then centred on a transparent square so it is not distorted (the
// work and memory are those of the icon, whatever the picture's shape).
Image squareIcon(const Image &source, int size);

// The bytes and type ("png", "jpg", "gif") of a picture copied into a
// drawable or mipmap folder, as copyDrawable stores it; false when it is no
// picture. Empty bytes give the transparent 1x1 PNG.
bool drawableContent(const std::string &bytes, std::string &data, std::string &kind);
// The side of a launcher icon that replaces `old` in `folder`: the old
// picture's own when it is square, otherwise the density's.
int iconSize(const std::string &old, const std::string &folder);

// True when the package path lies in a drawable or mipmap folder of res/.
bool isDrawablePath(const std::string &packagePath);

} // namespace apkweld
