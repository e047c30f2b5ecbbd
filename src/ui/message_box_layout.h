// The computations behind the message box that need no window: which
// buttons and icon a style asks for, and where the label and buttons go.
#pragma once

#include <string>
#include <vector>

#include "ui/button_captions.h"

namespace tansy {

// Control ids inside the box; ids up to kLastButtonId are buttons, so a box
// has at most kMaxButtons buttons.
constexpr int kIconControlId = 12299;
constexpr int kTextControlId = 12300;
constexpr int kFirstButtonId = 12302;
constexpr int kLastButtonId = 12320;
constexpr int kMaxButtons = kLastButtonId - kFirstButtonId + 1;

struct MessageBoxIcon {
    int systemIcon = 0;     // 101 warning, 102 question, 103 error, 104 information; 0 none
    unsigned soundType = 0; // the MessageBeep type: 0x10, 0x20, 0x30, 0x40 or 0
};

// The icon bits, tested information, error, question, warning, a later
// match replacing an earlier one.
MessageBoxIcon iconForStyle(unsigned style);

// The button captions the style asks for: with button bits 0, buttonList
// split at ";" (or the OK caption alone when it is empty); otherwise the
// captions of the bits' set. At most kMaxButtons captions.
std::vector<std::string> buttonCaptionsForStyle(unsigned style, const std::string& buttonList,
                                                const ButtonCaptions& captions);

// Label width: the one-line text width limited to 160..380 pixels.
int messageLabelWidth(int textWidth);
// Label height: labelWidth * textHeight * textWidth / 100000 + 2 * pointSize,
// rounded to the nearest whole number.
int messageLabelHeight(int labelWidth, int textWidth, int textHeight, int pointSize);

struct BoxRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct MessageBoxLayout {
    BoxRect label;
    std::vector<BoxRect> buttons;
    int clientWidth = 0;
    int clientHeight = 0;
};

// Places the label and a row of buttons (each 20 pixels wider than its
// caption, 24 high, 10 apart, centred) and sizes the client area.
// wrappedTextHeight is the height the text really takes when wrapped at the
// label width: the one-line formula underestimates texts with line breaks,
// which then ran under the buttons, so the label is never lower than that.
MessageBoxLayout layoutMessageBox(bool hasIcon, int textWidth, int textHeight, int pointSize,
                                  const std::vector<int>& captionWidths,
                                  int wrappedTextHeight = 0);

} // namespace tansy
