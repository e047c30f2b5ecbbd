// Builds the projects screen with 17 projects, first with the built-in
// icon, then with 1024 x 1024 PNG icons and with a 4000 x 4000 PNG icon,
// and prints the best time of each (Windows, run under Wine by ./dev bench).
// Goal: the screen with large icons within 3 times the one with built-in icons.
#include "app_program_run_win.h"
#include "png_file_win.h"

#include "app/main_window_win.h"
#include "config/settings.h"
#include "project/project_file.h"
#include "screens/screens_win.h"
#include "ui/picture_scaling.h"
#include "ui/picture_win.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace tansy;

// A PNG of size x size with a colour gradient, so that it does not shrink
// to nothing when compressed.
bool writePng(const std::string& path, int size) {
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                0xFF000000u | static_cast<uint32_t>((x * 255 / size) << 16) |
                static_cast<uint32_t>((y * 255 / size) << 8) |
                static_cast<uint32_t>((x ^ y) & 0xFF);
    return wintest::writePngFile(path, size, size, std::move(pixels));
}

void writeProjects(const std::string& home, const std::string& iconPath) {
    for (int i = 1; i <= 17; ++i) {
        Project p;
        resetProject(p);
        p.app.setText(ProjectApp::appName, "Benchmark app " + std::to_string(i));
        p.app.setText(ProjectApp::iconPath, iconPath);
        saveProject(p, home + "bench" + std::to_string(i) + ".nuv");
    }
}

// Milliseconds of the fastest of rounds builds of the projects screen of
// home: the machine is shared, and the best build is the one that other
// work disturbed least.
double timeScreen(HWND window, const std::string& home, int rounds) {
    double best = 1e300;
    apptest::onGui(window, [&] {
        settings().homeDirectory = home;
        showProjectsScreen(); // once to warm up
        for (int i = 0; i < rounds; ++i) {
            Clock::time_point start = Clock::now();
            showProjectsScreen();
            best = std::min(
                best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    });
    return best;
}

} // namespace

int main() {
    startImaging();
    apptest::Installation inst;
    std::string plain = inst.appData.path() + "plain\\";
    std::string large = inst.appData.path() + "large\\";
    std::string huge = inst.appData.path() + "huge\\";
    for (const std::string& folder : {plain, large, huge})
        CreateDirectoryA(folder.c_str(), nullptr);
    writeProjects(plain, "");
    for (int i = 1; i <= 17; ++i) {
        std::string icon = large + "icon" + std::to_string(i) + ".png";
        if (!writePng(icon, 1024)) {
            std::printf("could not write %s\n", icon.c_str());
            return 1;
        }
        Project p;
        resetProject(p);
        p.app.setText(ProjectApp::appName, "Benchmark app " + std::to_string(i));
        p.app.setText(ProjectApp::iconPath, icon);
        saveProject(p, large + "bench" + std::to_string(i) + ".nuv");
    }
    writePng(huge + "icon.png", 4000);
    writeProjects(huge, huge + "icon.png");

    CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
    apptest::writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + plain + "\r\n");
    apptest::ProgramRun run(inst);
    if (!run.waitForScreen(2, 1042)) {
        std::printf("the projects screen did not come\n");
        return 1;
    }
    // Where the time of one large icon goes: decoding, then drawing at 72 x 72.
    double decode = 0, draw = 0;
    apptest::onGui(run.window(), [&] {
        HWND picture = createPicture(mainWindow(), 1999, 0, 0, 72, 72);
        Clock::time_point t0 = Clock::now();
        GdiplusImage image = loadImageFile(large + "icon1.png");
        Clock::time_point t1 = Clock::now();
        graphicsOnPicture(picture).drawImage(image, 0, 0, 72, 72);
        Clock::time_point t2 = Clock::now();
        decode = std::chrono::duration<double, std::milli>(t1 - t0).count();
        draw = std::chrono::duration<double, std::milli>(t2 - t1).count();
        DestroyWindow(picture);
    });
    std::printf("one 1024 x 1024 PNG icon: decoded in %.1f ms, drawn at 72 x 72 in %.1f ms\n",
                decode, draw);
    // What a tile takes: the file made 72 x 72 at once.
    double scaledBest = 1e300;
    for (int i = 0; i < 3; ++i) {
        Clock::time_point t0 = Clock::now();
        GdiplusImage scaled = loadImageScaled(large + "icon2.png", 72, 72);
        scaledBest = std::min(scaledBest,
                              std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!scaled) std::printf("the icon did not load at 72 x 72\n");
    }
    std::printf("one 1024 x 1024 PNG icon: loaded at 72 x 72 in %.1f ms\n", scaledBest);
    // The part of a screen build that large icons add: all 17 decoded and
    // scaled together, then drawn.
    std::vector<std::string> paths;
    for (int i = 1; i <= 17; ++i)
        paths.push_back(large + "icon" + std::to_string(i) + ".png");
    double allBest = 1e300, drawBest = 1e300;
    for (int round = 0; round < 3; ++round) {
        Clock::time_point t0 = Clock::now();
        std::vector<RgbaImage> icons = loadAllScaled(paths, 72, 72);
        Clock::time_point t1 = Clock::now();
        apptest::onGui(run.window(), [&] {
            HWND picture = createPicture(mainWindow(), 1999, 0, 0, 72, 72);
            Clock::time_point t2 = Clock::now();
            for (const RgbaImage& icon : icons)
                graphicsOnPicture(picture).drawImage(imageFromRgba(icon), 0, 0, 72, 72);
            drawBest = std::min(
                drawBest, std::chrono::duration<double, std::milli>(Clock::now() - t2).count());
            DestroyWindow(picture);
        });
        allBest = std::min(allBest, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("17 1024 x 1024 PNG icons: decoded and scaled in %.1f ms, drawn in %.1f ms\n",
                allBest, drawBest);
    double builtIn = timeScreen(run.window(), plain, 7);
    double png1024 = timeScreen(run.window(), large, 5);
    double png4000 = timeScreen(run.window(), huge, 2);
    std::printf("projects screen, 17 projects, built-in icon:        %8.1f ms\n", builtIn);
    std::printf(
        "projects screen, 17 projects, 1024 x 1024 PNG icons: %8.1f ms (%.2f x, goal 3 x)\n",
        png1024, png1024 / builtIn);
    std::printf("projects screen, 17 projects, 4000 x 4000 PNG icon:  %8.1f ms\n", png4000);
    return 0;
}
