#include "ui/picture_scaling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/files_detail.h"
#include "ui/decoder_buffers.h"

#include <stb_image.h>

namespace tansy {
namespace {

bool isPng(std::string_view bytes) {
    return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

bool isJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF";
}

// stb_image takes an int for the size; files beyond that are left to the system.
bool decodable(std::string_view bytes) {
    return (isPng(bytes) || isJpeg(bytes)) && bytes.size() <= 0x7FFFFFFF;
}

const stbi_uc* bytesOf(std::string_view bytes) {
    return reinterpret_cast<const stbi_uc*>(bytes.data());
}

// What one target pixel along a side takes from the source: target i covers
// the source stretch from i * from / to to (i + 1) * from / to, and each source
// pixel in it counts with the part of it that lies inside.
struct Span {
    int first = 0;      // first source pixel
    int count = 0;      // source pixels taken
    size_t weights = 0; // where their weights start in SideSpans::weights
};

struct SideSpans {
    std::vector<Span> spans;
    std::vector<float> weights; // each span's weights add up to 1
};

SideSpans spansOf(int from, int to) {
    SideSpans side;
    side.spans.resize(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * step, end = (i + 1) * step;
        Span& span = side.spans[static_cast<size_t>(i)];
        span.first = std::min(from - 1, static_cast<int>(start));
        span.weights = side.weights.size();
        for (int s = span.first; s < from && s < end; ++s) {
            const double inside = std::min<double>(end, s + 1) - std::max<double>(start, s);
            if (inside <= 0) continue;
            side.weights.push_back(static_cast<float>(inside / step));
            ++span.count;
        }
    }
    return side;
}

uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// The scaling of scaleByArea, on sourceWidth x sourceHeight pixels.
RgbaImage scaleArea(const uint8_t* pixels, int sourceWidth, int sourceHeight, int width,
                    int height) {
    RgbaImage result;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return result;
    const SideSpans across = spansOf(sourceWidth, width);
    const SideSpans down = spansOf(sourceHeight, height);

    // Every source row is narrowed to width pixels and added at once, with
    // its weight, to the target rows it falls in: only one row of the source
    // is held apart from the result. Colours are carried multiplied by alpha
    // (0 - 255 * 255) and divided by the averaged alpha at the end.
    struct RowShare {
        int source;
        int target;
        float weight;
    };
    std::vector<RowShare> shares;
    shares.reserve(down.weights.size());
    for (int t = 0; t < height; ++t) {
        const Span& span = down.spans[static_cast<size_t>(t)];
        for (int k = 0; k < span.count; ++k)
            shares.push_back(
                {span.first + k, t, down.weights[span.weights + static_cast<size_t>(k)]});
    }
    std::stable_sort(shares.begin(), shares.end(),
                     [](const RowShare& a, const RowShare& b) { return a.source < b.source; });

    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<float> narrow(stride);
    std::vector<float> sums(static_cast<size_t>(height) * stride, 0.0f);
    for (size_t next = 0; next < shares.size();) {
        const int y = shares[next].source;
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(sourceWidth) * 4;
        float* out = narrow.data();
        for (const Span& span : across.spans) {
            float r = 0, g = 0, b = 0, a = 0;
            const uint8_t* p = row + static_cast<size_t>(span.first) * 4;
            const float* w = across.weights.data() + span.weights;
            for (int k = 0; k < span.count; ++k, p += 4) {
                const float alpha = w[k] * p[3];
                r += alpha * p[0];
                g += alpha * p[1];
                b += alpha * p[2];
                a += alpha;
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
            out += 4;
        }
        for (; next < shares.size() && shares[next].source == y; ++next) {
            float* sum = sums.data() + static_cast<size_t>(shares[next].target) * stride;
            const float w = shares[next].weight;
            for (size_t i = 0; i < stride; ++i)
                sum[i] += w * narrow[i];
        }
    }

    result.width = width;
    result.height = height;
    result.pixels.resize(sums.size());
    for (size_t i = 0; i < sums.size(); i += 4) {
        uint8_t* out = result.pixels.data() + i;
        const float alpha = sums[i + 3];
        out[3] = toByte(alpha);
        if (out[3] == 0) {
            out[0] = out[1] = out[2] = 0;
            continue;
        }
        out[0] = toByte(sums[i] / alpha);
        out[1] = toByte(sums[i + 1] / alpha);
        out[2] = toByte(sums[i + 2] / alpha);
    }
    return result;
}

} // namespace

bool pngOrJpegSize(std::string_view bytes, int& width, int& height) {
    int channels = 0;
    return decodable(bytes) && stbi_info_from_memory(bytesOf(bytes), static_cast<int>(bytes.size()),
                                                     &width, &height, &channels) != 0;
}

bool decodeScaled(std::string_view bytes, int width, int height, RgbaImage& image) {
    image = RgbaImage();
    if (!decodable(bytes)) return false;
    int sourceWidth = 0, sourceHeight = 0, channels = 0;
    // Scaled straight from the decoder's buffer: a copy of a large picture
    // would cost about as much as the scaling.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytesOf(bytes), static_cast<int>(bytes.size()), &sourceWidth,
                              &sourceHeight, &channels, 4),
        stbi_image_free);
    if (!pixels) return false;
    image = scaleArea(pixels.get(), sourceWidth, sourceHeight, width, height);
    return !image.pixels.empty();
}

namespace {

// The decoder reads a file through these, straight into its own buffers: a
// copy of a 4000 x 4000 PNG in memory first would cost as much again.
int readFrom(void* file, char* data, int size) {
    return static_cast<int>(
        std::fread(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(file)));
}

void skipIn(void* file, int count) {
    std::fseek(static_cast<std::FILE*>(file), count, SEEK_CUR);
}

int atEnd(void* file) {
    return std::feof(static_cast<std::FILE*>(file)) != 0;
}

const stbi_io_callbacks kFileReading = {readFrom, skipIn, atEnd};

} // namespace

bool loadScaledPngOrJpeg(const std::string& path, int width, int height, RgbaImage& image) {
    image = RgbaImage();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(files::detail::openFile(path, "rb"),
                                                         std::fclose);
    if (!file) return false;
    char start[8] = {};
    const size_t got = std::fread(start, 1, sizeof start, file.get());
    int sourceWidth = 0, sourceHeight = 0, channels = 0;
    if (!isPng(std::string_view(start, got)) && !isJpeg(std::string_view(start, got))) return false;
    std::rewind(file.get());
    if (!stbi_info_from_callbacks(&kFileReading, file.get(), &sourceWidth, &sourceHeight,
                                  &channels) ||
        sourceWidth < width || sourceHeight < height)
        return false;
    std::rewind(file.get());
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_callbacks(&kFileReading, file.get(), &sourceWidth, &sourceHeight, &channels,
                                 4),
        stbi_image_free);
    if (!pixels) return false;
    image = scaleArea(pixels.get(), sourceWidth, sourceHeight, width, height);
    return !image.pixels.empty();
}

std::vector<RgbaImage> loadAllScaled(const std::vector<std::string>& paths, int width, int height) {
    std::vector<RgbaImage> images(paths.size());
    std::atomic<size_t> next{0};
    // Each thread takes the next path; the decoder's buffers belong to the
    // thread, so each one keeps its own.
    auto work = [&] {
        KeepDecoderBuffers keep;
        for (size_t i = next++; i < paths.size(); i = next++)
            loadScaledPngOrJpeg(paths[i], width, height, images[i]);
    };
    std::thread helper;
    if (paths.size() > 1 && std::thread::hardware_concurrency() > 1) helper = std::thread(work);
    work();
    if (helper.joinable()) helper.join();
    return images;
}

RgbaImage scaleByArea(const RgbaImage& source, int width, int height) {
    if (source.width <= 0 || source.height <= 0 ||
        source.pixels.size() <
            static_cast<size_t>(source.width) * static_cast<size_t>(source.height) * 4)
        return RgbaImage();
    return scaleArea(source.pixels.data(), source.width, source.height, width, height);
}

} // namespace tansy
