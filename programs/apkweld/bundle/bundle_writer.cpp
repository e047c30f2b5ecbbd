/*
 * Rebuilds an APK as the base module of an App Bundle. bundleFromApk converts the manifest and
 * resources.arsc to their protobuf forms and maps every other entry to its module path through
 * modulePath. It also converts the XML files the table marks as protobuf XML and records which
 * entries stay stored, for BundleConfig.pb. Every res/ entry must be a file of the table, and
 * every table file must appear; both are checked by erasing each path from tableFiles as it is
 * met.
 */
#include "bundle/bundle_writer.h"

#include "bundle/proto_table.h"
#include "bundle/proto_wire.h"
#include "bundle/proto_xml.h"
#include "res/arsc.h"
#include "sign/apk_signing.h"
#include "zip/zip.h"

#include <map>

namespace apkweld {
namespace aab {

namespace {

// rfind from position 0 only compares at the start, so this is a prefix test.
bool startsWith(const std::string &s, const char *head) { return s.rfind(head, 0) == 0; }

// A classes*.dex file at the top of the APK.
bool isDex(const std::string &name) {
    // "classes.dex" and "classes2.dex" qualify; "lib/classes.dex" does not, because any slash
    // rejects the name.
    return startsWith(name, "classes") && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".dex") == 0 && name.find('/') == std::string::npos;
}

// A path as a literal glob of bundletool's configuration (Java's glob
// syntax: its special characters escaped).
std::string literalGlob(const std::string &path) {
    // Example: "res/raw/a[1].ogg" becomes "res/raw/a\[1\].ogg"; every other character passes
    // through unchanged.
    std::string out;
    for (char c : path) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}' || c == '\\' ||
            c == ',')
            out += '\\';
        out += c;
    }
    return out;
}

// Field 1 of the config holds a message with the version in its field 2; field 3, written only
// when some path is stored, holds one escaped glob per stored path in its field 1.
Bytes bundleConfig(const std::vector<std::string> &storedPaths) {
    proto::Writer config, bundletool, compression;
    bundletool.string(2, kBundletoolVersion);
    config.message(1, bundletool);
    // What the APK kept stored (sounds and pictures that the app may open
    // by descriptor) stays stored in the APKs made from the bundle.
    for (const std::string &p : storedPaths) compression.string(1, literalGlob(p));
    if (!compression.empty()) config.message(3, compression);
    return config.take();
}

} // namespace

std::string modulePath(const std::string &name) {
    // The exclusions run before the dex test, so a rejected name never gets a path. Example:
    // "assets/x.png" becomes "base/assets/x.png" and "build.properties" becomes
    // "base/root/build.properties".
    if (name.empty() || name.back() == '/' || !apksig::listedInManifest(name)) return {};
    if (name == "AndroidManifest.xml" || name == "resources.arsc") return {};
    if (isDex(name)) return "base/dex/" + name;
    if (startsWith(name, "assets/") || startsWith(name, "lib/") || startsWith(name, "res/"))
        return "base/" + name;
    return "base/root/" + name;
}

bool bundleFromApk(const Bytes &apk, Bytes &bundle, std::string &error) {
    ZipArchive a;
    const ZipResult opened = ZipArchive::view(apk, a);
    if (!opened) {
        error = "The APK cannot be read: " + opened.message;
        return false;
    }
    const ZipEntry *manifestEntry = a.find("AndroidManifest.xml");
    const ZipEntry *tableEntry = a.find("resources.arsc");
    if (!manifestEntry || !tableEntry) {
        error = std::string("The APK has no ") +
                (manifestEntry ? "resources.arsc" : "AndroidManifest.xml") +
                ", which the bundle's base module must hold";
        return false;
    }
    Bytes content, manifest;
    if (!a.read(*manifestEntry, content, error) || !xmlNode(content, manifest, error)) {
        error = "The manifest cannot be carried into the bundle: " + error;
        return false;
    }
    ArscTable arsc;
    TableResult table;
    if (!a.read(*tableEntry, content, error)) return false;
    if (const ResResult r = ArscTable::read(content, arsc); !r) {
        error = "The resource table cannot be read: " + r.message;
        return false;
    }
    if (!resourceTable(arsc, table, error)) {
        error = "The resources cannot be carried into the bundle: " + error;
        return false;
    }
    // Paths are erased as the APK's res/ files are met, so anything left afterwards is a table
    // file the APK lacks; a second entry with the same res/ name finds nothing and fails as not a
    // resource.
    std::map<std::string, bool> tableFiles; // path -> held as protobuf XML
    for (const TableFile &f : table.files) tableFiles[f.path] = f.protoXml;

    ZipWriter w;
    // Capacity guess: the APK's size plus an eighth of it plus 64 KiB.
    w.reserve(apk.size() + apk.size() / 8 + 65536);
    std::vector<std::string> stored;
    std::vector<std::pair<ZipEntry, Bytes>> files; // copied raw, or converted content
    for (const ZipEntry &e : a.entries()) {
        const std::string to = modulePath(e.name);
        if (to.empty()) continue;
        if (startsWith(e.name, "res/")) {
            const auto f = tableFiles.find(e.name);
            if (f == tableFiles.end()) {
                error = "The file " + e.name +
                        " is not a resource of the table; a bundle holds no such file in res/";
                return false;
            }
            // A file marked as protobuf XML is queued with its converted bytes and skips the
            // stored check below, so it is never listed as stored.
            if (f->second) {
                Bytes xml, node;
                if (!a.read(e, xml, error) || !xmlNode(xml, node, error)) {
                    error = "The file " + e.name + " cannot be carried into the bundle: " + error;
                    return false;
                }
                ZipEntry renamed = e;
                renamed.name = to;
                files.emplace_back(renamed, std::move(node));
                tableFiles.erase(f);
                continue;
            }
            tableFiles.erase(f);
        }
        // What an APK keeps stored (the signer stores these whatever the
        // unsigned APK says).
        if ((e.method == 0 || storedUncompressed(e.name)) && !isDex(e.name) &&
            !startsWith(e.name, "lib/"))
            stored.push_back(e.name);
        ZipEntry renamed = e;
        renamed.name = to;
        files.emplace_back(renamed, Bytes());
    }
    if (!tableFiles.empty()) {
        error = "The resource table points at " + tableFiles.begin()->first +
                ", which the APK does not hold";
        return false;
    }

    // The three converted files come first, compressed, then the rest in APK entry order.
    w.add("BundleConfig.pb", bundleConfig(stored), true);
    w.add("base/manifest/AndroidManifest.xml", manifest, true);
    w.add("base/resources.pb", table.table, true);
    for (const auto &[entry, converted] : files) {
        // Only converted res files carry bytes; everything else, including a res file kept as it
        // is, is copied raw from the APK under its module name.
        if (entry.name.compare(0, 9, "base/res/") == 0 && !converted.empty())
            w.add(entry.name, converted, true);
        else
            w.addRaw(a, entry);
    }
    bundle = w.finish();
    if (bundle.empty()) {
        error = "The bundle cannot be written: " + w.error();
        return false;
    }
    return true;
}

} // namespace aab
} // namespace apkweld
