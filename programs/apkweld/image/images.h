// Pictures going into the package: the launcher icon and drawables.
#pragma once

#include <string>
#include <vector>

namespace apkweld {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// Decodes PNG, JPEG, GIF, BMP and the other formats stb_image reads.
bool decodeImage(const std::string &bytes, Image &out);
std::string encodePng(const Image &image);
// The image scaled to size x size; a non-square image is centred on a
// transparent square first so it is not distorted.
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
