// Time of apkweld building the reference project (every setting of the
// wizard) with each engine: the apktool route and the native engine, on the
// test base APK and on a generated base of about 10 MB (the base with a
// large native library). Prints the figures and the ratios; the goals are
// at least 50 times faster on the base APK and 20 times on the large one.
#include "image/images.h"
#include "base/paths.h"
#include "project/build_script.h"
#include "project/names.h"
#include "project/project.h"
#include "zip/zip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double seconds(const std::string &command) {
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) std::printf("  (command failed: %s)\n", command.c_str());
    return s;
}

std::string q(const fs::path &p) { return "'" + p.string() + "'"; }

// The base APK with a 10 MB library that does not compress, as an app
// with native code has.
bool largeBase(const fs::path &base, const fs::path &out) {
    apkweld::Bytes bytes;
    apkweld::ZipArchive a;
    if (!apkweld::readFile(base, bytes) || !apkweld::ZipArchive::open(bytes, a)) return false;
    apkweld::ZipWriter w;
    for (const auto &e : a.entries())
        if (e.name.compare(0, 9, "META-INF/") != 0) w.addRaw(a, e);
    apkweld::Bytes library(10 * 1024 * 1024);
    std::mt19937 random(7);
    for (auto &b : library)
        b = static_cast<std::uint8_t>(random());
    w.add("lib/armeabi-v7a/libgame.so", library, false);
    const apkweld::Bytes apk = w.finish();
    fs::create_directories(out.parent_path());
    return !apk.empty() && apkweld::writeFile(out, std::string(apk.begin(), apk.end()));
}

void put(const fs::path &p, const std::string &bytes) {
    fs::create_directories(p.parent_path());
    apkweld::writeFile(p, bytes);
}

// The reference project: every setting of the wizard, an icon, a splash
// picture, a load list and encrypted sources. Returns its script's path.
std::string writeBenchProject(const fs::path &home, const fs::path &programFolder) {
    using tansy::ProjectApp;
    using tansy::ProjectConsole;
    put(home / "nuv-basic/source/game.bas", "INCLUDE lib.bas\r\nPRINT 1\r\n");
    put(home / "nuv-basic/source/lib.bas", "FN.DEF f()\r\n");
    put(home / "nuv-basic/data/levels/one.txt", "level 1");
    apkweld::Image icon;
    icon.width = icon.height = 512;
    icon.rgba.assign(512 * 512 * 4, 255);
    put(home / "art/icon.png", apkweld::encodePng(icon));
    put(home / "art/splash.png", apkweld::encodePng(icon));
    tansy::Project p;
    tansy::resetProject(p);
    p.app.setText(ProjectApp::appName, "Bench Game");
    p.app.setText(ProjectApp::appFolder, "Bench");
    p.app.setText(ProjectApp::packageName, "com.example.bench");
    p.app.setText(ProjectApp::mainProgram, "nuv-basic/source/game.bas");
    p.app.setText(ProjectApp::versionName, "1.0");
    p.app.setText(ProjectApp::versionCode, "10");
    p.app.setText(ProjectApp::iconPath, (home / "art/icon.png").string());
    p.app.setText(ProjectApp::splashImage, (home / "art/splash.png").string());
    p.app.setValue(ProjectApp::advancedSettings, 1);
    p.app.setValue(ProjectApp::encryptSources, 1);
    p.app.setValue(ProjectApp::autoStart, 1);
    p.app.setValue(ProjectApp::showLoadingMessage, 1);
    p.app.setValue(ProjectApp::permission(8), 1);
    p.console.setText(ProjectConsole::consoleTitle, "Bench Game");
    p.console.setText(ProjectConsole::inputPrompt, "Bench Game");
    p.projectFiles =
        std::vector<std::string>{"1nuv-basic/source/lib.bas", "1nuv-basic/data/levels/one.txt"};
    const std::string script = (home / (tansy::projectBaseName(p) + ".xml")).string();
    tansy::writeBuildScript(p, {home.string() + "/", programFolder.string() + "/", home.string()},
                            script);
    return script;
}

struct Times {
    double apktool = 0, native = 0;
};

Times measure(const fs::path &apkweld, const std::string &script, int apktoolRounds,
              int nativeRounds) {
    Times t;
    // The first run makes the default certificate; it is not timed.
    seconds(q(apkweld) + " " + q(script));
    for (int i = 0; i < apktoolRounds; ++i)
        t.apktool += seconds(q(apkweld) + " --engine apktool " + q(script));
    for (int i = 0; i < nativeRounds; ++i)
        t.native += seconds(q(apkweld) + " " + q(script));
    t.apktool /= apktoolRounds;
    t.native /= nativeRounds;
    return t;
}

} // namespace

int main() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path apkweld = bin / "programs/apkweld/apkweld", base = bin / "tools/Basic.apk";
    if (!fs::exists(apkweld) || !fs::exists(base)) {
        std::printf("apkweld_engines_bench: build apkweld and the base APK first (%s)\n",
                    bin.c_str());
        return 1;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("apkweld_engines_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "temp");
    fs::create_directories(dir / "tools");
    ::setenv("TEMP", (dir / "temp").c_str(), 1);
    ::setenv("APKWELD_TOOLS_FOLDER", (dir / "tools").c_str(), 1);

    // The same project on the two bases; the script names the base in the
    // program folder it is given.
    const fs::path small = dir / "small", large = dir / "large";
    fs::create_directories(small / "tools");
    fs::copy_file(base, small / "tools/Basic.apk");
    if (!largeBase(base, large / "tools/Basic.apk")) {
        std::printf("apkweld_engines_bench: the large base cannot be made\n");
        return 1;
    }
    const std::string smallScript = writeBenchProject(dir / "home-small", small);
    const std::string largeScript = writeBenchProject(dir / "home-large", large);

    const Times s = measure(apkweld, smallScript, 3, 10);
    std::printf("base APK (%zu KB): apktool route %.2f s, native engine %.3f s, %.0f times faster "
                "(goal >= 50)\n",
                static_cast<size_t>(fs::file_size(base) / 1024), s.apktool, s.native,
                s.apktool / s.native);
    const Times l = measure(apkweld, largeScript, 2, 5);
    std::printf("large base (%zu KB): apktool route %.2f s, native engine %.3f s, %.0f times "
                "faster (goal >= 20)\n",
                static_cast<size_t>(fs::file_size(large / "tools/Basic.apk") / 1024), l.apktool,
                l.native, l.apktool / l.native);
    fs::remove_all(dir);
    return 0;
}
