/*
 * Picks the folder that holds the default signing pair (cert.x509.pem and key.pk8) and moves a
 * pair out of the tools folder into it. defaultKeyFolder chooses the folder. adoptDefaultKey,
 * given that folder, copies the pair through .part files and removes the tools folder's copies
 * once both have been renamed into place.
 */
#include "keys/default_key_place.h"

#include "base/paths.h"

#include <cstdlib>
#include <system_error>

namespace apkweld {

namespace {

const char *const kCertificate = "cert.x509.pem";
const char *const kKey = "key.pk8";

// Both files must be regular files; an error from either check counts as the pair being absent.
bool hasPair(const fs::path &folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kCertificate, ec) && fs::is_regular_file(folder / kKey, ec);
}

} // namespace

// An empty option or an empty variable counts as unset, so the next choice is tried.
fs::path defaultKeyFolder(const std::string &option, Platform platform, const fs::path &tools) {
    if (!option.empty()) return fs::u8path(option);
    const char *named = std::getenv(kDefaultKeyFolderVariable);
    if (named && *named) return fs::u8path(named);
    if (platform == Platform::Windows) {
        const char *local = std::getenv("LOCALAPPDATA");
        if (local && *local) return fs::u8path(local) / "TansyAPK";
    }
    return tools;
}

bool adoptDefaultKey(const fs::path &folder, const fs::path &tools, std::string &error) {
    std::error_code ec;
    // Nothing is done when the folder is the tools folder itself, already holds a pair, or the
    // tools folder has none. fs::equivalent reports an error and returns false for a folder that
    // does not exist yet, so a new folder goes on to be filled.
    if (fs::equivalent(folder, tools, ec) || hasPair(folder) || !hasPair(tools)) return true;
    fs::create_directories(folder, ec);
    // The key first, private from the start; the certificate last, so that a
    // pair is there only when both are.
    std::string key, certificate;
    const fs::path keyPart = folder / "key.pk8.part", certPart = folder / "cert.x509.pem.part";
    // The key part is first created empty so that its permissions can be narrowed before any key
    // bytes are written.
    bool ok = readFile(tools / kKey, key) && readFile(tools / kCertificate, certificate) &&
              writeFile(keyPart, "");
    if (ok) {
        fs::permissions(keyPart, fs::perms::owner_read | fs::perms::owner_write, ec);
        ok = writeFile(keyPart, key) && writeFile(certPart, certificate);
    }
    if (ok) {
        // The certificate is renamed only after the key is in place, so a complete pair in the
        // folder means both renames worked.
        fs::rename(keyPart, folder / kKey, ec);
        ok = !ec;
        if (ok) fs::rename(certPart, folder / kCertificate, ec);
        ok = ok && !ec;
    }
    // On any failure both .part files are removed, and the tools folder's pair is left untouched.
    if (!ok) {
        fs::remove(keyPart, ec);
        fs::remove(certPart, ec);
        error = "The default key of the tools folder cannot be moved to " + displayPath(folder) +
                ". Check that the folder can be written, then build again.";
        return false;
    }
    // Moved: the installation keeps no copy (a folder without write rights keeps it).
    fs::remove(tools / kKey, ec);
    fs::remove(tools / kCertificate, ec);
    return true;
}

} // namespace apkweld
