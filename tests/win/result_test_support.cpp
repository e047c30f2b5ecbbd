#include "result_test_support.h"

#include "device_win_support.h"
#include "ui/message_box_layout.h"
#include "ui/picture_win.h"

#include <cstdio>

namespace tansy::apptest {
namespace {

std::string stamp(const SYSTEMTIME& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute);
    return text;
}

} // namespace

BoxSeen waitForBox(ProgramRun& run, DWORD timeout, const std::string& screenshot, int button) {
    BoxSeen seen;
    HWND box = nextDialog(run, nullptr, timeout);
    if (!box) return seen;
    Sleep(200); // let it paint
    seen.shown = true;
    seen.title = textOf(box);
    // The box shows each CR of its text as a line break of the control.
    seen.text = textOf(GetDlgItem(box, kTextControlId));
    for (size_t at; (at = seen.text.find("\r\n")) != std::string::npos;)
        seen.text.erase(at + 1, 1);
    if (!screenshot.empty()) saveShot(box, screenshot);
    if (button > 0)
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(kFirstButtonId + button - 1, BN_CLICKED), 0);
    else
        PostMessageW(box, WM_CLOSE, 0, 0);
    for (int i = 0; i < 500 && IsWindow(box); ++i)
        Sleep(10);
    settle(run.window());
    return seen;
}

BoxSeen pressAndReadBox(ProgramRun& run, int id, const std::string& screenshot) {
    PostMessageW(run.window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return waitForBox(run, 10000, screenshot);
}

bool pictureShows(HWND picture, const char* resource, int x, int y) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleW(nullptr), resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap || !picture) return false;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    bool same = true;
    for (int py = 0; py < info.bmHeight && same; py += 7)
        for (int px = 0; px < info.bmWidth && same; px += 7)
            same = GetPixel(dc, px, py) == picturePixel(picture, x + px, y + py);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return same;
}

TempFolderOfThisMinute::TempFolderOfThisMinute() {
    const std::string temp = wintest::envValue("TEMP");
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME f;
    SystemTimeToFileTime(&now, &f);
    ULARGE_INTEGER later{{f.dwLowDateTime, f.dwHighDateTime}};
    later.QuadPart += 60ULL * 10000000ULL;
    f = FILETIME{later.LowPart, later.HighPart};
    SYSTEMTIME next;
    FileTimeToSystemTime(&f, &next);
    folders_[0] = temp + "\\" + stamp(now) + "00.apkweld";
    folders_[1] = temp + "\\" + stamp(next) + "00.apkweld";
    for (const std::string& folder : folders_)
        CreateDirectoryA(folder.c_str(), nullptr);
}

TempFolderOfThisMinute::~TempFolderOfThisMinute() {
    for (const std::string& folder : folders_)
        RemoveDirectoryA(folder.c_str());
}

} // namespace tansy::apptest
