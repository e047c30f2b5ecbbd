// Support of the tests of apkweld's compiled-resource modules: the entries
// of the test base APK, and the two ways of carrying out a script's edits
// to compare them: the apktool route (apkweld's edits on the tree apktool
// decodes, rebuilt by apktool and aapt) and the native modules, whose
// output is put into a copy of the base APK. aapt's dumps of both are made
// comparable by leaving out what the two builds number differently.
#pragma once

#include "apkweld_e2e_support.h"
#include "res/arsc.h"
#include "res/axml.h"
#include "native/arsc_edits.h"
#include "native/edit_result.h"
#include "res/res_chunk.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apkweld_res {

namespace fs = std::filesystem;

// A folder of the test's own, removed when the test passes.
struct TempFolder {
    fs::path path;
    TempFolder();
    ~TempFolder();
};

// An entry of the test base APK (unzip -p), read once.
const apkweld::Bytes &baseEntry(const std::string &name);
// A script around the given elements (the children of use_base_apk).
apkweld::Script script(const std::string &elements);
// The base APK as apktool decodes it (once per run).
fs::path decodedBase();
// The apktool route: the base APK decoded (once per run) and copied into
// work, the script's edits carried out on it by apkweld's own code, then
// rebuilt by apktool. Returns the APK built.
fs::path apktoolRoute(const apkweld::Script &s, const fs::path &work);
// A copy of the base APK in work with the given entries replaced.
fs::path withEntries(const std::map<std::string, apkweld::Bytes> &entries, const fs::path &work);
// The base APK's manifest, settings.xml and resource table, edited by the
// native modules.
struct NativeResources {
    apkweld::AxmlDocument manifest, settings;
    apkweld::ArscTable table;
    apkweld::ArrayKinds arrays;
    NativeResources();
    // Carries out modify_manifest, modify_xml (settings.xml),
    // modify_xml_values and the manifest and table part of change_package;
    // the first result that is not done.
    apkweld::EditResult apply(const apkweld::Script &s);
    std::map<std::string, apkweld::Bytes> entries() const;
};
// The two APKs a script's edits give: by the native modules and by the
// apktool route, built in work. Empty paths (and a test failure) when the
// native edits fail.
struct BothRoutes {
    fs::path native, apktool;
};
BothRoutes bothRoutes(const apkweld::Script &s, const fs::path &work);

// An edit the native modules do not carry out, and a part of what they say.
struct EditOutcome {
    const char *edits;
    apkweld::EditResult::Status status;
    const char *message;
};
// Carries out each case's edits on a fresh NativeResources and checks the
// outcome.
void expectOutcomes(const std::vector<EditOutcome> &cases);

// A damage done to a good file, and the reader's message and offset for it.
struct Damage {
    const char *what;
    std::function<void(apkweld::Bytes &)> damage;
    const char *message;
    std::size_t offset;
};
// Reads each damaged copy of good with Document::read and checks that it is
// refused as the case says.
template <class Document>
void expectRefused(const apkweld::Bytes &good, const std::vector<Damage> &cases);

// aapt dump xmltree of one file, without line numbers.
std::string xmltree(const fs::path &apk, const std::string &file);
// aapt dump --values resources, without the numbers of strings in the pool.
std::string resourceValues(const fs::path &apk);
// The lines of a and b that differ, for a failure message.
std::string lineDiff(const std::string &a, const std::string &b);

// Small resource tables written byte by byte, in the forms aapt and aapt2
// write (dense, 16-bit and sparse indices; full, compact and map entries).
namespace synth {
apkweld::Bytes pool(const std::vector<std::string> &strings, bool utf8 = true);
// A ResTable_config of 64 bytes with the given bytes set (offset, value).
apkweld::Bytes config(const std::vector<std::pair<std::size_t, std::uint8_t>> &fields = {});
apkweld::Bytes entry(std::uint32_t key, std::uint8_t type, std::uint32_t data,
                     std::uint16_t flags = 0);
apkweld::Bytes compactEntry(std::uint16_t key, std::uint8_t type, std::uint32_t data);
apkweld::Bytes mapEntry(std::uint32_t key,
                        const std::vector<std::pair<std::uint32_t, apkweld::ResValue>> &items);
// index: the index words as stored (32-bit offsets, 16-bit offsets or
// sparse pairs, by flags).
apkweld::Bytes type(std::uint8_t id, std::uint8_t flags, const apkweld::Bytes &config,
                    std::uint32_t count, const apkweld::Bytes &index,
                    const apkweld::Bytes &entries);
apkweld::Bytes spec(std::uint8_t id, const std::vector<std::uint32_t> &flags);
apkweld::Bytes package(std::uint32_t id, const std::string &name,
                       const std::vector<std::string> &types, const std::vector<std::string> &keys,
                       const std::vector<apkweld::Bytes> &chunks);
apkweld::Bytes table(const std::vector<std::string> &strings,
                     const std::vector<apkweld::Bytes> &packages);
// Offsets of the chunks of a table, nested ones included: (type, offset).
std::vector<std::pair<std::uint16_t, std::size_t>> chunks(const apkweld::Bytes &b);
std::size_t chunk(const apkweld::Bytes &b, std::uint16_t type, int skip = 0);
} // namespace synth

template <class Document>
void expectRefused(const apkweld::Bytes &good, const std::vector<Damage> &cases) {
    for (const Damage &c : cases) {
        apkweld::Bytes b = good;
        c.damage(b);
        Document d;
        const apkweld::ResResult r = Document::read(b, d);
        EXPECT_FALSE(r) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.offset, c.offset) << c.what;
    }
}

} // namespace apkweld_res
