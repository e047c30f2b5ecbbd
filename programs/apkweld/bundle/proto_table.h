// resources.arsc as aapt2's protobuf ResourceTable, the form of an App
// Bundle's resources.pb: every resource of the app's package with its value
// in each configuration. Simple values become Items, bags become Style,
// Array, Plural or Attribute by their type; configurations become the
// Configuration message (locales as BCP-47 tags). A string value of a file
// resource that names a file of res/ becomes a FileReference, and the XML
// files among them are to be held as protobuf XML (the writer lists them).
#pragma once

#include "res/arsc.h"

#include <string>
#include <vector>

namespace apkweld {
namespace aab {

// A file of res/ the table points at, and how the bundle holds it.
struct TableFile {
    std::string path; // inside the module, "res/drawable/splash.png"
    bool protoXml = false;
};

struct TableResult {
    Bytes table; // the ResourceTable message
    std::vector<TableFile> files;
};

// False, with what the table holds that the bundle cannot carry exactly
// (an overlayable or shared-library chunk, a second package, a
// configuration or value without a protobuf form), for such a table.
bool resourceTable(const ArscTable &arsc, TableResult &out, std::string &error);

} // namespace aab
} // namespace apkweld
