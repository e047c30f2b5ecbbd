#include "apktool/steps.h"

#include "apktool/edits.h"
#include "crypto/encrypt.h"
#include "image/images.h"

namespace apkweld {

namespace {

bool copyFile(const Script &script, const fs::path &root, const ScriptElement &e,
              std::string &error) {
    fs::path source = resolveSource(script.localFolder, e.attr("source")), target;
    if (!insidePackage(root, e.attr("target"), e, target, error) || !mustExist(source, e, error))
        return false;
    std::error_code ec;
    if (isDrawablePath(e.attr("target"))) {
        fs::path written;
        if (copyDrawable(source, target, written, error)) return true;
        error += at(e);
        return false;
    }
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = isDiskFull(ec) ? diskFullText(displayPath(target))
                               : "A file of the app cannot be read or copied (" + ec.message() +
                                     "). Check that no other program holds it, then build "
                                     "again. File: " +
                                     displayPath(source);
        error += at(e);
        return false;
    }
    return true;
}

bool encryptFile(const fs::path &root, const ScriptElement &e, std::string &error) {
    fs::path file;
    if (!insidePackage(root, e.attr("source"), e, file, error)) return false;
    std::string plain;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !readFile(file, plain)) {
        error = "The file to encrypt is not in the package: " + e.attr("source") + at(e);
        return false;
    }
    if (!writeFile(file, encryptContent(plain, e.attr("password")))) {
        error = writeFailure(file) + at(e);
        return false;
    }
    return true;
}

bool removePath(const fs::path &root, const ScriptElement &e, bool folder, std::string &error) {
    fs::path p;
    if (!insidePackage(root, e.attr("source"), e, p, error)) return false;
    std::error_code ec;
    if (folder) fs::remove_all(p, ec);
    else fs::remove(p, ec);
    if (ec) {
        error = "It cannot be deleted: " + e.attr("source") + ": " + ec.message() + at(e);
        return false;
    }
    return true;
}

} // namespace

bool applyEdit(const Script &script, const fs::path &root, const ScriptElement &e,
               Signing &signing, std::string &error) {
    if (e.name == "delete_folder") return removePath(root, e, true, error);
    if (e.name == "delete_file") return removePath(root, e, false, error);
    if (e.name == "copy_file") return copyFile(script, root, e, error);
    if (e.name == "encrypt_file") return encryptFile(root, e, error);
    if (e.name == "set_app_icon") {
        if (setAppIcon(root, resolveSource(script.localFolder, e.attr("source")), error))
            return true;
        error += at(e);
        return false;
    }
    if (e.name == "modify_xml_values") return modifyXmlValues(root, e, error);
    if (e.name == "modify_xml") return modifyXml(root, e, error);
    if (e.name == "modify_manifest") return modifyManifest(root, e, error);
    if (e.name == "change_package") return changePackage(root, e, error);
    if (e.name == "sign_with") {
        signing.custom = true;
        signing.keystore = resolveSource(script.localFolder, e.attr("certificate"));
        signing.password = e.attr("password");
        return true;
    }
    error = "Unknown element <" + e.name + ">" + at(e);
    return false;
}

} // namespace apkweld
