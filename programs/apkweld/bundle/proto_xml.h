// A binary XML file (the manifest, res/xml and the other XML files of res/)
// as aapt2's protobuf XmlNode, the form an App Bundle holds XML in.
//
// Every attribute keeps its resource id and gets its typed value as a
// compiled_item: bundletool and aapt2 read a bare `value` as source text and
// would process its escapes again (`.*\.bas` coming back as `.*.bas`). The
// value text is the string as written for strings, empty for other types.
#pragma once

#include "res/axml.h"

#include <string>

namespace apkweld {
namespace aab {

// The document's root element as an XmlNode; false with the reason for a
// document without one or a value that has no protobuf form.
bool xmlNode(const AxmlDocument &doc, Bytes &out, std::string &error);
// The same from a binary XML file's bytes.
bool xmlNode(const Bytes &binaryXml, Bytes &out, std::string &error);

} // namespace aab
} // namespace apkweld
