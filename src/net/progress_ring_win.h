// The download progress ring, drawn on the splash screen's picture from the
// start-up checks' thread (the picture serialises drawing and painting).
#pragma once

#include <windows.h>

namespace tansy {

// The splash screen hands over its picture and the regular interface font;
// without a picture the ring draws nothing.
void setProgressPicture(HWND picture, HFONT font);

// A white box with the "Updating..." label (label 4 of screen 0) over an
// empty beige ring.
void beginProgress();
// The ring filled clockwise from 12 o'clock to percent (0-100), the figure
// written in its middle.
void showProgress(int percent);

} // namespace tansy
