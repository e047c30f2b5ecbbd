#include "builder.h"

#include "bundle/bundle_output.h"
#include "sign/apk_sign.h"
#include "sign/apk_signing.h"
#include "base/mapped_file.h"
#include "sign/apk_verify.h"
#include "keys/keystore.h"
#include "keys/default_key_place.h"
#include "native/native_build.h"
#include "base/command_line.h"
#include "base/platform.h"
#include "base/process.h"
#include "script/script.h"
#include "apktool/steps.h"
#include "apktool/tools.h"
#include "image/images.h"
#include "zip/zip.h"

#include "common/addresses.h"

#include <cctype>
#include <cstdlib>
#include <exception>
#include <vector>

namespace apkweld {

std::string lastLines(const std::string &output, int count) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= output.size()) {
        size_t nl = output.find('\n', pos);
        std::string line = output.substr(pos, nl == std::string::npos ? nl : nl - pos);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    std::string out;
    size_t first = lines.size() > static_cast<size_t>(count) ? lines.size() - count : 0;
    for (size_t i = first; i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

namespace {

// What a build that needs the apktool route says when Java or apktool is not
// there: what to install first, so that the wizard, which shows the start of
// the message, shows that part whole.
std::string javaNeededText() {
    return std::string("This build needs Java 8 or later and apktool (apktool.jar in the tools "
                       "folder), which are not installed. Install Java from ") +
           tansy::kJavaDownloadPage + ", then build again.";
}

class Build {
  public:
    explicit Build(const BuildOptions &o)
        : o_(o), tools_(o.platform, displayPath(o.toolsFolder) + (o.platform == Platform::Windows
                                                                      ? "\\"
                                                                      : "/")) {}

    int run();
    // run(), with any exception of the library (a file-system error, memory)
    // turned into a failure report of the usual form.
    int runGuarded() {
        try {
            return run();
        } catch (const std::exception &e) {
            return fail(std::string("Unexpected error: ") + e.what());
        }
    }

  private:
    void say(const std::string &text) {
        log_ += text;
        o_.write(text);
    }
    void step(const std::string &name) {
        step_ = name;
        if (o_.verbose) say("-- " + name + "\n");
    }
    int fail(const std::string &message) {
        std::string text = "Step failed: " + step_ + "\n" + message;
        if (text.back() != '\n') text += '\n';
        if (!work_.empty()) text += "Working folder kept for inspection: " + displayPath(work_) + "\n";
        say(text);
        if (!work_.empty()) writeFile(work_ / "apkweld.log", log_);
        return 1;
    }
    // Runs a tool; on failure fills `error` with `what` and the tool's last lines.
    bool tool(const Command &c, const std::string &what, ProcessResult &r, std::string &error,
              const ExtraEnvironment &env = {});
    // The key and certificate to sign with: the keystore of sign_with, or
    // the installation's default key (made once when missing).
    bool signingIdentity(SigningIdentity &id, std::string &error);
    // The apktool route up to the unsigned APK: decode, edit the text
    // files, rebuild. False with the message in error.
    bool apktoolRoute(const Script &script, const fs::path &base, MappedFile &rebuilt,
                      int &minSdk, std::string &error);
    // Whether the apktool route can run here: apktool (native) or Java
    // (Windows, beside apktool.jar of the tools folder).
    bool apktoolRouteAvailable() const;

    const BuildOptions &o_;
    Toolbox tools_;
    std::string step_ = "creating the working folder";
    std::string log_;
    fs::path work_;
    Signing signing_;
    std::string alias_; // of the key to sign with, when sign_with names one
};

bool Build::tool(const Command &c, const std::string &what, ProcessResult &r, std::string &error,
                 const ExtraEnvironment &env) {
    if (o_.verbose) say("> " + displayCommandLine(c, o_.platform) + "\n");
    OutputSink sink;
    if (o_.verbose) sink = [this](const std::string &piece) { say(piece); };
    r = runProcess(c, env, sink);
    if (!r.started) {
        error = "The tool could not be started: " + c.program +
                (c.program == "java" ? " (is a Java runtime installed and on PATH?)" : "");
        return false;
    }
    if (r.exitCode == 0) return true;
    // A tool that runs out of room says so in its own words.
    const bool full = r.output.find("No space left on device") != std::string::npos ||
                      r.output.find("not enough space on the disk") != std::string::npos;
    error = (full ? diskFullText(what) : what) + "\n" + lastLines(r.output, 8);
    return false;
}

bool Build::signingIdentity(SigningIdentity &id, std::string &error) {
    if (!signing_.custom) {
        step("signing with the default certificate");
        const fs::path folder =
            o_.defaultKeyFolder.empty() ? o_.toolsFolder : o_.defaultKeyFolder;
        // A pair of an older installation's tools folder becomes the user's.
        if (!adoptDefaultKey(folder, o_.toolsFolder, error)) return false;
        const fs::path cert = folder / "cert.x509.pem", key = folder / "key.pk8";
        std::error_code ec;
        if (!fs::exists(cert, ec) || !fs::exists(key, ec)) {
            // A key of the user's own, made once; it never leaves the machine.
            if (o_.verbose)
                say("making the default certificate and key in " + displayPath(folder) + "\n");
            fs::create_directories(folder, ec);
            if (!makeDefaultKey(cert, key, error)) return false;
        }
        const KeystoreResult r = readDefaultKey(cert, key, id);
        if (!r) error = r.message;
        return bool(r);
    }
    step("signing with the keystore " + displayPath(signing_.keystore));
    std::string password = signing_.password;
    if (password.empty()) {
        const char *env = std::getenv(kPasswordVariable);
        password = env ? env : "";
    }
    if (password.empty()) {
        error = "The keystore password is missing. Type it in the app's signing details, then "
                "build again";
        return false;
    }
    const KeystoreResult r = readKeystoreFile(signing_.keystore, password, alias_, id);
    if (!r) error = r.message;
    return bool(r);
}

namespace {

// The app's minSdkVersion, which apktool keeps in apktool.yml; 0 when it is
// not there (the APK is then signed for every version).
int minSdkOf(const fs::path &tree) {
    std::string yml;
    if (!readFile(tree / "apktool.yml", yml)) return 0;
    const size_t key = yml.find("minSdkVersion:");
    if (key == std::string::npos) return 0;
    size_t p = key + 14;
    while (p < yml.size() && (yml[p] == ' ' || yml[p] == '\'' || yml[p] == '"')) ++p;
    int value = 0;
    while (p < yml.size() && std::isdigit(static_cast<unsigned char>(yml[p])) && value < 100000)
        value = value * 10 + (yml[p++] - '0');
    return value;
}

// What the signed archive holds, for the verbose console.
std::string layoutSummary(const std::uint8_t *apk, std::size_t size) {
    ZipArchive a;
    if (!ZipArchive::view(apk, size, a)) return {};
    size_t stored = 0, deflated = 0;
    for (const auto &e : a.entries()) ++(e.method == 0 ? stored : deflated);
    return std::to_string(a.entries().size()) + " entries: " + std::to_string(stored) +
           " stored and aligned, " + std::to_string(deflated) + " deflated\n";
}

} // namespace

bool Build::apktoolRoute(const Script &script, const fs::path &base, MappedFile &rebuilt,
                         int &minSdk, std::string &error) {
    step("decoding the base APK");
    const fs::path tree = work_ / "decoded";
    std::error_code ec;
    fs::remove_all(tree, ec);
    ProcessResult r;
    if (!tool(tools_.decode(displayPath(base), displayPath(tree)),
              "apktool could not decode the base APK " + displayPath(base) + ":", r, error))
        return false;
    for (const auto &e : script.edits) {
        step(stepName(e));
        if (!applyEdit(script, tree, e, signing_, error)) return false;
    }
    step("rebuilding the APK");
    const fs::path unsignedApk = work_ / "unsigned.apk";
    if (!tool(tools_.build(displayPath(tree), displayPath(unsignedApk)),
              "apktool could not rebuild the APK:", r, error))
        return false;
    if (!rebuilt.open(unsignedApk, true)) {
        error = "The rebuilt APK cannot be read: " + displayPath(unsignedApk);
        return false;
    }
    minSdk = minSdkOf(tree);
    return true;
}

bool Build::apktoolRouteAvailable() const {
    if (o_.platform == Platform::Windows) {
        std::error_code ec;
        return programOnPath("java") && fs::exists(o_.toolsFolder / "apktool.jar", ec);
    }
    return programOnPath("apktool");
}

int Build::run() {
    say("apkweld " + std::string(kVersion) + " - building " + o_.scriptPath + "\n");
    // The working folder comes first so that every failure leaves one to
    // look into, named by the start time the wizard searches for.
    step("creating the working folder");
    if (!createWorkFolder(timeStamp(), work_))
        return fail("No working folder can be created in " + displayPath(temporaryFolder()));
    if (o_.verbose) say("working folder: " + displayPath(work_) + "\n");

    step("reading the build script");
    std::string text;
    if (!readFile(fs::u8path(o_.scriptPath), text))
        return fail("The build script cannot be read: " + o_.scriptPath);
    ScriptResult parsed = parseScript(text);
    if (!parsed.ok) return fail(parsed.error);
    const Script &script = parsed.script;
    for (const auto &e : script.edits)
        if (e.name == "sign_with") alias_ = e.attr("alias");

    step("checking the script");
    const ScriptElement *bad = nullptr;
    std::string error;
    // A picture too large to decode is refused by its header, before it
    // takes the memory of the machine.
    for (const auto &e : script.edits) {
        if (e.name != "set_app_icon") continue;
        const fs::path icon = resolveSource(script.localFolder, e.attr("source"));
        std::string bytes;
        int w = 0, h = 0;
        if (!readFile(icon, bytes) || !pictureSize(bytes, w, h) ||
            static_cast<long long>(w) * h <= kMaxPicturePixels)
            continue;
        step_ = stepName(e);
        return fail("The icon is too large: " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than " + std::to_string(kMaxPicturePixels / 1000000) +
                    " megapixels. Choose a smaller picture (an icon needs at most 512 x 512), "
                    "then build again. File: " +
                    displayPath(icon));
    }
    if (!checkEdits(script, bad, error)) {
        if (bad) step_ = stepName(*bad);
        return fail(error);
    }
    const fs::path base = resolveSource(script.localFolder, script.baseApk);
    std::error_code ec;
    if (!fs::is_regular_file(base, ec))
        return fail("The base APK is missing. Install the program again to put it back, then "
                    "build again. Not found: " +
                    displayPath(base));
    const fs::path target = resolveSource(script.localFolder, script.targetApk);
    if (target.filename().empty() || !fs::is_directory(target.parent_path(), ec))
        return fail("The folder of the output APK does not exist: " + displayPath(target));

    // The APK to sign: its entries in order, those copied as they are
    // pointing into the mapped base (or rebuilt) APK.
    MappedFile input;
    std::vector<ZipItem> entries;
    int minSdk = 0;
    bool apktool = o_.engine == Engine::Apktool;
    if (apktool && !apktoolRouteAvailable()) {
        step("choosing the engine");
        return fail(javaNeededText() + " The apktool engine was chosen (--engine apktool).");
    }
    step("reading the base APK");
    if (!input.open(base, true))
        return fail("The base APK cannot be read. Install the program again to put it back, "
                    "then build again. Not read: " +
                    displayPath(base));
    // Neither engine can make an app of a test APK: apktool would even
    // build one without resources.
    if (!holdsResources(input.data(), input.size()))
        return fail(std::string(kNoResourcesText) + ". Base APK: " + displayPath(base));
    if (!apktool) {
        NativeOutcome n = buildNative(script, input.data(), input.size(), signing_,
                                      [this](const std::string &name) { step(name); });
        if (n.element) step_ = stepName(*n.element);
        if (n.result.status == EditResult::Status::Failed) return fail(n.result.message);
        if (n.result.status == EditResult::Status::Unsupported) {
            // What the engine could not do: an element, or the base APK itself.
            const std::string what = n.element ? "carry out " + stepName(*n.element)
                                               : "work on the base APK";
            if (!apktoolRouteAvailable())
                return fail(javaNeededText() + " The built-in engine cannot " + what + ": " +
                            n.result.message);
            if (o_.verbose)
                say("the built-in engine cannot " + what + ": " + n.result.message +
                    "; the apktool route builds the app\n");
            signing_ = Signing();
            apktool = true;
        } else {
            entries = std::move(n.entries);
            minSdk = n.minSdk;
        }
    }
    ZipArchive rebuilt;
    if (apktool) {
        input.close();
        if (!apktoolRoute(script, base, input, minSdk, error)) return fail(error);
        const ZipResult opened = ZipArchive::view(input.data(), input.size(), rebuilt);
        if (!opened) return fail("The rebuilt APK cannot be read: " + opened.message);
        entries.clear();
        for (const auto &e : rebuilt.entries()) {
            entries.emplace_back();
            if (!apkItem(rebuilt, e, entries.back(), error)) return fail(error);
        }
    }

    SigningIdentity id;
    if (!signingIdentity(id, error)) return fail(error);
    if (o_.format == OutputFormat::Bundle) {
        const fs::path bundle = aab::bundlePath(target);
        // The bundle is converted from the unsigned APK the engine made.
        ZipWriter unsignedApk;
        for (const ZipItem &item : entries) unsignedApk.add(item);
        const Bytes apk = unsignedApk.finish();
        if (apk.empty()) return fail(unsignedApk.error());
        std::string summary;
        if (!aab::writeBundleFile(apk, id, bundle,
                                  [this](const std::string &name) { step(name); }, summary, error))
            return fail(error);
        if (o_.verbose) say(summary);
        fs::remove_all(work_, ec);
        say(displayPath(bundle.filename()) + " correctly produced\n");
        return 0;
    }
    SignOptions options;
    options.minSdk = minSdk;

    // Laid out once straight into a file beside the output, under another
    // name, signed on the way; then checked from what was written, and moved
    // over the output only when both succeeded: a build that does not
    // verify, or is not written whole, never destroys the last APK.
    step("writing " + displayPath(target));
    fs::path part = target;
    part += ".part";
    apksig::WrittenDigests digests;
    {
        FileApkOutput out;
        bool signedOk = out.open(part) && signApkTo(entries, id, options, out, digests, error);
        const bool written = out.close();
        if (!written) {
            error = writeFailure(part);
            signedOk = false;
        }
        if (!signedOk) {
            fs::remove(part, ec);
            return fail(error);
        }
    }
    entries.clear();
    input.close();

    step("verifying the signature");
    {
        MappedFile output;
        VerifyResult verified;
        if (!output.open(part)) verified.message = "it cannot be read back: " + displayPath(part);
        else verified = verifyApk(output.data(), output.size(), &digests);
        if (verified && o_.verbose)
            say(layoutSummary(output.data(), output.size()) + signingSummary(id, options) + "\n");
        output.close();
        if (!verified) {
            fs::remove(part, ec);
            return fail("The signed APK does not verify: " + verified.message);
        }
        if (o_.verbose) say("v1, v2 and v3 verified, signed by " + verified.signer + "\n");
    }

    step("writing " + displayPath(target));
    if (!replaceFile(part, target)) {
        fs::remove(part, ec);
        return fail("The APK cannot be written. Close any program that uses it, then build "
                    "again. Not written: " +
                    displayPath(target));
    }
    fs::remove_all(work_, ec);
    say(displayPath(target.filename()) + " correctly produced\n");
    return 0;
}

} // namespace

int runBuild(const BuildOptions &options) { return Build(options).runGuarded(); }

} // namespace apkweld
