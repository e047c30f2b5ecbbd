#include "builder.h"

#include "keystore.h"
#include "platform.h"
#include "process.h"
#include "script.h"
#include "steps.h"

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
    bool ensureDefaultKey(std::string &error);
    bool sign(const fs::path &in, const fs::path &out, std::string &error);

    const BuildOptions &o_;
    Toolbox tools_;
    std::string step_ = "creating the working folder";
    std::string log_;
    fs::path work_;
    Signing signing_;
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

bool Build::ensureDefaultKey(std::string &error) {
    const fs::path cert = o_.toolsFolder / "cert.x509.pem", key = o_.toolsFolder / "key.pk8";
    std::error_code ec;
    if (fs::exists(cert, ec) && fs::exists(key, ec)) return true;
    // A key of this installation's own, made once; it never leaves the machine.
    if (o_.verbose)
        say("making the default certificate and key in " + displayPath(o_.toolsFolder) + "\n");
    return makeDefaultKey(cert, key, error);
}

bool Build::sign(const fs::path &in, const fs::path &out, std::string &error) {
    ProcessResult r;
    if (!signing_.custom) {
        step("signing with the default certificate");
        if (!ensureDefaultKey(error)) return false;
        return tool(tools_.signWithKey(displayPath(in), displayPath(out),
                                       displayPath(o_.toolsFolder / "key.pk8"),
                                       displayPath(o_.toolsFolder / "cert.x509.pem")),
                    "apksigner could not sign the APK:", r, error);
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
    // The password reaches the signer through its environment, never on a
    // command line that other users could list.
    if (tool(tools_.signWithKeystore(displayPath(in), displayPath(out),
                                     displayPath(signing_.keystore)),
             "apksigner could not sign the APK:", r, error,
             {{kSignPasswordVariable, password}}))
        return true;
    const std::string &t = r.output;
    if (t.find("password was incorrect") != std::string::npos ||
        t.find("UnrecoverableKey") != std::string::npos ||
        t.find("final block not properly padded") != std::string::npos ||
        t.find("Failed to decrypt") != std::string::npos)
        error = "The keystore password is wrong. Type the password the keystore was made with "
                "(capitals count) in the app's signing details, then build again\n" +
                lastLines(t, 3);
    else if (t.find("multiple entries") != std::string::npos)
        error = "The keystore holds several keys. Choose a keystore with one key, then build "
                "again\n" +
                lastLines(t, 3);
    else if (t.find("Invalid keystore format") != std::string::npos ||
             t.find("not a keystore") != std::string::npos)
        error = "The file is not a keystore. Choose the keystore file again, then build again. "
                "File: " +
                displayPath(signing_.keystore) + "\n" + lastLines(t, 3);
    return false;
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

    step("checking the script");
    const ScriptElement *bad = nullptr;
    std::string error;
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

    step("decoding the base APK");
    const fs::path tree = work_ / "decoded";
    ProcessResult r;
    if (!tool(tools_.decode(displayPath(base), displayPath(tree)),
              "apktool could not decode the base APK " + displayPath(base) + ":", r, error))
        return fail(error);

    for (const auto &e : script.edits) {
        step(stepName(e));
        if (!applyEdit(script, tree, e, signing_, error)) return fail(error);
    }

    step("rebuilding the APK");
    const fs::path unsigned_ = work_ / "unsigned.apk", aligned = work_ / "aligned.apk";
    if (!tool(tools_.build(displayPath(tree), displayPath(unsigned_)),
              "apktool could not rebuild the APK:", r, error))
        return fail(error);

    step("aligning the APK");
    if (!tool(tools_.align(displayPath(unsigned_), displayPath(aligned)),
              "zipalign could not align the APK:", r, error))
        return fail(error);

    // Written beside the output under another name and moved over it only
    // when signed and verified: a failed build never destroys the last APK.
    fs::path part = target;
    part += ".part";
    if (!sign(aligned, part, error)) {
        fs::remove(part, ec);
        return fail(error);
    }

    step("verifying the signature");
    bool verified = tool(tools_.verify(displayPath(part)), "The signed APK does not verify:", r, error);
    if (verified && r.output.find("(APK Signature Scheme v2): true") == std::string::npos) {
        error = "The APK has no v2 signature\n" + lastLines(r.output, 6);
        verified = false;
    }
    if (!verified) {
        fs::remove(part, ec);
        return fail(error);
    }

    step("writing " + displayPath(target));
    if (!replaceFile(part, target)) {
        fs::remove(part, ec);
        return fail("The APK cannot be written. Close any program that uses it, then build "
                    "again. Not written: " +
                    displayPath(target));
    }
    fs::remove(fs::path(part) += ".idsig", ec);
    fs::remove_all(work_, ec);
    say(displayPath(target.filename()) + " correctly produced\n");
    return 0;
}

} // namespace

int runBuild(const BuildOptions &options) { return Build(options).runGuarded(); }

} // namespace apkweld
