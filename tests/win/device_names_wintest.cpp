// A device's file names in UTF-8 on the code pages of the systems the program
// runs on: shown in the program's text, fetched by adb under the device's own
// bytes, and a name the computer cannot hold marked and named, never taken
// for an unplugged device. ./dev wintest runs these tests on the process's
// own pages and again on 1252/850 and 1250/852 (TANSY_CODE_PAGES names the
// pair a run is meant for).
#include "app_program_run_win.h"
#include "device_win_support.h"
#include "window_driving_win.h"

#include "app/main_window_win.h"
#include "app/startup_checks_win.h"
#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/listing.h"
#include "project/project.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tansy {
namespace {

using namespace wintest;

// The names of tests/fixtures/device-names and whether each one has a form
// in the ANSI code page (the only way it can be a name on the computer in
// the program's text).
struct FixtureName {
    const wchar_t* path; // below the storage root
    const char* content;
};
const FixtureName kNames[] = {
    {L"nuv-basic/source/caf\u00e9.bas", "PRINT \"caf\xC3\xA9\"\r\n"},
    {L"nuv-basic/data/\u015etefan.png", "picture of \xC5\x9Etefan\n"},
    {L"nuv-basic/data/100%.png", "one hundred percent\n"},
    {L"nuv-basic/data/\u041f\u0440\u0438\u0432\u0435\u0442.txt", "hello in Russian\n"},
};

// The name in the ANSI code page, and whether it is exactly that name.
bool ansiForm(const std::wstring& wide, std::string& ansi) {
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    ansi.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        ansi.data(), n, nullptr, &lossy);
    return !lossy;
}

std::string readWide(const std::wstring& path) {
    return readAndClose(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
}

std::wstring wideOf(const std::string& ansi) {
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), n);
    return out;
}

std::string pagesNow() {
    return std::to_string(GetACP()) + "/" + std::to_string(GetOEMCP());
}

class RecordedCopy : public DeviceEvents {
  public:
    void deviceFound() override {}
    void copyingFiles(size_t done, size_t) override { filesDone = done; }
    void copyFailed(CopyFailureKind kind, const std::string& file) override {
        why = kind;
        failedFile = file;
    }
    void copyFinished(bool copied) override { finished = copied ? 1 : -1; }
    void installStarted() override {}
    void installFinished(bool) override {}
    void workerFinished() override {}
    size_t filesDone = 0;
    CopyFailureKind why = CopyFailureKind::kNone;
    std::string failedFile;
    int finished = 0;
};

class DeviceNames : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string pair = envValue("TANSY_CODE_PAGES");
        // A run meant for another pair that did not get it tests nothing.
        if (!pair.empty()) {
            ASSERT_EQ(pagesNow(), pair) << "the locale did not give the code pages";
        }
        putAdbStandInOnPath();
        savedDevice_ = envValue("TANSY_ADBEMU_DEVICE");
        savedState_ = envValue("TANSY_ADBEMU_STATE");
        SetEnvironmentVariableA(
            "TANSY_ADBEMU_DEVICE",
            winPath(std::string(TANSY_SOURCE_DIR) + "/tests/fixtures/device-names").c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableA("TANSY_ADBEMU_DEVICE", savedDevice_.c_str());
        SetEnvironmentVariableA("TANSY_ADBEMU_STATE", savedState_.c_str());
    }

  private:
    std::string savedDevice_, savedState_;
};

// Listed in the program's text, each name that the page holds is copied
// under the device's own bytes (the "%" included), into a home directory
// with an accented name; the others keep a '?' for each letter the page
// lacks and are named in the copy's failure.
TEST_F(DeviceNames, CarriedToAdbExactlyOnThisCodePage) {
    ScratchFolder scratch("names");
    std::string accented;
    ASSERT_TRUE(ansiForm(L"Projets \u00c9t\u00e9\\", accented));
    const std::string tools = scratch.path() + "tools\\";
    const std::string home = scratch.path() + accented;
    CreateDirectoryA(tools.c_str(), nullptr);
    CreateDirectoryA(home.c_str(), nullptr);
    CreateDirectoryA((scratch.path() + "state").c_str(), nullptr);
    SetEnvironmentVariableA("TANSY_ADBEMU_STATE", (scratch.path() + "state").c_str());
    auto adbLog = [&] { return readFile(scratch.path() + "state\\adb.log"); };
    DeviceContext usb{tools, home, kConnectionUsb};
    DeviceState state;
    ASSERT_EQ(detectDevice(usb, state), "Acme falcon");
    listDevice(usb, state);
    ASSERT_EQ(state.deviceStorageRoot, "/sdcard/");

    std::vector<std::string> carried, marked;
    for (const FixtureName& name : kNames) {
        // The page's form; a letter it lacks is a '?' there, as in the list.
        std::string ansi;
        const bool exact = ansiForm(name.path, ansi);
        SCOPED_TRACE(ansi + " on " + pagesNow());
        ASSERT_NE(std::find(state.deviceFiles.begin(), state.deviceFiles.end(), ansi),
                  state.deviceFiles.end());
        const std::string& listed = ansi;
        EXPECT_EQ(isCopyablePath(listed), exact) << listed;
        if (exact) {
            carried.push_back(listed);
        } else {
            EXPECT_NE(listed.find('?'), std::string::npos) << listed;
            marked.push_back(listed);
        }
    }
    // Which names a page holds: é on both, Ş on 1250 only, Cyrillic on neither.
    if (GetACP() == 1252) {
        EXPECT_EQ(carried.size(), 2u);
    }
    if (GetACP() == 1250) {
        EXPECT_EQ(carried.size(), 3u);
    }
    ASSERT_FALSE(carried.empty());

    std::vector<std::string> entries;
    for (size_t i = 1; i < carried.size(); ++i)
        entries.push_back("0" + carried[i]);
    RecordedCopy copy;
    copyProjectFromDevice(usb, state, CopyJob{carried[0], entries, {}}, copy);
    EXPECT_EQ(copy.finished, 1) << copy.failedFile;
    EXPECT_EQ(copy.filesDone, carried.size());
    for (const FixtureName& name : kNames) {
        std::string ansi;
        if (!ansiForm(name.path, ansi)) continue;
        std::wstring local = wideOf(home) + name.path;
        std::replace(local.begin(), local.end(), L'/', L'\\');
        EXPECT_EQ(readWide(local), name.content) << ansi;
    }
    EXPECT_FALSE(fileExists(tools + "temp.bat"));
    EXPECT_FALSE(fileExists(tools + "dump.txt"));

    for (const std::string& name : marked) {
        RecordedCopy failed;
        copyProjectFromDevice(usb, state, CopyJob{carried[0], {"0" + name}, {}}, failed);
        EXPECT_EQ(failed.finished, -1) << name;
        EXPECT_EQ(failed.why, CopyFailureKind::kNameNotCarried) << name << "\n" << adbLog();
        EXPECT_EQ(failed.failedFile, name);
    }
}

// The selection screen with these names: the accented ones as the device
// writes them, the others without a box and named under the instruction.
TEST_F(DeviceNames, TheSelectionScreenShowsAndMarksThem) {
    using namespace apptest;
    Installation inst;
    ScratchFolder home("home");
    CreateDirectoryA((inst.install.path() + "tools").c_str(), nullptr);
    CreateDirectoryA((inst.appData.path() + "TansyAPK").c_str(), nullptr);
    writeFile(inst.iniPath(), "[Config]\r\napk_folder=" + home.path() + "\r\n");
    setEnvironmentChecks([](long long&) { return true; });
    resetProject(gProject);
    forgetDevice();
    clearFileList(kConnectionComputerFolder);
    {
        ProgramRun run(inst);
        ASSERT_TRUE(run.waitForScreen(2, kLanguageButtonId));
        onWindowThread(run, [] {
            gProject.connectionKind = kConnectionUsb;
            showConnectionScreen();
        });
        ASSERT_TRUE(waitOnWindow(run, [&] {
            HWND tree = run.control(1005);
            wchar_t cls[64] = {};
            if (currentScreen() != 4 || !tree) return false;
            GetClassNameW(tree, cls, 64);
            return std::wstring(cls) == WC_TREEVIEWW && visible(tree);
        }));
        HWND list = run.control(1004);
        std::vector<std::wstring> candidates;
        for (int i = 0; i < ListBox_GetCount(list); ++i) {
            wchar_t text[256] = {};
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            candidates.push_back(text);
        }
        EXPECT_EQ(candidates, (std::vector<std::wstring>{L"caf\u00e9.bas", L"plain.bas"}));

        HWND tree = run.control(1005);
        std::map<std::string, HTREEITEM> nodes = treeNodes(tree);
        size_t withoutBox = 0;
        for (const auto& [path, node] : nodes)
            if ((TreeView_GetItemState(tree, node, TVIS_STATEIMAGEMASK) >> 12) == 0) ++withoutBox;
        EXPECT_EQ(withoutBox, GetACP() == 1250 ? 1u : 2u);
        HWND note = run.control(1012);
        EXPECT_TRUE(visible(note));
        const std::string noteText = textOf(note);
        EXPECT_EQ(noteText.rfind("Names this computer cannot use: ", 0), 0u) << noteText;
        EXPECT_NE(noteText.find("??????.txt"), std::string::npos) << noteText;
        // Every folder open, for the picture.
        onGui(run.window(), [&] {
            for (const auto& [path, node] : nodes)
                TreeView_Expand(tree, node, TVE_EXPAND);
        });
        settle(run.window());
        saveShot(run.window(), "device_names_selection_" + std::to_string(GetACP()));
    }
    setEnvironmentChecks(nullptr);
    forgetDevice();
}

} // namespace
} // namespace tansy
