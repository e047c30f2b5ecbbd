// The package rename in a DEX file, and the plain read-and-write.
#include "dex/dex.h"
#include "dex/dex_model.h"

namespace apkweld {

namespace dex {

namespace {

bool isIdentChar(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string slashed(std::string name) {
    for (char &c : name)
        if (c == '.') c = '/';
    return name;
}

// The smali rewrite sees a string as baksmali prints it: a control character
// or anything outside printable ASCII is escaped (\n, \u00e9), so the name
// after it follows a letter or digit there and is not a whole word.
bool endsWordInSmali(std::uint8_t c) {
    return c < 0x20 || c >= 0x7f || isIdentChar(c) || c == '.' || c == '/';
}

} // namespace

std::string renameInString(const std::string &s, const std::string &oldPackage,
                           const std::string &newPackage) {
    // First the type descriptors of the package and its subpackages...
    const std::string fromType = "L" + slashed(oldPackage) + "/";
    const std::string toType = "L" + slashed(newPackage) + "/";
    std::string typed;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = s.find(fromType, pos);
        if (hit == std::string::npos) break;
        typed.append(s, pos, hit - pos);
        typed += toType;
        pos = hit + fromType.size();
    }
    typed.append(s, pos, std::string::npos);
    // ...then the dotted name where it stands as a whole word.
    std::string out;
    pos = 0;
    for (;;) {
        std::size_t hit = typed.find(oldPackage, pos);
        if (hit == std::string::npos) break;
        const std::size_t end = hit + oldPackage.size();
        const bool whole =
            (end >= typed.size() || !isIdentChar(static_cast<std::uint8_t>(typed[end]))) &&
            (hit == 0 || !endsWordInSmali(static_cast<std::uint8_t>(typed[hit - 1])));
        out.append(typed, pos, hit - pos);
        out += whole ? newPackage : oldPackage;
        pos = end;
    }
    out.append(typed, pos, std::string::npos);
    return out;
}

bool renamePackageStrings(DexFile &f, const std::string &oldPackage,
                          const std::string &newPackage, std::vector<char> *which) {
    bool changed = false;
    const std::string oldSlashed = slashed(oldPackage);
    if (which) which->assign(f.strings.size(), 0);
    for (std::size_t i = 0; i < f.strings.size(); ++i) {
        StringItem &s = f.strings[i];
        if (s.data.find(oldPackage) == std::string::npos &&
            s.data.find(oldSlashed) == std::string::npos)
            continue;
        std::string renamed = renameInString(s.data, oldPackage, newPackage);
        if (renamed == s.data) continue;
        // Both names are ASCII: the length in UTF-16 units moves with the bytes.
        s.utf16Size = static_cast<std::uint32_t>(s.utf16Size + renamed.size() - s.data.size());
        s.data = std::move(renamed);
        changed = true;
        if (which) (*which)[i] = 1;
    }
    return changed;
}

} // namespace dex

namespace {

bool asciiPackageName(const std::string &name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(c == '.' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

DexResult renamePackage(const Bytes &dex, const std::string &oldPackage,
                        const std::string &newPackage, Bytes &out) {
    DexResult r;
    if (!asciiPackageName(oldPackage) || !asciiPackageName(newPackage)) {
        r.ok = false;
        r.unsupported = true;
        r.message = "the code's package can only be renamed between names of letters A to Z, "
                    "digits, _ and dots";
        return r;
    }
    dex::DexFile f;
    r = dex::readDex(dex, f);
    if (!r) return r;
    // Only the renamed strings are sorted again, merged into the others.
    std::vector<char> changed;
    if (oldPackage == newPackage ||
        !dex::renamePackageStrings(f, oldPackage, newPackage, &changed)) {
        out = dex;
        return r;
    }
    r = dex::sortDex(f, &changed);
    if (!r) return r;
    return dex::writeDex(f, out);
}

DexResult rewriteDex(const Bytes &dex, Bytes &out) {
    dex::DexFile f;
    DexResult r = dex::readDex(dex, f);
    if (r) r = dex::sortDex(f);
    if (r) r = dex::writeDex(f, out);
    return r;
}

} // namespace apkweld
