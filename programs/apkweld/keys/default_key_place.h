// Where the default key lives. It belongs to the user, not to the
// installation: an app signed with a lost key can never be updated on a
// phone, so it sits in the user's settings folder, which an uninstall or an
// upgrade never removes, is made there on first need and is never shipped.
#pragma once

#include "base/platform.h"

#include <filesystem>
#include <string>

namespace apkweld {

// The variable the wizard and tansyapk set to name the folder.
inline constexpr const char *kDefaultKeyFolderVariable = "APKWELD_DEFAULT_KEY_FOLDER";

// The folder of cert.x509.pem and key.pk8: `option` (--default-key-folder)
// when given, then the variable above, then on Windows the settings folder
// %LOCALAPPDATA%\TansyAPK; elsewhere, and when none is known, the tools folder.
std::filesystem::path defaultKeyFolder(const std::string &option, Platform platform,
                                       const std::filesystem::path &toolsFolder);

// A pair an older installation keeps in its tools folder is moved once into
// `folder` and used from there (copied, then removed from the tools folder
// where that is allowed). Nothing is done when `folder` has a pair already
// or the tools folder has none. False with `error` when the copy failed.
bool adoptDefaultKey(const std::filesystem::path &folder,
                     const std::filesystem::path &toolsFolder, std::string &error);

} // namespace apkweld
