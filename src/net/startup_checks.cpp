#include "net/startup_checks.h"

#include "config/install_layout.h"
#include "common/md5.h"
#include "common/addresses.h"
#include "net/base_apk_version.h"
#include "net/java_probe.h"
#include "net/tools_message.h"
#include "net/update_info.h"

namespace tansy {
namespace {

// Labels of screen 0.
enum SplashLabel : int {
    kLabelUpdateAvailable = 1,
    kLabelMandatoryUpdate = 2,
    kLabelOptionalUpdate = 3,
    kLabelDownloadFailed = 5,
    kLabelNewerBaseApk = 6,
    kLabelInstallNow = 7,
    kLabelCannotReplace = 8,
};

constexpr int kAdbSettleMs = 500;
constexpr long long kAfterAnswerMs = 1000;
constexpr char kBaseApk[] = "tools\\Basic.apk";

std::string fileDigest(const CheckServices& s, const std::string& path) {
    return md5Hex(s.readFile(path));
}

void recordBaseApk(const CheckServices& s, CheckContext& c, const std::string& version,
                   const std::string& checksum) {
    c.nuvVersion = version;
    c.nuvChecksum = checksum;
    s.recordBaseApk(version, checksum);
}

void removeUpdateLeftovers(const CheckServices& s, const CheckContext& c) {
    if (!s.fileExists(updaterPath(c))) return;
    s.deleteFile(updaterPath(c));
    s.deleteFile(updaterInfoPath(c));
}

// Saves the updater (whose digest has been checked) with the installation
// folder beside it, and starts it; this process then ends so that the
// updater can replace it.
void startUpdater(const CheckServices& s, const CheckContext& c, const std::string& body) {
    if (s.fileExists(updaterPath(c))) s.deleteFile(updaterPath(c));
    s.writeFile(updaterInfoPath(c), c.installFolder + "\r\n");
    s.writeFile(updaterPath(c), body);
    s.shellOpen(updaterPath(c), c.arguments);
}

ChecksOutcome offerUpdate(const CheckServices& s, const CheckContext& c, long long& t0) {
    const bool testMode = isTestUpdateSwitch(c.arguments);
    const std::string folder = testMode ? kTestSubfolder : "";
    DescriptorReading reading =
        readUpdateDescriptor(s.downloadToText(kUpdateDescriptorBase + folder + kDescriptorFile));
    if (!updateOffered(reading, kProgramVersion, testMode)) return ChecksOutcome::Passed;
    const UpdateInfo& info = reading.info;

    std::string text = s.label(kLabelUpdateAvailable) + "\r" +
                       s.label(info.mandatory ? kLabelMandatoryUpdate : kLabelOptionalUpdate);
    int answer = s.ask(text, kStyleYesNoQuestion);
    t0 = s.nowMs() - kAfterAnswerMs;
    if (answer == kAnswerSecond)
        return info.mandatory ? ChecksOutcome::Quit : ChecksOutcome::Passed;

    while (true) {
        std::string body;
        double seconds = s.httpGet(kUpdaterBase + folder + kUpdaterFile, body, info.updaterSize);
        // The digest from the descriptor is what vouches for the updater:
        // nothing else that came over plain HTTP is ever started.
        if (seconds >= 0 && md5Hex(body) == info.updaterDigest) {
            startUpdater(s, c, body);
            return ChecksOutcome::Quit;
        }
        int retry = s.ask(s.label(kLabelDownloadFailed), kStyleRetryCancelError);
        if (retry == kAnswerFirst) continue;
        if (retry == kAnswerSecond && info.mandatory) return ChecksOutcome::Quit;
        return ChecksOutcome::Passed;
    }
}

// Java is an optional extra (the apktool route of a build asks for it when
// it needs it): its absence is only noted, for the about screen.
void probeJava(const CheckServices& s, CheckContext& c) {
    const JavaProbe probe = judgeJavaOutput(s.runCaptured("java -version", ""));
    c.javaFound = probe.verdict != JavaVerdict::Missing;
    c.javaVersion = probe.version;
}

bool toolsPresent(const CheckServices& s, const CheckContext& c) {
    std::vector<std::string> missing;
    for (const std::string& row : c.toolFiles)
        if (!s.fileExists(c.installFolder + row)) missing.push_back(row);
    if (missing.empty()) return true;
    s.ask(missingToolsMessage(missing, kDownloadSite), kStyleOkError);
    return false;
}

// The new base APK is fetched beside TEMP first and put in place only when
// it is a whole archive, so an error page or a cut transfer never sits in
// the tools folder as if it were the base APK. It then takes the old one's
// place in one step, never after removing it: whatever fails on the way (no
// write rights, a full disk), the old one stays and the user is told.
void installNewerBaseApk(const CheckServices& s, CheckContext& c, const std::string& version) {
    const std::string apk = c.installFolder + kBaseApk;
    const std::string staging = c.tempFolder + "\\" + timeStamp(s.localTime()) + "-Basic.apk";
    bool whole = s.downloadToFile(baseApkDownloadUrl(kPublicationSite, version), staging) &&
                 looksLikeCompleteApk(s.readFile(staging));
    bool placed = whole && s.replaceFile(staging, apk);
    s.deleteFile(staging);
    if (!whole) return;
    if (!placed) {
        s.ask(s.label(kLabelCannotReplace), kStyleOkWarning);
        return;
    }
    recordBaseApk(s, c, version, fileDigest(s, apk));
}

void offerNewerBaseApk(const CheckServices& s, CheckContext& c) {
    std::string page = s.downloadToText(std::string(kPublicationSite) + kVersionPagePath);
    std::string candidate = versionFromVersionPage(page);
    if (candidate.empty() || !isLaterVersion(candidate, c.nuvVersion)) return;
    std::string text =
        s.label(kLabelNewerBaseApk) + " " + candidate + "\r\r" + s.label(kLabelInstallNow);
    if (s.ask(text, kStyleYesNoQuestion) == kAnswerFirst) installNewerBaseApk(s, c, candidate);
}

// A base APK copied into the tools folder by hand: its version is read from
// its manifest by apkweld (no Java). It reads a copy in a folder of its own,
// so that no path of the installation passes the command interpreter.
void rereadReplacedBaseApk(const CheckServices& s, CheckContext& c) {
    const std::string apk = c.installFolder + kBaseApk;
    if (fileDigest(s, apk) == c.nuvChecksum) return;
    const std::string folder = decodeTempFolder(c.tempFolder, s.localTime());
    s.makeFolder(folder);
    s.copyFile(apk, folder + "Basic.apk");
    std::string name = manifestCommandVersionName(s.runCaptured("apkweld manifest Basic.apk", folder));
    if (name.empty()) return;
    recordBaseApk(s, c, normaliseBaseApkVersion(name), fileDigest(s, apk));
}

} // namespace

std::string updaterPath(const CheckContext& context) {
    return context.settingsFolder + context.programName + "-updater.exe";
}

std::string updaterInfoPath(const CheckContext& context) {
    return context.settingsFolder + context.programName + "-updater.nfo";
}

ChecksOutcome runEnvironmentChecks(const CheckServices& s, CheckContext& c, long long& t0) {
    removeUpdateLeftovers(s, c);
    if (offerUpdate(s, c, t0) == ChecksOutcome::Quit) return ChecksOutcome::Quit;
    // An adb server left running in the background can make the Java probe fail.
    s.run("adb kill-server", "");
    s.pumpWait(kAdbSettleMs);
    probeJava(s, c);
    if (!toolsPresent(s, c)) return ChecksOutcome::Quit;
    offerNewerBaseApk(s, c);
    rereadReplacedBaseApk(s, c);
    return ChecksOutcome::Passed;
}

} // namespace tansy

namespace tansy {

std::string programArguments(std::string_view commandLine) {
    size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        size_t close = commandLine.find('"', 1);
        i = close == std::string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && commandLine[i] != ' ' && commandLine[i] != '\t')
            ++i;
    }
    while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t'))
        ++i;
    return std::string(commandLine.substr(i));
}

} // namespace tansy
