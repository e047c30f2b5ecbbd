// Time of a full apkweld build of a small project on the apktool route
// (--engine apktool), against the same tools
// run by hand on the same input (apktool d, apktool b, zipalign, apksigner).
// Prints the figures and the overhead ratio; the goal is at most 1.15.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the command through the shell with its output discarded and returns the wall-clock seconds
// it took. A failing command is reported but its time is still returned and counted.
double seconds(const std::string& command) {
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) std::printf("  (command failed: %s)\n", command.c_str());
    return s;
}

// Single quotes keep paths with spaces as one shell word.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// Parent folders are made first, so callers can name any depth of path under the bench folder.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

int main() {
    // Both apkweld and the base APK are found relative to this program's own location, read from
    // the Linux /proc link.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path apkweld = bin / "programs/apkweld/apkweld", base = bin / "tools/Basic.apk";
    if (!fs::exists(apkweld) || !fs::exists(base)) {
        std::printf("apkweld_bench: build apkweld and the base APK first (%s)\n", bin.c_str());
        return 1;
    }
    // The process id in the name keeps two runs at once from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("apkweld_bench_" + std::to_string(::getpid()));
    const fs::path home = dir / "home";
    write(home / "nuv-basic/source/game.bas", "PRINT \"hello\"\r\n");
    write(dir / "temp/.keep", "");
    write(home / "Game.xml",
          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
          "<set_local_folder path=\"" + home.string() + "/\" />\r\n"
          "<use_base_apk source=\"" + base.string() + "\" target=\"Game.apk\">\r\n"
          "\t<delete_folder source=\"assets\" />\r\n"
          "\t<copy_file source=\"nuv-basic/source/game.bas\" target=\"assets/Game/source/game.bas\" />\r\n"
          "\t<modify_xml_values type=\"string\">\r\n"
          "\t\t<set_xml_value name=\"app_name\" value=\"Game\" />\r\n"
          "\t</modify_xml_values>\r\n"
          "\t<change_package old=\"com.nuv.basic\" new=\"com.nuv.game\" />\r\n"
          "</use_base_apk>\r\n");
    ::setenv("TEMP", (dir / "temp").c_str(), 1);

    // A first run makes the default certificate; it is not timed.
    seconds(q(apkweld) + " --engine apktool " + q(home / "Game.xml"));
    // This key and certificate sit next to apkweld, where the untimed first run leaves the default
    // certificate. Signing by hand with them gives both routes the same signing work.
    const fs::path key = bin / "programs/apkweld/key.pk8", cert = bin / "programs/apkweld/cert.x509.pem";
    const fs::path w = dir / "byhand";

    const int rounds = 3;
    double tool = 0, hand = 0;
    for (int i = 0; i < rounds; ++i) {
        tool += seconds(q(apkweld) + " --engine apktool " + q(home / "Game.xml"));
        // Each round starts from an empty folder, so no output of the previous round is reused.
        fs::remove_all(w);
        fs::create_directories(w);
        hand += seconds("apktool d -f -o " + q(w / "d") + " " + q(base));
        hand += seconds("mkdir -p " + q(w / "d/assets") + " && cp " + q(home / "nuv-basic/source/game.bas") + " " +
                        q(w / "d/assets/"));
        hand += seconds("apktool b -o " + q(w / "u.apk") + " " + q(w / "d"));
        hand += seconds("zipalign -f -p 4 " + q(w / "u.apk") + " " + q(w / "a.apk"));
        hand += seconds("apksigner sign --key " + q(key) + " --cert " + q(cert) + " --out " +
                        q(w / "s.apk") + " " + q(w / "a.apk"));
    }
    // The sums become per-round means. For example, three apkweld runs of 6.0, 6.2 and 5.8 s give
    // 6.0 s.
    tool /= rounds;
    hand /= rounds;
    std::printf("apkweld full build:        %.2f s\n", tool);
    std::printf("same tools by hand:        %.2f s\n", hand);
    // With 6.0 s against 5.5 s by hand, the ratio is 1.09, within the goal.
    std::printf("overhead ratio:            %.2f (goal <= 1.15)\n", tool / hand);
    fs::remove_all(dir);
    return 0;
}
