#include "apktool/edits.h"
#include "apktool/xml_doc.h"
#include "image/images.h"

namespace apkweld {

namespace {

// "@mipmap/ic_launcher" -> ("mipmap", "ic_launcher").
bool splitReference(const std::string &ref, std::string &type, std::string &name) {
    if (ref.size() < 2 || ref[0] != '@') return false;
    size_t slash = ref.find('/');
    if (slash == std::string::npos) return false;
    type = ref.substr(1, slash - 1);
    name = ref.substr(slash + 1);
    return !type.empty() && !name.empty();
}

} // namespace

bool setAppIcon(const fs::path &root, const fs::path &source, std::string &error) {
    std::string bytes;
    Image image;
    if (!readFile(source, bytes) || !decodeImage(bytes, image)) {
        error = "The icon cannot be read: " + displayPath(source);
        return false;
    }
    XmlFile manifest;
    if (!manifest.load(root / "AndroidManifest.xml", error)) return false;
    std::vector<std::pair<std::string, std::string>> icons; // (type, name)
    for (XmlNode *app : manifest.select("application"))
        for (const char *attr : {"android:icon", "android:roundIcon"}) {
            std::string ref, type, name;
            if (XmlFile::attribute(app, attr, ref) && splitReference(ref, type, name))
                icons.emplace_back(type, name);
        }

    int replaced = 0;
    std::error_code ec;
    // Per icon: its drawings (adaptive icon, vector drawable) and whether a
    // picture of it was replaced.
    std::vector<std::vector<fs::path>> drawings(icons.size());
    std::vector<int> pictures(icons.size(), 0);
    for (const auto &dir : fs::directory_iterator(root / "res", ec)) {
        std::string folder = dir.path().filename().string();
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const auto &[type, name] = icons[i];
            if (folder != type && folder.compare(0, type.size() + 1, type + "-") != 0) continue;
            if (fs::exists(dir.path() / (name + ".xml"), ec))
                drawings[i].push_back(dir.path() / (name + ".xml"));
            for (const char *ext : {".png", ".webp", ".jpg"}) {
                fs::path file = dir.path() / (name + ext);
                if (!fs::exists(file, ec)) continue;
                std::string old;
                const int size = iconSize(readFile(file, old) ? old : std::string(), folder);
                fs::remove(file, ec);
                fs::path target = dir.path() / (name + ".png");
                if (!writeFile(target, encodePng(squareIcon(image, size)))) {
                    error = writeFailure(target);
                    return false;
                }
                ++replaced;
                ++pictures[i];
            }
        }
    }
    // The drawings would keep showing the base's icon on the versions they
    // serve (Android 8 and later for an adaptive icon): the new pictures
    // serve every version.
    for (std::size_t i = 0; i < icons.size(); ++i)
        for (const fs::path &d : drawings[i])
            if (pictures[i] > 0 && !fs::remove(d, ec)) {
                error = "It cannot be deleted: " + displayPath(d);
                return false;
            }
    if (replaced == 0) {
        error = "The base APK has no launcher icon picture to replace";
        return false;
    }
    return true;
}

bool copyDrawable(const fs::path &source, const fs::path &target, fs::path &written,
                  std::string &error) {
    std::string bytes;
    if (!readFile(source, bytes)) {
        error = "The file cannot be read: " + displayPath(source);
        return false;
    }
    fs::path base = target.parent_path() / fs::u8path(target.stem().u8string());
    std::string data, kind;
    if (!drawableContent(bytes, data, kind)) {
        error = "The picture cannot be read: " + displayPath(source);
        return false;
    }
    written = base;
    written += "." + kind;
    std::error_code ec;
    fs::create_directories(written.parent_path(), ec);
    if (!writeFile(written, data)) {
        error = writeFailure(written);
        return false;
    }
    return true;
}

} // namespace apkweld
