#include "net/startup_checks_win.h"

#include "config/install_layout.h"
#include "language/language.h"
#include "config/settings.h"
#include "device/command_runner.h"
#include "net/http_client.h"
#include "platform/files.h"
#include "ui/message_box_win.h"

#include <shellapi.h>

namespace tansy {
namespace {

std::string temporaryFolder() {
    char value[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA("TEMP", value, sizeof value);
    std::string folder = n > 0 && n < sizeof value ? std::string(value, n) : std::string();
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

LocalTime localTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

} // namespace

CheckServices windowsCheckServices(HWND mainWindow) {
    CheckServices s;
    s.downloadToText = downloadToText;
    s.downloadToFile = downloadToFile;
    s.httpGet = httpGet;
    s.ask = [mainWindow](const std::string& text, unsigned style) {
        return showMessageBox(mainWindow, text, kProductName, style);
    };
    s.label = labelText;
    s.shellOpen = [](const std::string& file, const std::string& parameters) {
        HINSTANCE started = ShellExecuteA(nullptr, "open", file.c_str(),
                                          parameters.empty() ? nullptr : parameters.c_str(),
                                          nullptr, SW_SHOWNORMAL);
        return reinterpret_cast<INT_PTR>(started) > 32;
    };
    s.run = [](const char* command, const std::string& folder) { run(command, folder); };
    s.runCaptured = [](const char* command, const std::string& folder) {
        return runCaptured(command, folder);
    };
    s.pumpWait = [](int milliseconds) { pumpWait(static_cast<unsigned>(milliseconds)); };
    s.nowMs = [] { return static_cast<long long>(GetTickCount64()); };
    s.localTime = localTimeNow;
    s.fileExists = [](const std::string& path) { return files::fileExists(path); };
    s.deleteFile = [](const std::string& path) { DeleteFileA(path.c_str()); };
    s.writeFile = [](const std::string& path, std::string_view bytes) {
        return files::writeWholeFile(path, bytes);
    };
    s.readFile = [](const std::string& path) {
        std::string content;
        files::readWholeFile(path, content);
        return content;
    };
    s.copyFile = [](const std::string& from, const std::string& to) {
        return files::copyWholeFile(from, to);
    };
    s.replaceFile = [](const std::string& from, const std::string& to) {
        return files::replaceWithCopy(from, to);
    };
    s.makeFolder = [](const std::string& folder) { return files::createFolders(folder); };
    s.recordBaseApk = [mainWindow](const std::string& version, const std::string& checksum) {
        settings().nuvVersion = version;
        writeSetting("nuv_version", version);
        settings().nuvChecksum = checksum;
        writeSetting("nuv_checksum", checksum);
        if (mainWindow) SetWindowTextA(mainWindow, productCaption(version).c_str());
    };
    return s;
}

CheckContext programCheckContext() {
    CheckContext c;
    const InstallLayout& layout = installLayout();
    c.installFolder = layout.installFolder;
    c.settingsFolder = layout.settingsFolder;
    c.programName = layout.programName;
    c.arguments = programArguments(GetCommandLineA());
    c.tempFolder = temporaryFolder();
    c.toolFiles = installationFiles();
    // The program is the one running, whatever its file is called.
    for (std::string& file : c.toolFiles)
        if (file == kProgramFile) file = layout.programName + ".exe";
    c.nuvVersion = settings().nuvVersion;
    c.nuvChecksum = settings().nuvChecksum;
    return c;
}

} // namespace tansy
