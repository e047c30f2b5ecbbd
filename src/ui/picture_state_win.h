// Inside the picture control: the off-screen bitmap that drawing goes to and
// painting comes from. Shared by the GDI drawing and the GDI+ imaging files.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>

namespace tansy {

struct PictureState {
    PictureState() = default;
    PictureState(const PictureState&) = delete;
    PictureState& operator=(const PictureState&) = delete;
    ~PictureState();

    // Makes a white 32-bit bitmap of the size, keeping what fits of the old one.
    bool resize(int newWidth, int newHeight);

    std::recursive_mutex lock; // held while drawing on or painting from the bitmap
    HDC dc = nullptr;          // memory DC with the bitmap selected
    HBITMAP bitmap = nullptr;  // top-down 32-bit DIB section
    HGDIOBJ oldBitmap = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
};

// The state of a picture control (0: the calling thread's current target);
// empty for a window that is no picture or is gone. The pointer keeps the
// bitmap alive after the control is destroyed, so a worker that still
// draws never touches freed memory.
std::shared_ptr<PictureState> findPicture(HWND picture);

} // namespace tansy
