// The script's edits of the manifest and of res/xml files, carried out on
// binary XML. They select, match and change what the apktool route would
// in the decoded text files, and give the values the types aapt would.
#pragma once

#include "res/arsc.h"
#include "res/axml.h"
#include "native/edit_result.h"
#include "script/script.h"

#include <string>

namespace apkweld {

// The text apktool writes for attributes and elements of a decoded file,
// which tag texts and remove_tag's `contains` are matched against.
class ApktoolText {
  public:
    // table names the app's own resources in references; manifest hides
    // what apktool keeps out of a decoded manifest (uses-sdk, versions).
    ApktoolText(const AxmlDocument &doc, const ArscTable *table, bool manifest)
        : doc_(doc), table_(table), manifest_(manifest) {}

    std::string qualifiedName(std::uint32_t ns, std::uint32_t name) const;
    // The value as written between the quotes; false when apktool's text
    // cannot be known here (a float, an attribute of the framework).
    bool value(const AxmlAttribute &a, std::string &out) const;
    // The element with its children, as the apktool route holds it (the
    // blanks between elements are not part of it).
    bool element(const AxmlNode &node, std::string &out) const;
    bool hidden(const AxmlNode &node) const;
    bool hidden(const AxmlNode &node, const AxmlAttribute &a) const;

  private:
    const AxmlDocument &doc_;
    const ArscTable *table_;
    bool manifest_;
};

// <set_attribute_value tag attribute value> in the file `fileName` (as the
// script names it; the manifest's versions need "AndroidManifest.xml").
EditResult setAttributeValue(AxmlDocument &doc, const ArscTable *table, const std::string &fileName,
                             const ScriptElement &e);
// The children of <modify_manifest>.
EditResult modifyManifest(AxmlDocument &manifest, const ArscTable *table, const ScriptElement &e);
// The manifest's part of <change_package>: the package and the names that
// start with it.
EditResult changeManifestPackage(AxmlDocument &manifest, const ScriptElement &e);

} // namespace apkweld
