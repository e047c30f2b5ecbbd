/*
 * Maps between apktool's res/<folder>/<name><extension> paths and the file entries of the resource
 * table. configQualifiers turns a binary configuration into the qualifier part of a folder name
 * and refuses anything it cannot name exactly. findResourceFile splits a path, finds the type from
 * the folder's first part, and compares each configuration's qualifier text of that type with the
 * rest of the folder. resourceFiles goes the other way, from a resource id to every file value and
 * its folder. Matching is string equality on folder parts, so the text built by configQualifiers
 * decides which files are found.
 */
#include "res/res_paths.h"

#include "res/res_config.h"

#include <cctype>

namespace apkweld {

using namespace res;

namespace {

// Appends the name of value v from a table of (value, name), or fails.
bool named(unsigned v, std::initializer_list<std::pair<unsigned, const char *>> names,
           std::string &out) {
    // A zero field is an unset qualifier and adds nothing. A nonzero value missing from the table
    // returns false, which leaves the whole configuration unnamed rather than giving a partial
    // folder name.
    if (v == 0) return true;
    for (const auto &[value, name] : names)
        if (value == v) {
            out += '-';
            out += name;
            return true;
        }
    return false;
}

std::string lower(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// isalpha takes each byte as it is, so a language or region field holding anything but two letters
// makes configQualifiers refuse the configuration.
bool isLetterPair(unsigned a, unsigned b) {
    return std::isalpha(static_cast<int>(a)) && std::isalpha(static_cast<int>(b));
}

} // namespace

// Appends each qualifier with a leading dash to q in a fixed order, then drops the first dash;
// moving a step changes the text and stops findResourceFile from matching. For example, density
// 240 and sdk version 4 give "-hdpi-v4", returned as "hdpi-v4", and an all-zero configuration
// gives the empty string.
bool configQualifiers(const Bytes &config, std::string &out) {
    out.clear();
    ConfigView c(config);
    // ConfigView uses the smaller of the stored size field and the bytes present, and reads any
    // field past that as 0. The test after this one also refuses any nonzero byte from
    // kNumberingSystem to the end, reaching past kKnownEnd when the configuration is longer, so
    // fields set beyond those named here never yield a folder name.
    if (c.size() < 8) return false;
    // Parts of a configuration named in ways not written here.
    if (c.u16(kMcc) || c.u16(kMnc) || c.u8(kInputPad) || c.u16(kMinorVersion) ||
        !c.zero(kLocaleScript, kScreenLayout2) || c.u16(kScreenConfigPad) ||
        !c.zero(kNumberingSystem, c.size() > kKnownEnd ? c.size() : std::size_t(kKnownEnd)))
        return false;
    std::string q;
    const unsigned l0 = c.u8(kLanguage), l1 = c.u8(kLanguage + 1), r0 = c.u8(kCountry),
                   r1 = c.u8(kCountry + 1);
    // A region needs a language: "en" with "US" gives "-en-rUS", while a region alone refuses the
    // configuration.
    if (l0 || l1) {
        if (!isLetterPair(l0, l1)) return false;
        q += "-" + std::string{static_cast<char>(l0), static_cast<char>(l1)};
        if (r0 || r1) {
            if (!isLetterPair(r0, r1)) return false;
            q += "-r" + std::string{static_cast<char>(r0), static_cast<char>(r1)};
        }
    } else if (r0 || r1) {
        return false;
    }
    // Several qualifiers share one byte, so each is masked out and passed to named on its own. The
    // bits that no qualifier uses must be zero: ui & ~0x3f, for instance, refuses a UI-mode byte
    // with either of its top two bits set.
    const unsigned layout = c.u8(kScreenLayout), ui = c.u8(kUiMode), input = c.u8(kInputFlags);
    if (!named(layout & 0xc0, {{0x40, "ldltr"}, {0x80, "ldrtl"}}, q)) return false;
    // Smallest width, width and height are written in decimal with a dp suffix, so 600 gives
    // "-sw600dp".
    if (c.u16(kSmallestWidthDp)) q += "-sw" + std::to_string(c.u16(kSmallestWidthDp)) + "dp";
    if (c.u16(kWidthDp)) q += "-w" + std::to_string(c.u16(kWidthDp)) + "dp";
    if (c.u16(kHeightDp)) q += "-h" + std::to_string(c.u16(kHeightDp)) + "dp";
    // The first failing test stops the chain with q partly built. out was cleared at the start, so
    // the caller sees only false.
    if (!named(layout & 0x0f, {{1, "small"}, {2, "normal"}, {3, "large"}, {4, "xlarge"}}, q) ||
        !named(layout & 0x30, {{0x10, "notlong"}, {0x20, "long"}}, q) ||
        !named(c.u8(kScreenLayout2) & 0x03, {{1, "notround"}, {2, "round"}}, q) ||
        (c.u8(kScreenLayout2) & ~0x03u) ||
        !named(c.u8(kColorMode) & 0x03, {{1, "nowidecg"}, {2, "widecg"}}, q) ||
        !named(c.u8(kColorMode) & 0x0c, {{4, "lowdr"}, {8, "highdr"}}, q) ||
        (c.u8(kColorMode) & ~0x0fu) ||
        !named(c.u8(kOrientation), {{1, "port"}, {2, "land"}, {3, "square"}}, q) ||
        !named(ui & 0x0f,
               {{2, "desk"},
                {3, "car"},
                {4, "television"},
                {5, "appliance"},
                {6, "watch"},
                {7, "vrheadset"}},
               q) ||
        !named(ui & 0x30, {{0x10, "notnight"}, {0x20, "night"}}, q) || (ui & ~0x3fu))
        return false;
    // Known densities have names. Any other nonzero value is written as its number, so 400 gives
    // "-400dpi".
    switch (const unsigned d = c.u16(kDensity)) {
    case 0:
        break;
    case 120:
        q += "-ldpi";
        break;
    case 160:
        q += "-mdpi";
        break;
    case 213:
        q += "-tvdpi";
        break;
    case 240:
        q += "-hdpi";
        break;
    case 320:
        q += "-xhdpi";
        break;
    case 480:
        q += "-xxhdpi";
        break;
    case 640:
        q += "-xxxhdpi";
        break;
    case 0xfffe:
        q += "-anydpi";
        break;
    case 0xffff:
        q += "-nodpi";
        break;
    default:
        q += "-" + std::to_string(d) + "dpi";
    }
    if (!named(c.u8(kTouchscreen), {{1, "notouch"}, {2, "stylus"}, {3, "finger"}}, q) ||
        !named(input & 0x03, {{1, "keysexposed"}, {2, "keyshidden"}, {3, "keyssoft"}}, q) ||
        !named(c.u8(kKeyboard), {{1, "nokeys"}, {2, "qwerty"}, {3, "12key"}}, q) ||
        !named(input & 0x0c, {{4, "navexposed"}, {8, "navhidden"}}, q) || (input & ~0x0fu) ||
        !named(c.u8(kNavigation), {{1, "nonav"}, {2, "dpad"}, {3, "trackball"}, {4, "wheel"}}, q))
        return false;
    const unsigned w = c.u16(kScreenWidth), h = c.u16(kScreenHeight);
    // Screen width and height must both be set or both be zero. The larger is written first, so
    // 480 by 800 gives "-800x480" whichever field holds which.
    if ((w == 0) != (h == 0)) return false;
    if (w) q += "-" + std::to_string(std::max(w, h)) + "x" + std::to_string(std::min(w, h));
    if (c.u16(kSdkVersion)) q += "-v" + std::to_string(c.u16(kSdkVersion));
    out = q.empty() ? q : q.substr(1);
    return true;
}

std::string apktoolExtension(const std::string &apkPath) {
    // rfind returns npos when there is no slash, and npos + 1 wraps to 0, so the whole string is
    // taken as the file name.
    const std::string file = apkPath.substr(apkPath.rfind('/') + 1);
    const std::string low = lower(file);
    // ".9.png" is tested before the last dot so that a nine-patch keeps both parts. The lowered
    // copy makes "Splash.PNG" give ".png", and a name with no dot gives an empty extension.
    if (low.size() > 6 && low.compare(low.size() - 6, 6, ".9.png") == 0) return ".9.png";
    const std::size_t dot = low.rfind('.');
    return dot == std::string::npos ? std::string() : low.substr(dot);
}

bool splitApktoolPath(const std::string &path, std::string &folder, std::string &name,
                      std::string &extension) {
    if (path.compare(0, 4, "res/") != 0) return false;
    const std::size_t slash = path.find('/', 4);
    if (slash == std::string::npos || slash == 4 || path.find('/', slash + 1) != std::string::npos)
        return false;
    folder = path.substr(4, slash - 4);
    const std::string file = path.substr(slash + 1);
    extension = apktoolExtension(file);
    std::size_t cut = file.size();
    // The extension comes back lowercased, so it is searched for in a lowered copy of the file
    // name. The cut is then applied to the original, which keeps the name's own case: "Logo.PNG"
    // gives the name "Logo".
    if (!extension.empty()) cut = lower(file).rfind(extension);
    name = file.substr(0, cut);
    // A file that is only an extension, such as ".png", leaves an empty name and is refused.
    return !name.empty();
}

bool findResourceFile(ArscTable &table, const std::string &apktoolPath, ResFile &out) {
    std::string folder, name, extension;
    ArscPackage *pkg = table.app();
    if (!pkg || !splitApktoolPath(apktoolPath, folder, name, extension)) return false;
    // The type is the folder up to the first dash and the qualifiers are the rest:
    // "mipmap-hdpi-v4" gives "mipmap" and "hdpi-v4". With no dash, substr takes the whole folder
    // and the qualifiers are empty.
    const std::size_t dash = folder.find('-');
    const std::string typeName = folder.substr(0, dash);
    const std::string qualifiers = dash == std::string::npos ? "" : folder.substr(dash + 1);
    const std::uint8_t typeId = pkg->typeId(typeName);
    // A type id of 0 is taken to mean the package has no such type.
    if (!typeId) return false;
    for (ArscType *t : pkg->types(typeId)) {
        std::string q;
        // Configurations whose qualifiers cannot be named are skipped, so an apktool path never
        // matches them.
        if (!configQualifiers(t->config, q) || q != qualifiers) continue;
        for (std::size_t i = 0; i < t->slots.size(); ++i) {
            const ArscEntry *e = t->entry(static_cast<std::uint32_t>(i));
            // Missing and complex entries are passed over. The extension of the path is never
            // compared, so only the folder and the name decide the match.
            if (!e || e->complex() || pkg->keyStrings.at(e->key) != name) continue;
            // The first entry with the name decides. If its value is not a string, or the string
            // does not start with res/, the lookup fails without trying further configurations.
            if (e->value.type != kTypeString) return false;
            const std::string &path = table.strings().at(e->value.data);
            if (path.compare(0, 4, "res/") != 0) return false;
            // out records the table's own path for the file, which may differ from the apktool
            // path.
            out = {t, typeId, static_cast<std::uint32_t>(i), folder, name, path};
            return true;
        }
    }
    return false;
}

std::vector<ResFile> resourceFiles(ArscTable &table, std::uint32_t resId) {
    std::vector<ResFile> out;
    ArscPackage *pkg = table.app();
    // A resource id holds the package in its top byte, the type in the next byte and the entry in
    // the low 16 bits: 0x7f020001 is package 0x7f, type 0x02, entry 1. Only ids of the table's app
    // package are looked up.
    if (!pkg || pkg->id != (resId >> 24)) return out;
    const auto typeId = static_cast<std::uint8_t>((resId >> 16) & 0xff);
    const std::uint32_t entryId = resId & 0xffff;
    const std::string typeName = pkg->typeName(typeId);
    for (ArscType *t : pkg->types(typeId)) {
        const ArscEntry *e = t->entry(entryId);
        // Unlike findResourceFile, an entry that is not a file value is skipped and the search
        // goes on with the other configurations.
        if (!e || e->complex() || e->value.type != kTypeString) continue;
        const std::string &path = table.strings().at(e->value.data);
        if (path.compare(0, 4, "res/") != 0) continue;
        std::string q, folder;
        // When the configuration cannot be named, the file is still returned with an empty folder.
        // The default configuration gives the bare type name.
        if (configQualifiers(t->config, q)) folder = q.empty() ? typeName : typeName + "-" + q;
        out.push_back({t, typeId, entryId, folder, pkg->keyStrings.at(e->key), path});
    }
    return out;
}

} // namespace apkweld
