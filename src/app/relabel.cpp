#include "app/relabel.h"

#include "app/install_layout.h"
#include "app/language.h"
#include "project/settings_choices.h"

namespace tansy {
namespace {

std::string firstRunText(const RelabelContext& c, int control) {
    switch (control) {
    case 1:
        return labelTextIn(c.screenText, 1) + " " + kProductName;
    case 4:
        // The chosen folder is shown without its trailing "\".
        if (!c.homeDirectory.empty()) {
            return c.homeDirectory.substr(0, c.homeDirectory.size() - 1);
        }
        return "<" + labelTextIn(c.screenText, 4) + ">";
    default:
        return labelTextIn(c.screenText, control);
    }
}

// Tiles, menus and the home line of the projects screen are redrawn by the
// screen itself; only these controls take a label.
std::string projectsText(const RelabelContext& c, int control) {
    if (control == 36) return labelTextIn(c.screenText, 6);
    if (control == 38) return labelTextIn(c.screenText, 7);
    if (control == c.controlCount) return labelTextIn(c.screenText, 8);
    return {};
}

// The message line is cleared: its message belonged to the old language.
// The icon picture (13) has no text.
std::string detailsText(const RelabelContext& c, int control) {
    if (control == 12) return " ";
    if (control == 13) return {};
    return labelTextIn(c.screenText, control);
}

// The certificate list (13) is refilled by the screen itself.
std::string advancedText(const RelabelContext& c, int control) {
    const std::string& t = c.screenText;
    switch (control) {
    case 1:
        return advancedTitle(c.appName, c.versionName, labelTextIn(t, 1));
    case 13:
        return {};
    case 16:
        return storageCheckText(labelTextIn(t, 16), c.appFolder, "/data", labelTextIn(t, 29));
    case 17:
        return storageCheckText(labelTextIn(t, 16), c.appFolder, "/databases", labelTextIn(t, 29));
    case 25:
        return labelTextIn(t, 13);
    default:
        return labelTextIn(t, control);
    }
}

} // namespace

std::string relabelText(const RelabelContext& context, int control) {
    switch (context.screen) {
    case 1:
        return firstRunText(context, control);
    case 2:
        return projectsText(context, control);
    case 6:
        return detailsText(context, control);
    case 7:
        return advancedText(context, control);
    default:
        return labelTextIn(context.screenText, control);
    }
}

} // namespace tansy
