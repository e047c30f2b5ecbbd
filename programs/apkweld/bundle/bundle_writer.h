// An Android App Bundle (.aab) from a built APK: the same app in the layout
// bundletool and Google Play take. The APK's binary XML and resources.arsc
// become the protobuf forms aapt2 writes for a bundle; every other file is
// carried byte for byte into the base module:
//
//   BundleConfig.pb                       the bundletool version, files kept stored
//   base/manifest/AndroidManifest.xml     XmlNode
//   base/resources.pb                     ResourceTable
//   base/res/...                          XML files as XmlNode, the rest as they are
//   base/dex/classes*.dex, base/assets/, base/lib/<abi>/
//   base/root/...                         every other file of the APK
//
// No folder entries, no signature files of the APK; every file of res/ is
// one the table points at and every file the table points at is there.
#pragma once

#include "crypto/crypto.h" // Bytes

#include <string>

namespace apkweld {
namespace aab {

// The bundletool version the bundle says it was made for (x.y.z; Google Play
// asks for a recent one).
inline constexpr const char *kBundletoolVersion = "1.18.1";

// The unsigned bundle of an APK (signed or not: its signature is left out).
// False, with the reason, for an APK whose content the bundle cannot carry
// exactly.
bool bundleFromApk(const Bytes &apk, Bytes &bundle, std::string &error);

// Where a file of the APK goes in the base module ("base/dex/classes.dex"),
// empty for one a bundle leaves out (signature files, folders) and for the
// manifest and table, which are converted.
std::string modulePath(const std::string &apkPath);

} // namespace aab
} // namespace apkweld
