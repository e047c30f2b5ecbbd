/*
 * Checks a script's edits before the base APK is used and builds the messages the user reads.
 * checkEdits walks script.edits in order and keeps `failed` pointing at the element being checked,
 * so a false return names it; it clears `failed` only when every element passes. insidePackage,
 * mustExist and validPackageName each fill `error` with a message ending in the element's
 * location. parseTagSelector splits the tag text of an XML edit into an element name and attribute
 * conditions.
 */
#include "script/checks.h"

#include "image/images.h"

#include "common/app_identity.h"

namespace apkweld {

bool insidePackage(const fs::path &root, const std::string &text, const ScriptElement &e,
                   fs::path &out, std::string &error) {
    if (packagePath(root, text, out)) return true;
    error = "The path " + text + " leaves the package" + at(e);
    return false;
}

bool mustExist(const fs::path &p, const ScriptElement &e, std::string &error) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return true;
    error = fs::exists(p, ec)
                ? "A file of the app is a folder. Put the file in its place, or take it out of "
                  "the app's files, then build again. Folder: "
                : "A file of the app is missing. Put it back, or take it out of the app's files, "
                  "then build again. Not found: ";
    error += displayPath(p) + at(e);
    return false;
}

std::string stepName(const ScriptElement &e) { return e.name + at(e); }

bool checkEdits(const Script &script, const ScriptElement *&failed, std::string &error) {
    // Targets are checked against the relative root "package" only for whether they stay inside
    // it; the resolved path is discarded.
    const fs::path root = "package";
    fs::path ignored;
    for (const auto &e : script.edits) {
        failed = &e;
        if (e.name == "copy_file") {
            if (!insidePackage(root, e.attr("target"), e, ignored, error) ||
                !mustExist(resolveSource(script.localFolder, e.attr("source")), e, error))
                return false;
        } else if (e.name == "delete_folder" || e.name == "delete_file" ||
                   e.name == "encrypt_file" || e.name == "modify_xml") {
            if (!insidePackage(root, e.attr("source"), e, ignored, error)) return false;
        } else if (e.name == "set_app_icon") {
            fs::path icon = resolveSource(script.localFolder, e.attr("source"));
            std::string bytes;
            Image image;
            // The icon must be readable and decode as an image; either failure gives the same
            // message.
            if (!readFile(icon, bytes) || !decodeImage(bytes, image)) {
                error = "The icon cannot be read: " + displayPath(icon) + at(e);
                return false;
            }
        } else if (e.name == "change_package") {
            if (!validPackageName(e.attr("new"), error)) {
                // validPackageName has already set the reason; the location and a hint are
                // appended to it.
                error += at(e) + ". Change it in the advanced settings, for example to "
                                 "com.mycompany.mygame, then build again";
                return false;
            }
        } else if (e.name == "sign_with") {
            // Only the keystore's presence as a regular file is checked here, not its password.
            fs::path ks = resolveSource(script.localFolder, e.attr("certificate"));
            std::error_code ec;
            if (!fs::is_regular_file(ks, ec)) {
                error = "The keystore is missing. Choose it again in the app's signing details, "
                        "then build again. Not found: " +
                        displayPath(ks) + at(e);
                return false;
            }
        }
    }
    failed = nullptr;
    return true;
}

bool validPackageName(const std::string &name, std::string &error) {
    // The wizard checks a package name with the same rule before it builds.
    const std::string prefix = "Package name " + name + " is not valid: ";
    // Every problem other than kNone sets a message and falls through to return false.
    switch (tansy::packageNameProblem(name)) {
    case tansy::PackageNameProblem::kNone:
        return true;
    case tansy::PackageNameProblem::kEmpty:
        error = "The package name is empty";
        break;
    case tansy::PackageNameProblem::kOnePart:
        error = prefix + "it needs at least two parts separated by dots";
        break;
    case tansy::PackageNameProblem::kEmptyPart:
        error = prefix + "a part between dots is empty";
        break;
    case tansy::PackageNameProblem::kPartStart:
        error = prefix + "each part must start with a letter";
        break;
    case tansy::PackageNameProblem::kBadCharacter:
        error = prefix + "only letters A to Z, digits and _ are allowed";
        break;
    }
    return false;
}

// Splits `receiver android:name=".X"` into an element name and conditions.
bool parseTagSelector(const std::string &tag, std::string &element,
                      std::vector<TagCondition> &conds) {
    // Example: `receiver android:name=".X"`: "receiver" has no '=' after it and becomes the
    // element; "android:name" is followed by '="', so it becomes a condition with value ".X".
    size_t i = 0;
    auto skip = [&] {
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    };
    skip();
    while (i < tag.size()) {
        size_t start = i;
        while (i < tag.size() && tag[i] != '=' && tag[i] != ' ' && tag[i] != '\t') ++i;
        std::string word = tag.substr(start, i - start);
        if (i >= tag.size() || tag[i] != '=') {
            // A bare word is accepted only as the first word; a second bare word, or one after a
            // condition, is refused.
            if (!element.empty() || !conds.empty()) return false;
            element = word;
            skip();
            continue;
        }
        ++i; // '='
        // The value must be quoted with ' or ", and ends at the next matching quote, with no
        // escapes. A space before or after '=' makes the text refused.
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
        char q = tag[i++];
        size_t end = tag.find(q, i);
        if (end == std::string::npos) return false;
        conds.push_back({word, tag.substr(i, end - i)});
        i = end + 1;
        skip();
    }
    // Text that is empty or all blanks gives neither an element nor a condition, and is refused.
    return !element.empty() || !conds.empty();
}

} // namespace apkweld
