// Writes "<own path>.ran" holding its arguments and the text of the ".nfo"
// file beside it (own path with ".exe" replaced by ".nfo"), then ends.
#include <windows.h>

#include <string>

namespace {

std::string readAll(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    char buffer[4096];
    DWORD got = 0;
    ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    return std::string(buffer, got);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int) {
    char own[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string path(own, n);
    std::string stem = path.size() > 4 ? path.substr(0, path.size() - 4) : path;
    std::string note = "args=" + std::string(arguments) + "\nnfo=" + readAll(stem + ".nfo");
    std::string ran = path + ".ran";
    HANDLE out = CreateFileA(ran.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(out, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
    CloseHandle(out);
    return 0;
}
