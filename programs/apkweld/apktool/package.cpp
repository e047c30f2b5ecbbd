#include "apktool/edits.h"
#include "apktool/xml_doc.h"
#include "script/checks.h"
#include "script/package_rename.h"

#include <rapidxml.hpp>

#include <cctype>

namespace apkweld {

namespace {

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces `from` where it stands as a whole name: not continued by a
// letter, digit or underscore (so com.nuv.basicx stays as it is).
std::string replaceName(const std::string &text, const std::string &from, const std::string &to) {
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        size_t end = hit + from.size();
        bool whole = (end >= text.size() || !isIdentChar(text[end])) &&
                     (hit == 0 || (!isIdentChar(text[hit - 1]) && text[hit - 1] != '.' &&
                                   text[hit - 1] != '/'));
        out.append(text, pos, hit - pos);
        out += whole ? to : from;
        pos = end;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string slashed(std::string name) {
    for (char &c : name)
        if (c == '.') c = '/';
    return name;
}

void renameInManifest(XmlNode *node, const std::string &from, const std::string &to) {
    for (auto *c = node->first_node(); c; c = c->next_sibling()) {
        if (c->type() != rapidxml::node_element) continue;
        const std::string element = XmlFile::name(c);
        for (auto *a = c->first_attribute(); a; a = a->next_attribute()) {
            const std::string v(a->value(), a->value_size());
            const std::string name(a->name(), a->name_size());
            const std::string nv = renamedPackageValue(element, name, v, from, to);
            if (nv != v)
                a->value(c->document()->allocate_string(nv.c_str(), nv.size() + 1), nv.size());
        }
        renameInManifest(c, from, to);
    }
}

bool renameSmali(const fs::path &root, const std::string &from, const std::string &to,
                 std::string &error) {
    const std::string fromType = "L" + slashed(from) + "/", toType = "L" + slashed(to) + "/";
    std::error_code ec;
    for (const auto &dir : fs::directory_iterator(root, ec)) {
        std::string name = dir.path().filename().string();
        if (!dir.is_directory() || name.compare(0, 5, "smali") != 0) continue;
        for (const auto &f : fs::recursive_directory_iterator(dir.path(), ec)) {
            if (!f.is_regular_file() || f.path().extension() != ".smali") continue;
            std::string text;
            if (!readFile(f.path(), text)) {
                error = "The file cannot be read: " + displayPath(f.path());
                return false;
            }
            std::string changed = text;
            size_t pos = 0;
            while ((pos = changed.find(fromType, pos)) != std::string::npos) {
                changed.replace(pos, fromType.size(), toType);
                pos += toType.size();
            }
            changed = replaceName(changed, from, to);
            if (changed != text && !writeFile(f.path(), changed)) {
                error = writeFailure(f.path());
                return false;
            }
        }
        // Move the classes to the folder of the new name. The new folder may
        // lie inside the old one (com.nuv.basic.game), so go through a
        // temporary name.
        fs::path oldDir = dir.path() / fs::u8path(slashed(from));
        if (!fs::is_directory(oldDir, ec)) continue;
        fs::path parked = dir.path() / ".apkweld-move";
        fs::path newDir = dir.path() / fs::u8path(slashed(to));
        fs::rename(oldDir, parked, ec);
        if (!ec) fs::create_directories(newDir.parent_path(), ec);
        if (!ec) fs::rename(parked, newDir, ec);
        if (ec) {
            error = "The code folder cannot be renamed to " + displayPath(newDir) + ": " +
                    ec.message();
            return false;
        }
    }
    return true;
}

} // namespace

bool changePackage(const fs::path &root, const ScriptElement &e, std::string &error) {
    const std::string from = e.attr("old"), to = e.attr("new");
    if (!validPackageName(to, error)) {
        error += at(e);
        return false;
    }
    const fs::path path = root / "AndroidManifest.xml";
    XmlFile file;
    if (!file.load(path, error)) return false;
    std::string current;
    XmlFile::attribute(file.root(), "package", current);
    if (current != from) {
        error = "The base APK's package is " + current + ", not " + from + at(e);
        return false;
    }
    if (from == to) return true;
    file.setAttribute(file.root(), "package", to);
    renameInManifest(file.root(), from, to);
    if (!file.save(path)) {
        error = writeFailure(path);
        return false;
    }
    return renameSmali(root, from, to, error);
}

} // namespace apkweld
