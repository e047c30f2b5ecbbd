// The artwork as the program finds it in its own resources: every bitmap
// loads through GDI with the size and colour depth the screens draw it at,
// the program icon carries its three sizes, and the built-in JPEG is the
// 660 x 660 picture that built apps show by default. A gallery of all the
// bitmaps, drawn by GDI, is saved for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// One row per bitmap resource: the name it is loaded under, the width, height and bit depth the
// loaded DIB section must report, and whether its top-left pixel is checked.
struct BitmapCase {
    const char* name;
    int width;
    int height;
    int bits;
    bool whiteCorner; // sits on a white window, so its background must be pure white
};

// The first test checks every row, and the gallery lays the bitmaps out in exactly this order, so
// reordering rows changes the saved picture.
const BitmapCase kBitmaps[] = {
    {"NEWP", 84, 84, 8, true},       {"ICO72", 72, 72, 24, true},     {"DEL", 13, 13, 24, true},
    {"FONTDECR", 14, 14, 24, false}, {"FONTINCR", 20, 20, 24, false}, {"DONATE", 147, 47, 8, true},
    {"TMR", 9, 14, 24, false},       {"LNG", 24, 24, 8, true},        {"SPLASH", 640, 400, 8, true},
    {"GEAR1", 100, 62, 8, true},     {"GEAR2", 100, 62, 8, true},     {"GEAR3", 100, 62, 8, true},
    {"GEAR4", 100, 62, 8, true},     {"GEAR5", 100, 62, 8, true},     {"GEAR6", 100, 62, 8, true},
    {"USB_C1", 49, 49, 24, true},    {"USB_C2", 49, 49, 24, true},    {"WIF0", 58, 32, 8, true},
    {"WIF1", 58, 32, 8, true},       {"WIF2", 58, 32, 8, true},       {"WIF3", 58, 32, 8, true},
    {"WIF4", 58, 32, 8, true},       {"WAV1", 19, 32, 8, true},       {"WAV2", 19, 32, 8, true},
    {"WAV3", 19, 32, 8, true},       {"WAV4", 19, 32, 8, true},       {"WAV5", 19, 32, 8, true},
    {"WAV6", 19, 32, 8, true},       {"WAV7", 19, 32, 8, true},       {"PC", 150, 150, 24, true},
    {"PHONE", 75, 150, 24, true},    {"WHAT", 75, 150, 24, true},     {"INST0", 110, 110, 8, true},
    {"INST1", 110, 110, 8, true},    {"INST2", 110, 110, 8, true},    {"INST3", 110, 110, 8, true},
    {"APKOK", 110, 110, 24, true},   {"APKKO", 110, 110, 24, true},   {"FILE", 16, 16, 24, true},
    {"FOLDER", 16, 16, 24, true},
};

// Owns one GDI handle and deletes it at scope end. A null handle is skipped, so a failed load
// followed by a failed ASSERT still unwinds cleanly. Copying is deleted so no handle is deleted
// twice.
struct GdiObject {
    HGDIOBJ handle;
    explicit GdiObject(HGDIOBJ h) : handle(h) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject() {
        if (handle) DeleteObject(handle);
    }
};

// A memory DC compatible with the screen, created on construction and deleted on destruction.
struct MemoryDc {
    HDC dc = CreateCompatibleDC(nullptr);
    MemoryDc() = default;
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() { DeleteDC(dc); }
};

// Selects an object into a DC and puts the previous one back on destruction. Declared after the
// GdiObject and MemoryDc it uses, it is destroyed first, so the bitmap is out of the DC before
// DeleteObject runs; GDI will not delete an object that is still selected.
struct SelectIn {
    HDC dc;
    HGDIOBJ old;
    SelectIn(HDC d, HGDIOBJ o) : dc(d), old(SelectObject(d, o)) {}
    SelectIn(const SelectIn&) = delete;
    SelectIn& operator=(const SelectIn&) = delete;
    ~SelectIn() { SelectObject(dc, old); }
};

// LR_CREATEDIBSECTION keeps the stored depth instead of converting to the display's, and makes
// GetObjectA fill a whole DIBSECTION. Sizes of 0, 0 keep the resource's own dimensions.
HBITMAP loadBitmap(const char* name) {
    return static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// Copies the resource bytes out of the executable's own module, or returns an empty vector when
// the resource is missing or cannot be locked.
std::vector<unsigned char> rawResource(const char* name, LPCSTR type) {
    HRSRC info = FindResourceA(nullptr, name, type);
    if (!info) return {};
    HGLOBAL data = LoadResource(nullptr, info);
    auto* bytes = static_cast<const unsigned char*>(LockResource(data));
    if (!bytes) return {};
    return {bytes, bytes + SizeofResource(nullptr, info)};
}

// Width and height from the first start-of-frame marker of a JPEG; 0, 0
// when there is none.
std::pair<int, int> jpegSize(const std::vector<unsigned char>& jpeg) {
    // A JPEG must start with the start-of-image bytes FF D8.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {0, 0};
    size_t at = 2;
    // Each segment is FF, a marker byte, and a big-endian length that counts its own two bytes.
    // The bound keeps at + 8 readable, and the walk stops at the first byte that is not FF.
    while (at + 9 < jpeg.size() && jpeg[at] == 0xFF) {
        const unsigned char marker = jpeg[at + 1];
        const size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
        // SOF0 to SOF3 hold a precision byte at at + 4, then height and width. The pair is
        // returned as width, height, so a 660 x 660 frame gives 0x02 0x94 in both fields.
        if (marker >= 0xC0 && marker <= 0xC3)
            return {(jpeg[at + 7] << 8) | jpeg[at + 8], (jpeg[at + 5] << 8) | jpeg[at + 6]};
        // Skips the two marker bytes plus the segment's length.
        at += 2 + length;
    }
    return {0, 0};
}

// Writes a 24-bit DIB section as a BMP file.
bool saveBmp(HBITMAP bitmap, const std::string& path) {
    DIBSECTION dib{};
    // The result equals sizeof dib only for a DIB section; a device-dependent bitmap returns false
    // here.
    if (GetObjectA(bitmap, sizeof dib, &dib) != sizeof dib) return false;
    const BITMAPINFOHEADER& info = dib.dsBmih;
    // BMP rows are padded to 4 bytes. A width of 13 needs 39 bytes: (312 + 31) / 32 = 10 words, so
    // 40 bytes.
    const DWORD stride = ((info.biWidth * 24 + 31) / 32) * 4;
    // A negative height marks a top-down DIB, so the magnitude gives the row count.
    const DWORD imageSize = stride * std::abs(info.biHeight);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly with no colour table, which matches only 24-bit
    // input.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + imageSize;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(static_cast<const char*>(dib.dsBm.bmBits), imageSize);
    // The stream's state reports both a failed open and a failed write.
    return static_cast<bool>(out);
}

} // namespace

TEST(Artwork, EveryBitmapLoadsAtItsSizeAndDepth) {
    for (const BitmapCase& c : kBitmaps) {
        // One test covers every bitmap, so each failure is labelled with the resource's name.
        SCOPED_TRACE(c.name);
        GdiObject bitmap(loadBitmap(c.name));
        ASSERT_NE(bitmap.handle, nullptr);
        DIBSECTION dib{};
        ASSERT_EQ(GetObjectA(bitmap.handle, sizeof dib, &dib), static_cast<int>(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmWidth, c.width);
        EXPECT_EQ(dib.dsBm.bmHeight, c.height);
        EXPECT_EQ(dib.dsBmih.biBitCount, c.bits);
        if (c.whiteCorner) {
            MemoryDc memory;
            // GetPixel reads only from a DC, so the bitmap is selected in before sampling its
            // top-left pixel.
            SelectIn select(memory.dc, bitmap.handle);
            EXPECT_EQ(GetPixel(memory.dc, 0, 0), RGB(255, 255, 255));
        }
    }
}

TEST(Artwork, PlugPicturesCarryTheCableRowsInItsColours) {
    // The program draws the cable at rows 124 and 125 and the plug at row 101;
    // the cable stub inside the plug pictures must join it without a seam.
    for (const char* name : {"USB_C1", "USB_C2"}) {
        SCOPED_TRACE(name);
        GdiObject bitmap(loadBitmap(name));
        ASSERT_NE(bitmap.handle, nullptr);
        MemoryDc memory;
        SelectIn select(memory.dc, bitmap.handle);
        // The first ten columns of rows 23 and 24 must be exactly these two colours.
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(GetPixel(memory.dc, x, 23), RGB(106, 127, 86)) << "x " << x;
            EXPECT_EQ(GetPixel(memory.dc, x, 24), RGB(0, 13, 0)) << "x " << x;
        }
    }
}

TEST(Artwork, ProgramIconHoldsFourSizes) {
#pragma pack(push, 2)
    // Mirrors the icon-group resource layout. Two-byte packing makes the header 6 bytes and each
    // entry 14, with no padding.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct GroupHeader {
        WORD reserved, type, count;
    };
#pragma pack(pop)
    // Type 14 is RT_GROUP_ICON, the directory of the icon's images.
    const std::vector<unsigned char> group = rawResource("AICO", MAKEINTRESOURCEA(14));
    ASSERT_GE(group.size(), sizeof(GroupHeader));
    GroupHeader header;
    memcpy(&header, group.data(), sizeof header);
    // The resource must be exactly the header plus its entries, e.g. 6 + 4 * 14 = 62 bytes for
    // four images.
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < header.count; ++i) {
        GroupEntry entry;
        memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width, entry.height);
        // A width of 0 in an icon group stands for 256 pixels.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
    }
    // Comparing sets fails on any extra size, but two entries of the same size collapse into one.
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
    for (int size : {16, 32, 48, 256}) {
        HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), "AICO", IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
}

TEST(Artwork, PoweredIsTheSquareJpeg) {
    // Type 10 is RT_RCDATA, so the raw JPEG bytes come back unchanged.
    const std::vector<unsigned char> jpeg = rawResource("POWERED", MAKEINTRESOURCEA(10));
    EXPECT_EQ(jpegSize(jpeg), std::make_pair(660, 660));
}

TEST(Artwork, GallerySavedForReview) {
    const char* folder = std::getenv("TANSY_SCREENSHOTS");
    // The gallery is written only when a target folder is named.
    if (!folder || !*folder) GTEST_SKIP() << "TANSY_SCREENSHOTS not set";
    const int width = 1100, height = 980;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the canvas bottom-up, and saveBmp writes this header as it stands.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    GdiObject canvas(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_NE(canvas.handle, nullptr);
    MemoryDc target;
    SelectIn selectCanvas(target.dc, canvas.handle);
    RECT all{0, 0, width, height};
    GdiObject grey(CreateSolidBrush(RGB(200, 204, 201)));
    FillRect(target.dc, &all, static_cast<HBRUSH>(grey.handle));
    // Without TRANSPARENT, each name would paint a background box over the grey.
    SetBkMode(target.dc, TRANSPARENT);

    // The splash first, then the rest in rows, each with its name below.
    int x = 10, y = 10, rowHeight = 0;
    for (const BitmapCase& c : kBitmaps) {
        // A bitmap that would cross the 10-pixel right margin starts a new row. That row begins
        // below the tallest bitmap so far plus 26 for its label, so a row of 62-high bitmaps at y
        // 10 moves y to 98.
        if (x + c.width > width - 10) {
            x = 10;
            y += rowHeight + 26;
            rowHeight = 0;
        }
        GdiObject bitmap(loadBitmap(c.name));
        ASSERT_NE(bitmap.handle, nullptr) << c.name;
        MemoryDc source;
        SelectIn selectSource(source.dc, bitmap.handle);
        BitBlt(target.dc, x, y, c.width, c.height, source.dc, 0, 0, SRCCOPY);
        TextOutA(target.dc, x, y + c.height + 4, c.name, static_cast<int>(strlen(c.name)));
        // Each slot is at least 60 wide so short labels do not collide: the 13-wide DEL advances x
        // by 74.
        x += std::max(c.width, 60) + 14;
        rowHeight = std::max(rowHeight, c.height);
    }
    int iconX = width - 130;
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), "AICO", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        DrawIconEx(target.dc, iconX, 10, icon, size, size, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
        iconX += size + 10;
    }
    // GDI may batch drawing, so it is flushed before saveBmp reads the DIB's bits directly from
    // memory.
    GdiFlush();
    EXPECT_TRUE(
        saveBmp(static_cast<HBITMAP>(canvas.handle), std::string(folder) + "\\artwork.bmp"));
}
