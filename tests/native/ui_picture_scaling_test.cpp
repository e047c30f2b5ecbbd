#include "ui/picture_scaling.h"

#include "ui/decoder_buffers.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tansy {
namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// An image of width x height whose pixel at (x, y) is colourAt(x, y).
template <typename ColourAt> RgbaImage imageOf(int width, int height, ColourAt colourAt) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = colourAt(x, y);
            for (int v : {c.r, c.g, c.b, c.a})
                image.pixels.push_back(static_cast<uint8_t>(v));
        }
    return image;
}

Rgba pixelAt(const RgbaImage& image, int x, int y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Every source pixel counts with the part of it that the target pixel covers.
TEST(ScaleByArea, AveragesTheCoveredArea) {
    struct Case {
        const char* what;
        RgbaImage source;
        int width, height;
        std::vector<Rgba> expected; // rows from the top
    } cases[] = {
        {"2 x 2 blocks to 1 pixel each",
         imageOf(4, 4,
                 [](int x, int y) {
                     return y < 2 ? (x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                                  : (x < 2 ? Rgba{0, 0, 255, 255} : Rgba{10, 20, 30, 255});
                 }),
         2,
         2,
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}}},
        // Target 0 covers source 0 and half of 1, target 1 the other half and 2.
        {"3 to 2, the middle pixel shared",
         imageOf(3, 1,
                 [](int x, int) {
                     return Rgba{x * 90, x * 90, x * 90, 255};
                 }),
         2,
         1,
         {{30, 30, 30, 255}, {150, 150, 150, 255}}},
        {"a square stretched to a wider rectangle keeps each side's average",
         imageOf(2, 2,
                 [](int x, int) {
                     return x == 0 ? Rgba{200, 0, 0, 255} : Rgba{0, 0, 200, 255};
                 }),
         4,
         1,
         {{200, 0, 0, 255}, {200, 0, 0, 255}, {0, 0, 200, 255}, {0, 0, 200, 255}}},
        {"same size leaves every pixel as it is",
         imageOf(2, 1,
                 [](int x, int) {
                     return Rgba{1 + x, 2, 3, 4 + x};
                 }),
         2,
         1,
         {{1, 2, 3, 4}, {2, 2, 3, 5}}},
        // The transparent pixel's red does not tint the result.
        {"colour weighted by alpha",
         imageOf(2, 1,
                 [](int x, int) {
                     return x == 0 ? Rgba{255, 0, 0, 0} : Rgba{0, 0, 255, 255};
                 }),
         1,
         1,
         {{0, 0, 255, 128}}},
        {"all transparent stays transparent",
         imageOf(4, 4,
                 [](int, int) {
                     return Rgba{255, 255, 255, 0};
                 }),
         1,
         1,
         {{0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        RgbaImage scaled = scaleByArea(c.source, c.width, c.height);
        ASSERT_EQ(scaled.width, c.width) << c.what;
        ASSERT_EQ(scaled.height, c.height) << c.what;
        ASSERT_EQ(scaled.pixels.size(), c.expected.size() * 4) << c.what;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(pixelAt(scaled, x, y), c.expected[static_cast<size_t>(y * c.width + x)])
                    << c.what << " at " << x << ", " << y;
    }
}

// An icon's usual case: a large picture to 72 x 72, stretched when it is not
// square, with a sharp edge that stays where it was.
TEST(ScaleByArea, LargePictureToTileSize) {
    RgbaImage source = imageOf(1000, 576, [](int x, int y) {
        return x < 500 ? Rgba{250, 100, 0, 255} : Rgba{0, 100, 250, y % 2 == 0 ? 255 : 0};
    });
    RgbaImage scaled = scaleByArea(source, 72, 72);
    ASSERT_EQ(scaled.pixels.size(), 72u * 72u * 4u);
    for (int y : {0, 35, 71}) {
        for (int x = 0; x < 36; ++x)
            EXPECT_EQ(pixelAt(scaled, x, y), (Rgba{250, 100, 0, 255})) << x << ", " << y;
        for (int x = 36; x < 72; ++x) {
            Rgba c = pixelAt(scaled, x, y);
            EXPECT_EQ(c.b, 250) << x << ", " << y;
            EXPECT_EQ(c.a, 128) << x << ", " << y; // every other row transparent
        }
    }
}

TEST(ScaleByArea, NothingForEmptySourcesOrSizes) {
    RgbaImage one = imageOf(1, 1, [](int, int) { return Rgba{1, 2, 3, 4}; });
    EXPECT_TRUE(scaleByArea(one, 0, 72).pixels.empty());
    EXPECT_TRUE(scaleByArea(one, 72, -1).pixels.empty());
    EXPECT_TRUE(scaleByArea(RgbaImage(), 72, 72).pixels.empty());
    RgbaImage shortOfPixels = one;
    shortOfPixels.width = 2;
    EXPECT_TRUE(scaleByArea(shortOfPixels, 1, 1).pixels.empty());
}

void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

std::string pngOf(const RgbaImage& image) {
    std::string png;
    stbi_write_png_to_func(appendTo, &png, image.width, image.height, 4, image.pixels.data(),
                           image.width * 4);
    return png;
}

// Large PNG and JPEG files are decoded in the program and scaled; any other
// format, or a file that does not decode, is left to the system.
TEST(DecodeScaled, DecodesPngAndJpegAndRefusesTheRest) {
    RgbaImage source = imageOf(144, 144, [](int x, int y) {
        return x < 72 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, y < 72 ? 255 : 0};
    });
    const std::string png = pngOf(source);
    int width = 0, height = 0;
    ASSERT_TRUE(pngOrJpegSize(png, width, height));
    EXPECT_EQ(width, 144);
    EXPECT_EQ(height, 144);
    RgbaImage scaled;
    ASSERT_TRUE(decodeScaled(png, 72, 72, scaled));
    EXPECT_EQ(pixelAt(scaled, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(scaled, 71, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(scaled, 71, 71).a, 0);

    // A 16 x 8 baseline JPEG of grey 128, as ImageMagick writes it.
    static const char kGreyJpeg[] =
        "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB"
        "\x00\x43\x00\x03\x02\x02\x03\x02\x02\x03\x03\x03\x03\x04\x03\x03\x04\x05\x08\x05\x05\x04"
        "\x04\x05\x0A\x07\x07\x06\x08\x0C\x0A\x0C\x0C\x0B\x0A\x0B\x0B\x0D\x0E\x12\x10\x0D\x0E\x11"
        "\x0E\x0B\x0B\x10\x16\x10\x11\x13\x14\x15\x15\x15\x0C\x0F\x17\x18\x16\x14\x18\x12\x14\x15"
        "\x14\xFF\xC0\x00\x0B\x08\x00\x08\x00\x10\x01\x01\x11\x00\xFF\xC4\x00\x14\x00\x01\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xC4\x00\x14\x10\x01\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xDA\x00\x08\x01\x01\x00\x00"
        "\x3F\x00\x0F\xFF\xD9";
    const std::string jpeg(kGreyJpeg, sizeof kGreyJpeg - 1);
    ASSERT_TRUE(pngOrJpegSize(jpeg, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    ASSERT_TRUE(decodeScaled(jpeg, 8, 8, scaled));
    Rgba c = pixelAt(scaled, 4, 4);
    EXPECT_NEAR(c.r, 128, 3);
    EXPECT_EQ(c.a, 255);

    const char bmpStart[] = "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00";
    const char gifStart[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    const std::string bmp(bmpStart, sizeof bmpStart - 1), gif(gifStart, sizeof gifStart - 1);
    for (const std::string& other :
         {bmp, gif, std::string(), png.substr(0, png.size() / 2), png.substr(0, 8)}) {
        EXPECT_FALSE(decodeScaled(other, 72, 72, scaled)) << other.size();
        EXPECT_TRUE(scaled.pixels.empty());
    }
    EXPECT_FALSE(pngOrJpegSize(bmp, width, height));
}

// Within a KeepDecoderBuffers a freed large block comes back for the next
// request it can hold; outside, nothing is kept.
TEST(DecoderBuffers, LargeBlocksAreKeptForTheNextPicture) {
    const size_t kMegabyte = 1024 * 1024;
    {
        KeepDecoderBuffers keep;
        void* first = decoderAllocate(4 * kMegabyte);
        ASSERT_NE(first, nullptr);
        static_cast<char*>(first)[4 * kMegabyte - 1] = 1;
        EXPECT_EQ(decoderReallocate(first, 3 * kMegabyte), first); // fits already
        decoderFree(first);
        void* again = decoderAllocate(2 * kMegabyte);
        EXPECT_EQ(again, first);
        void* grown = decoderReallocate(again, 5 * kMegabyte); // moves, content kept
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(static_cast<char*>(grown)[4 * kMegabyte - 1], 1);
        decoderFree(grown);
        void* small = decoderAllocate(100);
        ASSERT_NE(small, nullptr);
        decoderFree(small);
    }
    // ASan reports a kept block that the scope's end did not free.
    void* alone = decoderAllocate(kMegabyte);
    ASSERT_NE(alone, nullptr);
    decoderFree(alone);
    void* fresh = decoderReallocate(nullptr, 10);
    EXPECT_NE(fresh, nullptr);
    decoderFree(fresh);
}

// From a file: only a picture at least as large as the target in both
// directions, so that the system enlarges small ones as before.
TEST(DecodeScaled, LoadsLargeEnoughPicturesFromFiles) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tansy-scaling-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    const std::string large = write("large.png", pngOf(imageOf(100, 80, [](int, int) {
                                        return Rgba{10, 200, 30, 255};
                                    })));
    const std::string narrow = write("narrow.png", pngOf(imageOf(100, 40, [](int, int) {
                                         return Rgba{10, 200, 30, 255};
                                     })));
    const std::string text = write("text.png", "not a picture");
    {
        KeepDecoderBuffers keep; // the second load finds the first one's buffers
        for (int round = 0; round < 2; ++round) {
            RgbaImage image;
            ASSERT_TRUE(loadScaledPngOrJpeg(large, 72, 72, image));
            EXPECT_EQ(image.width, 72);
            EXPECT_EQ(pixelAt(image, 71, 71), (Rgba{10, 200, 30, 255}));
        }
    }
    // Together, on two threads where there are two: each result in its place.
    std::vector<std::string> paths = {large, narrow, large, text, large, large, large};
    std::vector<RgbaImage> all = loadAllScaled(paths, 72, 72);
    ASSERT_EQ(all.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const bool loads = paths[i] == large;
        EXPECT_EQ(all[i].pixels.size(), loads ? 72u * 72u * 4u : 0u) << i;
        if (loads) {
            EXPECT_EQ(pixelAt(all[i], 0, 0), (Rgba{10, 200, 30, 255})) << i;
        }
    }
    EXPECT_TRUE(loadAllScaled({}, 72, 72).empty());

    RgbaImage image;
    EXPECT_FALSE(loadScaledPngOrJpeg(narrow, 72, 72, image));
    EXPECT_FALSE(loadScaledPngOrJpeg(text, 72, 72, image));
    EXPECT_FALSE(loadScaledPngOrJpeg((folder / "missing.png").string(), 72, 72, image));
    EXPECT_TRUE(image.pixels.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tansy
