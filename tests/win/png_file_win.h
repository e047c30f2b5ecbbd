// Test pictures written as PNG files through GDI+, for the icon and picture
// tests and the projects screen benchmark. GDI+ must be started.
#pragma once

#include <windows.h>
#include <objidl.h> // gdiplus.h needs it under WIN32_LEAN_AND_MEAN
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tansy::wintest {

// Saves width x height pixels (ARGB, top row first) as a PNG file.
inline bool writePngFile(const std::string& path, int width, int height,
                         std::vector<uint32_t> argb) {
    if (argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, width * 4,
                                                       PixelFormat32bppARGB,
                                                       reinterpret_cast<BYTE*>(argb.data()),
                                                       &bitmap) != Gdiplus::Ok)
        return false;
    // The PNG encoder of GDI+.
    const CLSID png = {
        0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    const std::wstring wide(path.begin(), path.end());
    const bool ok = Gdiplus::DllExports::GdipSaveImageToFile(bitmap, wide.c_str(), &png,
                                                             nullptr) == Gdiplus::Ok;
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    return ok;
}

} // namespace tansy::wintest
