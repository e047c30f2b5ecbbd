// Support of the App Bundle tests: protoc's decoding of what the bundle
// holds (against the schemas in tests/fixtures/aab/proto), read back into a
// tree, and one normalised text of an XML file or resource table that both
// forms give: from the APK through apkweld's own readers, from the bundle
// through protoc. Two apps agree when their texts do.
#pragma once

#include "res/arsc.h"
#include "res/axml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace apkweld_bundle {

namespace fs = std::filesystem;

// A node of protoc's text format: `key: value` or `key { children }`.
struct TextNode {
    std::string key, value; // value: a string unescaped, else the token as printed
    std::vector<TextNode> children;
    const TextNode *child(const std::string &key) const;
    std::vector<const TextNode *> all(const std::string &key) const;
    // The value of a child, or def.
    std::string get(const std::string &key, const std::string &def = "") const;
};

// protoc --decode=type of the bytes (work is a folder for its files); the
// test fails when protoc does not decode them cleanly. `text` receives
// protoc's output.
TextNode protocDecode(const apkweld::Bytes &data, const std::string &type, const fs::path &work,
                      std::string *text = nullptr);
// protoc --decode_raw.
std::string protocDecodeRaw(const apkweld::Bytes &data, const fs::path &work);

// The normalised text of an XML file: from the APK's binary XML, and from
// the bundle's XmlNode as protoc decodes it.
std::string xmlText(const apkweld::AxmlDocument &doc);
std::string xmlText(const TextNode &xmlNode);

// The normalised text of a resource table, one line per value in each
// configuration ("string/app_name [fr] = s:Bonjour").
std::string tableText(const apkweld::ArscTable &table);
std::string tableText(const TextNode &resourceTable);

} // namespace apkweld_bundle
