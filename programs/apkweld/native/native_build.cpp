/*
 * Builds a new APK in memory from a base APK and a script, without decoding it to text files.
 * buildNative opens an Engine on the base, which loads the manifest and resources.arsc into
 * editable documents. It then applies each script edit in order, and finish writes the changed
 * documents back and lists the archive's entries. Package keeps every file either as a raw base
 * entry or as new content, so that untouched files are copied as they were. Resource files deleted
 * by the script must be replaced before finish. Any Unsupported result stops the build so the
 * caller can take the other route; the `step` callback names each stage.
 */
#include "native/native_build.h"

#include "res/arsc.h"
#include "native/arsc_edits.h"
#include "res/axml.h"
#include "native/axml_edits.h"
#include "dex/dex.h"
#include "crypto/encrypt.h"
#include "image/images.h"
#include "res/res_paths.h"
#include "res/res_values.h"
#include "zip/zip.h"
#include "sign/apk_signing.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace apkweld {

using namespace res;

namespace {

std::string upper(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The base's own signature: the new one replaces it.
bool isSignatureFile(const std::string &name) {
    // Only files directly inside META-INF/ match, compared case-insensitively. For example,
    // "META-INF/CERT.RSA" matches, while "META-INF/services/x" and a bare "META-INF/.SF" do not.
    if (name.compare(0, 9, "META-INF/") != 0 || name.find('/', 9) != std::string::npos)
        return false;
    const std::string file = upper(name.substr(9));
    auto endsWith = [&](const char *ext) {
        const std::string e(ext);
        return file.size() > e.size() && file.compare(file.size() - e.size(), e.size(), e) == 0;
    };
    return file == "MANIFEST.MF" || endsWith(".SF") || endsWith(".RSA") || endsWith(".DSA") ||
           endsWith(".EC");
}

// A path of the script inside the package as an archive name: "/"
// separators, no empty or "." parts. False when it leaves the package.
bool archiveName(const std::string &text, std::string &out) {
    // packagePath only checks that the text stays inside the package; its path result is not used.
    fs::path ignored;
    if (!packagePath("package", text, ignored)) return false;
    out.clear();
    std::size_t start = 0;
    // The `<=` also handles the part after the last separator. For example, "./assets\\x//y" gives
    // "assets/x/y".
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return true;
}

// "assets/a/b" gives "assets"; a name without '/' is its own top folder.
std::string topFolder(const std::string &name) { return name.substr(0, name.find('/')); }

// The folders of the decoded tree whose files the archive holds under the
// same names.
bool isPlainFolder(const std::string &top) { return top == "assets" || top == "lib"; }

// The files of an APK held in memory: the base's entries, copied raw when
// they stay as they are, and what the edits put in their place.
class Package {
  public:
    // Items point into base_'s entries, so base_ must stay alive and unchanged while items_ is
    // used.
    ZipResult open(const std::uint8_t *apk, std::size_t size) {
        ZipResult r = ZipArchive::view(apk, size, base_);
        if (!r) return r;
        // Directory entries and the base's signature files are dropped. An entry stored with
        // method 0 is marked stored.
        for (const ZipEntry &e : base_.entries())
            if (!e.name.empty() && e.name.back() != '/' && !isSignatureFile(e.name))
                items_.push_back({e.name, &e, {}, e.method == 0});
        return r;
    }
    bool has(const std::string &name) const { return find(name) != nullptr; }
    bool read(const std::string &name, Bytes &out, std::string &error) const {
        const Item *i = find(name);
        if (!i) {
            error = "the package has no " + name;
            return false;
        }
        if (!i->raw) {
            out = i->content;
            return true;
        }
        return base_.read(*i->raw, out, error);
    }
    // New content for an existing name keeps that entry's place in the order. A new name is
    // appended and is compressed when written.
    void put(const std::string &name, Bytes content) {
        for (auto &i : items_)
            if (i.name == name) {
                i.raw = nullptr;
                i.content = std::move(content);
                return;
            }
        items_.push_back({name, nullptr, std::move(content), false});
    }
    void remove(const std::string &name) {
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [&](const Item &i) { return i.name == name; }),
                     items_.end());
    }
    // Removes a folder's files; false when it held none.
    bool removeFolder(const std::string &folder) {
        // The trailing '/' keeps "lib/x" from matching "lib/xy".
        const std::string prefix = folder + "/";
        const std::size_t before = items_.size();
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [&](const Item &i) {
                                        return i.name.compare(0, prefix.size(), prefix) == 0;
                                    }),
                     items_.end());
        return items_.size() != before;
    }
    bool hasFolder(const std::string &folder) const {
        const std::string prefix = folder + "/";
        for (const auto &i : items_)
            if (i.name.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto &i : items_)
            out.push_back(i.name);
        return out;
    }
    // The entries of the new archive, in order; nothing is copied or
    // compressed yet.
    bool write(std::vector<ZipItem> &out, std::string &error) {
        out.clear();
        out.reserve(items_.size());
        for (auto &i : items_) {
            out.emplace_back();
            if (i.raw) {
                // apkItem builds the new entry from the raw base entry.
                if (!apkItem(base_, *i.raw, out.back(), error)) return false;
            } else {
                out.back().name = i.name;
                out.back().content = std::move(i.content);
                // New content is compressed unless the base stored that name uncompressed or
                // storedUncompressed asks to keep it stored.
                out.back().compress = !i.stored && !storedUncompressed(i.name);
            }
        }
        return true;
    }

  private:
    struct Item {
        std::string name;
        const ZipEntry *raw;
        Bytes content;
        // The base stored it uncompressed (code a base keeps stored for
        // useEmbeddedDex and a faster start): new content stays stored.
        bool stored;
    };
    const Item *find(const std::string &name) const {
        for (const auto &i : items_)
            if (i.name == name) return &i;
        return nullptr;
    }
    ZipArchive base_;
    std::vector<Item> items_;
};

// Holds the parsed manifest and resource table for the whole build. Each edit changes these or the
// Package, and finish writes them out.
class Engine {
  public:
    Engine(const Script &script, Signing &signing) : script_(script), signing_(signing) {}
    EditResult open(const std::uint8_t *apk, std::size_t size);
    EditResult apply(const ScriptElement &e);
    // Puts the edited files into the archive and writes it. `element` is
    // set when an element is to blame.
    EditResult finish(std::vector<ZipItem> &apk, int &minSdk, const ScriptElement *&element);

  private:
    EditResult remove(const ScriptElement &e, bool folder);
    EditResult copyFile(const ScriptElement &e);
    EditResult encryptFile(const ScriptElement &e);
    EditResult setAppIcon(const ScriptElement &e);
    EditResult modifyXml(const ScriptElement &e);
    EditResult changePackage(const ScriptElement &e);
    // Puts new content for a resource file; the file's path changes with
    // its extension (a JPEG where a PNG was).
    EditResult replaceResourceFile(const ResFile &f, const std::string &extension, Bytes data);
    // How many values of the table name a file path.
    int pathUsers(const std::string &apkPath) const;

    const Script &script_;
    Signing &signing_;
    Package pkg_;
    AxmlDocument manifest_;
    // The base's bytes, compared in finish so that an unchanged manifest or table stays the base's
    // raw entry.
    Bytes manifestBytes_;
    ArscTable table_;
    Bytes tableBytes_;
    // res/xml documents are loaded on their first modify_xml and kept, so later edits of the same
    // file build on earlier ones.
    std::map<std::string, AxmlDocument> xml_; // by archive name
    ArrayKinds arrays_;
    struct Deleted {
        ResFile file;
        const ScriptElement *element;
    };
    // Each entry records the deleting element, so finish can blame it.
    std::vector<Deleted> deleted_; // resource files deleted and not put back
};

EditResult Engine::open(const std::uint8_t *apk, std::size_t size) {
    const ZipResult z = pkg_.open(apk, size);
    if (!z) return EditResult::unsupported("the base APK cannot be read: " + z.message);
    std::string error;
    // A base without resources.arsc fails with the explanatory text instead of being passed on as
    // unsupported.
    if (!pkg_.has("resources.arsc")) return EditResult::failed(kNoResourcesText);
    if (!pkg_.read("AndroidManifest.xml", manifestBytes_, error) ||
        !pkg_.read("resources.arsc", tableBytes_, error))
        return EditResult::unsupported("the base APK lacks " + error.substr(error.rfind(' ') + 1));
    if (ResResult r = AxmlDocument::read(manifestBytes_, manifest_); !r)
        return EditResult::unsupported("the base APK's manifest cannot be read: " + r.message);
    if (ResResult r = ArscTable::read(tableBytes_, table_); !r)
        return EditResult::unsupported("the base APK's resources cannot be read: " + r.message);
    // A table with no app package is treated like a base without resources.
    if (!table_.app()) return EditResult::failed(kNoResourcesText);
    return EditResult::done();
}

// Counts the simple string entries of the app package, across every type and configuration, whose
// string equals the path. A negative slot is an empty entry.
int Engine::pathUsers(const std::string &apkPath) const {
    int users = 0;
    for (const auto &c : table_.app()->chunks) {
        if (c.kind != ArscChunk::Kind::Type) continue;
        for (std::int32_t s : c.type.slots) {
            if (s < 0) continue;
            const ArscEntry &e = c.type.entries[static_cast<std::size_t>(s)];
            if (!e.complex() && e.value.type == kTypeString &&
                table_.strings().at(e.value.data) == apkPath)
                ++users;
        }
    }
    return users;
}

// Example: "res/drawable/a.png" with extension ".jpg" becomes "res/drawable/a.jpg"; with ".png"
// the path stays.
EditResult Engine::replaceResourceFile(const ResFile &f, const std::string &extension, Bytes data) {
    const std::string oldExtension = apktoolExtension(f.apkPath);
    std::string path = f.apkPath;
    if (extension != oldExtension)
        path = f.apkPath.substr(0, f.apkPath.size() - oldExtension.size()) + extension;
    // A file shared by several values would change for all of them, so it is left to the other
    // route.
    if (pathUsers(f.apkPath) > 1)
        return EditResult::unsupported("the file " + f.apkPath + " serves several resources");
    if (path != f.apkPath) {
        // The new path must be free both in the archive and in the table.
        if (pkg_.has(path) || pathUsers(path) > 0)
            return EditResult::unsupported("the package already holds " + path);
        std::string error;
        if (!table_.setFilePath(*f.type, f.entryId, path, error))
            return EditResult::unsupported(error);
        // The old file goes only when the path changes; otherwise put overwrites it in place.
        pkg_.remove(f.apkPath);
    }
    pkg_.put(path, std::move(data));
    // Putting new content undoes an earlier deletion of the same resource entry.
    deleted_.erase(std::remove_if(deleted_.begin(), deleted_.end(),
                                  [&](const Deleted &d) {
                                      return d.file.type == f.type && d.file.entryId == f.entryId;
                                  }),
                   deleted_.end());
    return EditResult::done();
}

EditResult Engine::remove(const ScriptElement &e, bool folder) {
    std::string name;
    if (!archiveName(e.attr("source"), name))
        return EditResult::failed("The path " + e.attr("source") + " leaves the package" + at(e));
    const std::string top = topFolder(name);
    // In assets/ and lib/, a missing file or folder is no error.
    if (isPlainFolder(top)) {
        if (folder) {
            // Deleting a folder also removes a file of exactly that name. The top folder itself
            // ("assets") only loses its files.
            pkg_.removeFolder(name);
            if (name != top) pkg_.remove(name);
        } else if (pkg_.hasFolder(name)) {
            return EditResult::unsupported("deleting the folder " + name + " as a file");
        } else {
            pkg_.remove(name);
        }
        return EditResult::done();
    }
    // Only paths inside res/, and not res itself, go on.
    if (top != "res" || name == "res")
        return EditResult::unsupported("deleting " + name + " outside assets/, lib/ and res/");
    // A resource folder can be deleted only when no file of the package lies in it.
    if (folder) {
        // Only a folder no file of the package lies in.
        for (const std::string &n : pkg_.names())
            if (n.compare(0, name.size() + 1, name + "/") == 0)
                return EditResult::unsupported("deleting the resource folder " + name);
        return EditResult::done();
    }
    ResFile f;
    // A resource whose path has another extension than the file named is not that file.
    if (!findResourceFile(table_, name, f) ||
        apktoolExtension(name) != apktoolExtension(f.apkPath)) {
        // Not a resource file: apktool keeps other files of res/ elsewhere.
        if (pkg_.has(name)) return EditResult::unsupported("deleting " + name);
        return EditResult::done();
    }
    // The file is not removed yet. It only counts as deleted until copy_file or set_app_icon puts
    // new content for it, and finish refuses it otherwise.
    deleted_.push_back({f, &e});
    return EditResult::done();
}

EditResult Engine::copyFile(const ScriptElement &e) {
    const fs::path source = resolveSource(script_.localFolder, e.attr("source"));
    std::string name, error;
    if (!archiveName(e.attr("target"), name))
        return EditResult::failed("The path " + e.attr("target") + " leaves the package" + at(e));
    // The source must exist before anything else about it is checked.
    if (!mustExist(source, e, error)) return EditResult::failed(error);
    std::string bytes;
    if (!readFile(source, bytes))
        return EditResult::failed("A file of the app cannot be read or copied (it cannot be read). "
                                  "Check that no other program holds it, then build again. File: " +
                                  displayPath(source) + at(e));
    const std::string top = topFolder(name);
    // A file inside assets/ or lib/ is put as it is, replacing any file of that name.
    if (isPlainFolder(top) && name != top) {
        if (pkg_.hasFolder(name)) return EditResult::unsupported("copying onto the folder " + name);
        pkg_.put(name, Bytes(bytes.begin(), bytes.end()));
        return EditResult::done();
    }
    if (top != "res")
        return EditResult::unsupported("copying to " + name + " outside assets/, lib/ and res/");
    std::string folder, resource, extension;
    if (!splitApktoolPath(name, folder, resource, extension))
        return EditResult::unsupported("copying to " + name);
    // `kind` is the extension without its dot, such as "png".
    std::string data = bytes, kind = extension.empty() ? "" : extension.substr(1);
    if (isDrawablePath(e.attr("target"))) {
        // The type of a picture comes from its content, as the apktool
        // route stores it (a JPEG named splash.peg is splash.jpg).
        if (!drawableContent(bytes, data, kind))
            return EditResult::failed("The picture cannot be read: " + displayPath(source) + at(e));
    }
    // The path is rebuilt from its parts, with the detected kind. For example,
    // "res/drawable-hdpi/splash.jpg".
    const std::string path = "res/" + folder + "/" + resource + "." + kind;
    ResFile f;
    // Only existing resource files can be replaced; adding a new resource would need a new table
    // entry.
    if (!findResourceFile(table_, path, f))
        return EditResult::unsupported("a new resource file " + path);
    // The resource type is the folder name before its first '-': "drawable-hdpi" gives "drawable".
    const std::string type = folder.substr(0, folder.find('-'));
    const bool picture = type == "drawable" || type == "mipmap";
    // Pictures may change their extension; raw files must keep theirs, and other types are left to
    // the other route.
    if (!picture && (type != "raw" || apktoolExtension(path) != apktoolExtension(f.apkPath)))
        return EditResult::unsupported("replacing the resource file " + path);
    return replaceResourceFile(f, "." + kind, Bytes(data.begin(), data.end()));
}

EditResult Engine::encryptFile(const ScriptElement &e) {
    std::string name, error;
    if (!archiveName(e.attr("source"), name))
        return EditResult::failed("The path " + e.attr("source") + " leaves the package" + at(e));
    // Only files inside assets/ or lib/ are encrypted here. Elsewhere, a present file or any res/
    // path is unsupported, and an absent file fails.
    if (!isPlainFolder(topFolder(name)) || name == topFolder(name)) {
        if (topFolder(name) == "res" || pkg_.has(name))
            return EditResult::unsupported("encrypting " + name);
        return EditResult::failed("The file to encrypt is not in the package: " + e.attr("source") +
                                  at(e));
    }
    Bytes plain;
    if (!pkg_.has(name))
        return EditResult::failed("The file to encrypt is not in the package: " + e.attr("source") +
                                  at(e));
    if (!pkg_.read(name, plain, error)) return EditResult::unsupported(error);
    const std::string sealed =
        encryptContent(std::string(plain.begin(), plain.end()), e.attr("password"));
    // The encrypted content replaces the file under the same name.
    pkg_.put(name, Bytes(sealed.begin(), sealed.end()));
    return EditResult::done();
}

EditResult Engine::setAppIcon(const ScriptElement &e) {
    const fs::path source = resolveSource(script_.localFolder, e.attr("source"));
    std::string bytes;
    Image image;
    if (!readFile(source, bytes) || !decodeImage(bytes, image))
        return EditResult::failed("The icon cannot be read: " + displayPath(source) + at(e));
    // The icon and round icon of every <application>, as resource ids.
    std::vector<std::uint32_t> icons;
    // Walks the whole tree, so every namespace-free <application> at any depth contributes. Only
    // references are kept, each id once.
    auto collect = [&](auto &self, AxmlNode &n) -> void {
        if (n.kind == AxmlNode::Kind::Element && n.ns == kNoIndex &&
            manifest_.string(n.name) == "application")
            for (const char *attr : {"icon", "roundIcon"}) {
                const AxmlAttribute *a = manifest_.findAttribute(n, kAndroidNamespace, attr);
                if (a && a->value.type == kTypeReference &&
                    std::find(icons.begin(), icons.end(), a->value.data) == icons.end())
                    icons.push_back(a->value.data);
            }
        for (auto &c : n.children)
            self(self, *c);
    };
    for (const auto &n : manifest_.roots())
        collect(collect, *n);
    int replaced = 0;
    bool dropped = false;
    for (std::uint32_t id : icons) {
        std::vector<ResFile> drawings; // adaptive icons, vector drawables
        int pictures = 0;
        // Every file of the icon resource, across configurations, is examined. XML files are set
        // aside and bitmaps are replaced.
        for (const ResFile &f : resourceFiles(table_, id)) {
            const std::string ext = apktoolExtension(f.apkPath);
            if (ext == ".xml") drawings.push_back(f);
            if (ext != ".png" && ext != ".webp" && ext != ".jpg") continue;
            // The folder decides the icon's size, so a configuration without a folder name cannot
            // be sized.
            if (f.folder.empty())
                return EditResult::unsupported("an icon in a configuration without a folder name");
            Bytes old;
            std::string error;
            if (!pkg_.read(f.apkPath, old, error)) return EditResult::unsupported(error);
            // iconSize takes the old picture and its folder. The new square PNG is made at that
            // size, so a .webp or .jpg icon becomes a .png path.
            const int size = iconSize(std::string(old.begin(), old.end()), f.folder);
            const std::string png = encodePng(squareIcon(image, size));
            if (EditResult r = replaceResourceFile(f, ".png", Bytes(png.begin(), png.end())); !r)
                return r;
            ++replaced;
            ++pictures;
        }
        // The drawings of the icon (an adaptive icon of Android 8 and
        // later, a vector drawable) would keep showing the base's icon where
        // they apply: they go, and the new pictures serve every version.
        if (pictures == 0) continue;
        for (const ResFile &d : drawings) {
            // The file leaves the archive only when this value alone uses it, but the value always
            // leaves the table.
            if (pathUsers(d.apkPath) == 1) pkg_.remove(d.apkPath);
            table_.removeValue(*d.type, d.entryId);
            dropped = true;
        }
    }
    // Removing values can leave configurations with no entries, which are dropped once at the end.
    if (dropped) table_.dropEmptyConfigurations();
    if (replaced == 0)
        return EditResult::failed("The base APK has no launcher icon picture to replace" + at(e));
    return EditResult::done();
}

EditResult Engine::modifyXml(const ScriptElement &e) {
    const std::string source = e.attr("source");
    std::string name;
    if (!archiveName(source, name))
        return EditResult::failed("The path leaves the package: " + source + at(e));
    AxmlDocument *doc = nullptr;
    // The manifest is edited in the Engine's own document, so later edits and finish see the
    // change.
    if (name == "AndroidManifest.xml") {
        doc = &manifest_;
    } else {
        ResFile f;
        // Both the given name and the resource's actual file must end in .xml.
        if (!findResourceFile(table_, name, f) || apktoolExtension(f.apkPath) != ".xml" ||
            apktoolExtension(name) != ".xml")
            return EditResult::unsupported("the file " + source +
                                           " is no XML resource of the base APK");
        auto it = xml_.find(f.apkPath);
        if (it == xml_.end()) {
            Bytes bytes;
            std::string error;
            AxmlDocument loaded;
            if (!pkg_.read(f.apkPath, bytes, error)) return EditResult::unsupported(error);
            if (ResResult r = AxmlDocument::read(bytes, loaded); !r)
                return EditResult::unsupported("the file " + source +
                                               " is not binary XML: " + r.message);
            it = xml_.emplace(f.apkPath, std::move(loaded)).first;
        }
        doc = &it->second;
    }
    // Each child runs as a set_attribute_value on the file; `source` is passed as the file name,
    // which decides manifest mode.
    for (const auto &set : e.children)
        if (EditResult r = setAttributeValue(*doc, &table_, source, set); !r) return r;
    return EditResult::done();
}

EditResult Engine::changePackage(const ScriptElement &e) {
    // The manifest goes first, so a wrong old name or an invalid new one changes neither the table
    // nor the code.
    if (EditResult r = changeManifestPackage(manifest_, e); !r) return r;
    const std::string from = e.attr("old"), to = e.attr("new");
    if (from == to) return EditResult::done();
    // The table's app package takes the new name.
    table_.app()->setPackageName(to);
    std::vector<std::string> dexFiles;
    // Only top-level names of the form classes*.dex; "classes.dex" is the shortest, at 11
    // characters.
    for (const std::string &name : pkg_.names())
        if (name.compare(0, 7, "classes") == 0 && name.size() >= 11 &&
            name.compare(name.size() - 4, 4, ".dex") == 0 && name.find('/') == std::string::npos)
            dexFiles.push_back(name);
    // Each file on its own (an app made by current tools has many), on all cores.
    std::vector<Bytes> renamed(dexFiles.size());
    std::vector<std::string> errors(dexFiles.size());
    std::vector<char> changed(dexFiles.size(), 0);
    // Each task writes only its own slots of `renamed`, `errors` and `changed`, and only reads the
    // package.
    apksig::forEachInParallel(dexFiles.size(), [&](std::size_t i) {
        Bytes code;
        if (!pkg_.read(dexFiles[i], code, errors[i])) return;
        const DexResult r = renamePackage(code, from, to, renamed[i]);
        if (!r) errors[i] = "the code of " + dexFiles[i] + ": " + r.message;
        changed[i] = renamed[i] != code;
    });
    // Errors are reported after every task has finished, the first in file order, and before any
    // file is put.
    for (std::size_t i = 0; i < dexFiles.size(); ++i)
        if (!errors[i].empty()) return EditResult::unsupported(errors[i]);
    // A file without the old name stays as it was in the base, not compressed again.
    for (std::size_t i = 0; i < dexFiles.size(); ++i)
        if (changed[i]) pkg_.put(dexFiles[i], std::move(renamed[i]));
    return EditResult::done();
}

// Edits are dispatched by element name. modify_xml_values shares arrays_ across calls.
EditResult Engine::apply(const ScriptElement &e) {
    if (e.name == "delete_folder") return remove(e, true);
    if (e.name == "delete_file") return remove(e, false);
    if (e.name == "copy_file") return copyFile(e);
    if (e.name == "encrypt_file") return encryptFile(e);
    if (e.name == "set_app_icon") return setAppIcon(e);
    if (e.name == "modify_xml_values") return modifyXmlValues(table_, e, arrays_);
    if (e.name == "modify_xml") return modifyXml(e);
    if (e.name == "modify_manifest") return modifyManifest(manifest_, &table_, e);
    if (e.name == "change_package") return changePackage(e);
    // sign_with changes nothing in the package; it only records the signing settings used after
    // the build.
    if (e.name == "sign_with") {
        signing_.custom = true;
        signing_.keystore = resolveSource(script_.localFolder, e.attr("certificate"));
        signing_.password = e.attr("password");
        return EditResult::done();
    }
    return EditResult::failed("Unknown element <" + e.name + ">" + at(e));
}

EditResult Engine::finish(std::vector<ZipItem> &apk, int &minSdk, const ScriptElement *&element) {
    // A resource file deleted and never replaced blocks the build, and the first such deletion is
    // blamed.
    if (!deleted_.empty()) {
        element = deleted_.front().element;
        return EditResult::unsupported("deleting the resource file " + element->attr("source") +
                                       " without putting another in its place");
    }
    element = nullptr;
    const Bytes manifest = manifest_.write(), table = table_.write();
    // The manifest and table are put only when their written bytes differ from the base's, so
    // unchanged ones stay raw entries.
    if (manifest != manifestBytes_) pkg_.put("AndroidManifest.xml", manifest);
    if (table != tableBytes_) pkg_.put("resources.arsc", table);
    // Every loaded XML document is written back, changed or not.
    for (const auto &[name, doc] : xml_)
        pkg_.put(name, doc.write());
    minSdk = 0;
    AxmlNode *root = manifest_.rootElement();
    // minSdk comes from a uses-sdk child of the root; when there are several, the last with an
    // integer value wins. It stays 0 when there is none.
    for (const auto &c : root->children) {
        if (c->kind != AxmlNode::Kind::Element || manifest_.string(c->name) != "uses-sdk") continue;
        const AxmlAttribute *a = manifest_.findAttribute(*c, kAndroidNamespace, "minSdkVersion");
        if (a && (a->value.type == kTypeIntDec || a->value.type == kTypeIntHex))
            minSdk = static_cast<int>(a->value.data);
    }
    std::string error;
    if (!pkg_.write(apk, error))
        return EditResult::unsupported("the archive cannot be written: " + error);
    return EditResult::done();
}

} // namespace

const char *const kNoResourcesText =
    "The base APK holds no resources: it is a test (instrumentation) APK, which only carries "
    "code to test another app and is no app itself. Use the APK of a normal app as the base "
    "(with resources.arsc), then build again";

// An archive that cannot be viewed counts as holding resources. Only a readable archive without
// resources.arsc gives false.
bool holdsResources(const std::uint8_t *apk, std::size_t size) {
    ZipArchive a;
    if (!ZipArchive::view(apk, size, a)) return true;
    return a.find("resources.arsc") != nullptr;
}

NativeOutcome buildNative(const Script &script, const std::uint8_t *baseApk, std::size_t size,
                          Signing &signing,
                          const std::function<void(const std::string &)> &step) {
    NativeOutcome out;
    Engine engine(script, signing);
    // `step` is called before each stage, with a name the caller can show.
    step("reading the base APK");
    out.result = engine.open(baseApk, size);
    if (!out.result) return out;
    for (const auto &e : script.edits) {
        step(stepName(e));
        out.result = engine.apply(e);
        if (!out.result) {
            // The failing edit is handed back so the message can point at it.
            out.element = &e;
            return out;
        }
    }
    step("writing the archive");
    out.result = engine.finish(out.entries, out.minSdk, out.element);
    // A failed finish leaves no partial entries behind.
    if (!out.result) out.entries.clear();
    return out;
}

} // namespace apkweld
