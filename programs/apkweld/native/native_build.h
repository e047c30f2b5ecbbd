// The native engine: carries out a build script on the base APK's bytes,
// without decoding the package into text files and building it again. The
// manifest and res/xml files are edited as binary XML, values in
// resources.arsc, files in place in the archive (res/ files found through
// the resource table by the paths apktool would give them), the package
// rename in the DEX code. What it cannot carry out exactly as the apktool
// route would it reports as unsupported, naming the element, and writes
// nothing.
#pragma once

#include "native/edit_result.h"
#include "res/res_chunk.h"
#include "script/checks.h"
#include "script/script.h"
#include "zip/zip.h"

#include <functional>
#include <string>

namespace apkweld {

struct NativeOutcome {
    EditResult result;
    // The element that failed or that the engine does not support; null
    // when the failure is not one element's (a damaged base APK).
    const ScriptElement *element = nullptr;
    // Done: the archive's entries in order, unsigned: raw ones point into
    // the base APK's bytes, which must outlive them.
    std::vector<ZipItem> entries;
    // The minimum SDK the manifest names (for the signer), 0 when none.
    int minSdk = 0;
};

// What the user reads about a base APK that holds no resource table (a
// test or instrumentation APK): no app can be built from it on either
// engine.
extern const char *const kNoResourcesText;
// Whether the archive holds a resource table; true when it cannot be read
// (the engine then says what is wrong with it).
bool holdsResources(const std::uint8_t *apk, std::size_t size);

// Builds the app from the base APK's bytes. `signing` receives sign_with as
// in the apktool route; `step` is told the name of each step as it starts.
NativeOutcome buildNative(const Script &script, const std::uint8_t *baseApk, std::size_t size,
                          Signing &signing,
                          const std::function<void(const std::string &)> &step);

} // namespace apkweld
