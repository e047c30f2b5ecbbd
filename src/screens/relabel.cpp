#include "screens/relabel.h"

#include "config/install_layout.h"
#include "analysis/selection.h"
#include "language/language.h"
#include "common/text.h"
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

// The connection kind lists (controls 8 on screen 3, 10 on screen 4 and 6 on
// screen 5) and the selection count are refilled by their screens.
std::string connectionText(const RelabelContext& c, int control) {
    if (control == 2) {
        if (c.connectionKind == 1) return labelTextIn(c.screenText, 1);
        if (!c.deviceName.empty())
            return labelTextIn(c.screenText, 8) + " " + c.deviceName + ". " +
                   labelTextIn(c.screenText, 9);
        return labelTextIn(c.screenText, 2);
    }
    if (control == 8) return {};
    if (control == 9) return labelTextIn(c.screenText, 13);
    return labelTextIn(c.screenText, control);
}

std::string selectionText(const RelabelContext& c, int control) {
    switch (control) {
    case 3:
        return noMainProgramText(labelTextIn(c.screenText, 3), c.connectionKind, c.homeDirectory,
                                 c.deviceStorageRoot);
    case 6:
    case 10:
        return {};
    case 11:
        return labelTextIn(c.connectionScreenText, 13);
    default:
        return labelTextIn(c.screenText, control);
    }
}

std::string copyText(const RelabelContext& c, int control) {
    switch (control) {
    case 2:
        if (!c.deviceName.empty())
            return labelTextIn(c.screenText, 2) + " " + c.deviceName + " " +
                   labelTextIn(c.screenText, 12);
        return labelTextIn(c.screenText, 1);
    case 6:
        return {};
    case 7:
        return labelTextIn(c.connectionScreenText, 13);
    default:
        return labelTextIn(c.screenText, control);
    }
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

// The status line follows what the screen shows; the three first buttons
// carry the failure's actions while the failure is shown.
std::string resultText(const RelabelContext& c, int control) {
    const std::string& t = c.screenText;
    const bool failed = c.resultShown == kResultFailed;
    switch (control) {
    case 2:
        switch (c.resultShown) {
        case kResultInstalling:
            return labelTextIn(t, 16);
        case kResultFailed:
            return labelTextIn(t, 13);
        case kResultSucceeded:
            return withApkName(labelTextIn(t, 14), c.projectBaseName);
        default:
            return withApkName(labelTextIn(t, 2), c.projectBaseName);
        }
    case 4:
        return labelTextIn(t, failed ? 20 : 4);
    case 5:
        return labelTextIn(t, failed ? 22 : 5);
    case 6:
        return labelTextIn(t, failed ? 21 : 6);
    default:
        return labelTextIn(t, control);
    }
}

} // namespace

std::string withApkName(const std::string& label, const std::string& baseName) {
    return replaceAll(label, "APK", baseName + ".apk");
}

std::string installedNotice(const std::string& question) {
    const size_t dot = question.rfind('.');
    return dot == std::string::npos ? question : question.substr(0, dot + 1);
}

std::string relabelText(const RelabelContext& context, int control) {
    switch (context.screen) {
    case 1:
        return firstRunText(context, control);
    case 2:
        return projectsText(context, control);
    case 3:
        return connectionText(context, control);
    case 4:
        return selectionText(context, control);
    case 5:
        return copyText(context, control);
    case 6:
        return detailsText(context, control);
    case 7:
        return advancedText(context, control);
    case 8:
        return resultText(context, control);
    default:
        return labelTextIn(context.screenText, control);
    }
}

} // namespace tansy
