#include "ui/message_box_layout.h"

#include <algorithm>
#include <cmath>

namespace tansy {

MessageBoxIcon iconForStyle(unsigned style) {
    // Tested in this order, a later match replacing an earlier one, so the
    // warning bits (0x30) win over the error and question bits they hold.
    static const MessageBoxIcon kIcons[] = {{104, 0x40}, {103, 0x10}, {102, 0x20}, {101, 0x30}};
    MessageBoxIcon icon;
    for (const MessageBoxIcon& candidate : kIcons)
        if ((style & candidate.soundType) == candidate.soundType) icon = candidate;
    return icon;
}

std::vector<std::string> buttonCaptionsForStyle(unsigned style, const std::string& buttonList,
                                                const ButtonCaptions& c) {
    std::vector<std::string> captions;
    unsigned bits = style & 7;
    if (bits == 0) {
        if (buttonList.empty()) return {c.ok};
        std::size_t start = 0;
        for (;;) {
            std::size_t end = buttonList.find(';', start);
            captions.push_back(buttonList.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    } else {
        struct Set {
            unsigned bits;
            std::vector<std::string> captions;
        };
        // Tested in this order, a later match replacing an earlier one.
        const Set kSets[] = {
            {4, {c.yes, c.no}},       {2, {c.abort, c.retry, c.ignore}},
            {1, {c.ok, c.cancel}},    {3, {c.yes, c.no, c.cancel}},
            {5, {c.retry, c.cancel}}, {6, {c.cancel, c.retry, c.continueCaption}},
        };
        for (const Set& set : kSets)
            if ((bits & set.bits) == set.bits) captions = set.captions;
    }
    if (captions.size() > static_cast<std::size_t>(kMaxButtons)) captions.resize(kMaxButtons);
    return captions;
}

int messageLabelWidth(int textWidth) {
    return std::clamp(textWidth, 160, 380);
}

int messageLabelHeight(int labelWidth, int textWidth, int textHeight, int pointSize) {
    double height =
        static_cast<double>(labelWidth) * textHeight * textWidth / 100000.0 + 2.0 * pointSize;
    return static_cast<int>(std::lround(height));
}

MessageBoxLayout layoutMessageBox(bool hasIcon, int textWidth, int textHeight, int pointSize,
                                  const std::vector<int>& captionWidths, int wrappedTextHeight) {
    MessageBoxLayout layout;
    layout.label.x = hasIcon ? 42 : 10;
    layout.label.y = 10;
    layout.label.width = messageLabelWidth(textWidth);
    layout.label.height = std::max(
        messageLabelHeight(layout.label.width, textWidth, textHeight, pointSize),
        wrappedTextHeight);

    int rowY = layout.label.height + 10;
    if (hasIcon) rowY = std::max(rowY, 42);

    int buttonsWidth = 0;
    for (int captionWidth : captionWidths) {
        BoxRect button{0, rowY, 20 + captionWidth, 24};
        layout.buttons.push_back(button);
        buttonsWidth += button.width;
    }
    int count = static_cast<int>(layout.buttons.size());
    layout.clientWidth =
        std::max(10 + buttonsWidth + 10 * count, layout.label.width + (hasIcon ? 52 : 20));
    layout.clientHeight = rowY + 29;

    int rowWidth = buttonsWidth + 10 * std::max(count - 1, 0);
    int x = (layout.clientWidth - rowWidth) / 2;
    for (BoxRect& button : layout.buttons) {
        button.x = x;
        x += button.width + 10;
    }
    return layout;
}

} // namespace tansy
