/*
 * Supplies the Windows callbacks that the adb provisioning asks through, and runs that
 * provisioning one offer at a time. makeAdbAvailable reads the install layout and the settings
 * file, then hands provideAdb the places together with the callbacks. These cover a three-button
 * question, a download through a temporary file, an adb.exe picker, a notice, a file test, reading
 * and writing this process's PATH, and storing a setting. The download and the picker each join
 * COM for the length of their own call only.
 */
#include "screens/adb_offer.h"
#include "screens/adb_offer_win.h"

#include "app/main_window_win.h"
#include "config/install_layout.h"
#include "config/settings.h"
#include "device/adb_provision.h"
#include "net/http_client.h"
#include "platform/environment.h"
#include "platform/file_dialogs_win.h"
#include "platform/files.h"
#include "ui/message_box_win.h"

#include <windows.h>
#include <objbase.h>

#include <mutex>

namespace tansy {
namespace {

// The URL downloader and the open dialog are COM services; the worker that
// asks for adb has not joined COM otherwise.
struct ComForThisCall {
    // S_FALSE (already joined in the same mode) counts as SUCCEEDED, so it is balanced by
    // CoUninitialize. A failure such as a different apartment mode skips the uninitialise.
    HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComForThisCall() {
        if (SUCCEEDED(joined)) CoUninitialize();
    }
};

bool downloadBytes(const std::string& url, std::string& bytes) {
    ComForThisCall com;
    bytes.clear();
    char folder[MAX_PATH], file[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, folder);
    // GetTempPathA returns the size it needs when the buffer is too small, so n >= MAX_PATH means
    // the path does not fit. GetTempFileNameA with 0 creates the empty file itself.
    if (n == 0 || n >= MAX_PATH || !GetTempFileNameA(folder, "ptl", 0, file)) return false;
    const bool fetched = downloadToFile(url, file) && files::readWholeFile(file, bytes);
    // The temporary file is deleted whether the download and read succeeded or not; only the
    // combined result is returned.
    DeleteFileA(file);
    return fetched;
}

} // namespace

AdbOfferSeams adbOfferSeams() {
    AdbOfferSeams seams;
    seams.ask = [](const std::string& text) {
        // Button 1 maps to Download and button 2 to OwnAdb. Anything else, including closing the
        // box, maps to NotNow.
        switch (showMessageBox(mainWindow(), text, "Tansy APK", MB_ICONQUESTION,
                               "Download;Use my own adb;Not now")) {
        case 1:
            return AdbChoice::Download;
        case 2:
            return AdbChoice::OwnAdb;
        default:
            return AdbChoice::NotNow;
        }
    };
    seams.download = downloadBytes;
    seams.chooseOwnAdb = [] {
        ComForThisCall com;
        FileDialogRequest request;
        request.owner = mainWindow();
        request.title = "Choose adb.exe";
        request.filters = {{"adb (adb.exe)", "adb.exe"}, {"Programs (*.exe)", "*.exe"}};
        return chooseFile(request);
    };
    seams.tell = [](const std::string& text) {
        showMessageBox(mainWindow(), text, "Tansy APK", MB_ICONEXCLAMATION);
    };
    seams.fileExists = files::fileExists;
    seams.path = [] { return environmentValue("PATH"); };
    seams.setPath = [](const std::string& path) { SetEnvironmentVariableA("PATH", path.c_str()); };
    seams.keep = [](std::string_view key, std::string_view value) { writeSetting(key, value); };
    return seams;
}

bool makeAdbAvailable() {
    // The connection and install workers never run together, but the offer
    // is made once at a time whatever starts it.
    static std::mutex oneOffer;
    // A second caller waits here until the first offer, with its message boxes, has finished.
    std::lock_guard<std::mutex> lock(oneOffer);
    const InstallLayout& layout = installLayout();
    AdbPlaces places{layout.toolsFolder, layout.settingsFolder, {}};
    // The read's result is not checked; iniText starts empty.
    files::readWholeFile(layout.iniPath, places.iniText);
    return provideAdb(places, adbOfferSeams());
}

} // namespace tansy
