/*
 * Rewrites a manifest attribute value when the app's package changes from `from` to `to`. A name
 * below the old package is renamed in any attribute. The old name itself is renamed only in task
 * affinity, process and permission attributes. A process named from:suffix keeps its suffix. An
 * authorities list is split on ';' and each item is renamed on its own.
 */
#include "script/package_rename.h"

namespace apkweld {

namespace {

// With from "com.a", "com.a.X" is below it; "com.a" and "com.ab" are not.
bool below(const std::string &value, const std::string &from) {
    return value.size() > from.size() && value.compare(0, from.size(), from) == 0 &&
           value[from.size()] == '.';
}

// The old package itself or a name below it: the name renamed, else empty.
std::string renamedName(const std::string &value, const std::string &from, const std::string &to) {
    if (value == from) return to;
    if (below(value, from)) return to + value.substr(from.size());
    return {};
}

bool isPermissionName(const std::string &element, const std::string &attribute) {
    if (attribute == "android:permission" || attribute == "android:readPermission" ||
        attribute == "android:writePermission" || attribute == "android:permissionGroup")
        return true;
    return attribute == "android:name" &&
           (element == "permission" || element == "permission-tree" ||
            element == "permission-group" || element == "uses-permission" ||
            element == "uses-permission-sdk-23");
}

} // namespace

std::string renamedPackageValue(const std::string &element, const std::string &attribute,
                                const std::string &value, const std::string &from,
                                const std::string &to) {
    // With no old package there is nothing to rename, and the value is returned unchanged.
    if (from.empty()) return value;
    if (attribute == "android:authorities") {
        // Two apps from one base must not declare the same authority: the
        // second would not install.
        std::string out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = value.find(';', start);
            // The last item runs to the end of the text. Example, from "com.a" to "org.b":
            // "com.a.files;other" becomes "org.b.files;other".
            const std::string item = value.substr(start, end == std::string::npos ? end : end - start);
            const std::string renamed = renamedName(item, from, to);
            out += renamed.empty() ? item : renamed;
            if (end == std::string::npos) break;
            out += ';';
            start = end + 1;
        }
        return out;
    }
    if (below(value, from)) return to + value.substr(from.size());
    if (value == from &&
        (attribute == "android:taskAffinity" || attribute == "android:process" ||
         isPermissionName(element, attribute)))
        return to;
    // Example: "com.a:remote" becomes "org.b:remote". At least one character must follow the ':'.
    if (attribute == "android:process" && value.size() > from.size() + 1 &&
        value.compare(0, from.size(), from) == 0 && value[from.size()] == ':')
        return to + value.substr(from.size());
    return value;
}

} // namespace apkweld
