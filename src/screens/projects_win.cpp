// Screen 2, the projects: the program's home. A new-project tile, one tile
// per project file of the home directory (oldest first), the home directory
// with a button to change it, the zoom buttons, a donation link and About.
#include "config/install_layout.h"
#include "language/language.h"
#include "app/main_window_win.h"
#include "app/menus_win.h"
#include "config/settings.h"
#include "common/text.h"
#include "common/addresses.h"
#include "platform/files.h"
#include "platform/shell_seam_win.h"
#include "project/build_run_win.h"
#include "project/names.h"
#include "project/project_file.h"
#include "screens/project_tiles.h"
#include "screens/screens_win.h"
#include "ui/gdi_scope_win.h"
#include "ui/message_box_win.h"
#include "ui/picture_scaling.h"
#include "ui/picture_win.h"
#include "platform/wide_text_win.h"

#include <algorithm>
#include <map>

namespace tansy {
namespace {

enum ProjectsControl : int {
    kNewProject = 1001,
    kFirstTile = 1002,
    kFirstCross = 1019,
    kHomeLabel = 1036,
    kHomeLink = 1037,
    kChange = 1038,
    kFontSmaller = 1039,
    kFontLarger = 1040,
    kDonation = 1041,
    kAbout = 1042,
};

enum ProjectMenuItem : int {
    kMenuBuild = 1,
    kMenuModify = 2,
    kMenuWifi = 4,
    kMenuUsb = 5,
    kMenuExportBundle = 6
};

constexpr int kMarqueeReset = 1423;
constexpr int kMarqueeStep = 1424;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);
constexpr COLORREF kTileOutline = RGB(200, 200, 200);
constexpr COLORREF kLightGrey = RGB(220, 220, 220);
constexpr int kTileSize = 72;
constexpr int kNameTop = 73;
constexpr int kNameStripHeight = 13;
constexpr int kFontOffsetLimit = 5;

// Not translated: it names the program's web site.
constexpr char kDonationText[] = "Support Tansy APK with a donation";

struct ListedProject {
    std::string file;    // name in the home directory
    std::string appName; // read from the file
    int nameWidth = 0;   // in the regular font
    int marqueeOffset = kNameFits;
};

// Lives until the next screen is shown.
struct ProjectsState {
    std::vector<ListedProject> projects;
    int marqueeDirection = 0; // 0 moving left, 1 moving right; shared by all tiles
    // Icon files of this build, each decoded once and kept at tile size.
    std::map<std::string, GdiplusImage> icons;
};
ProjectsState gState;
int gBuildAction = kBuildWizard;

std::string labelOr(int n, const char* fallback) {
    std::string text = labelText(n);
    return text.empty() ? fallback : text;
}

HWND control(int id) {
    return GetDlgItem(mainWindow(), id);
}

int textWidth(const std::string& text, HFONT font) {
    WindowDC screen(nullptr);
    ScopedSelect select(screen.get(), font);
    std::wstring wide = toWide(text);
    SIZE size{};
    GetTextExtentPoint32W(screen.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

// Slot k (1 to 17): column and row from 1, row by row.
POINT slotPlace(int slot, int xStep, int xStart, int yStart) {
    int column = slot % 6 + 1;
    int row = slot / 6 + 1;
    return POINT{(column - 1) * xStep + xStart, (row - 1) * 110 + yStart};
}

std::vector<ProjectFileEntry> projectFilesOfHome() {
    std::vector<ProjectFileEntry> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((settings().homeDirectory + "*.nuv").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        uint64_t time = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                        found.ftLastWriteTime.dwLowDateTime;
        entries.push_back({found.cFileName, time});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

//--- drawing -------------------------------------------------------------------

void drawTileSquare(HWND tile) {
    BoxStyle square;
    square.outline = kTileOutline;
    square.fillColour = kWhite;
    square.corner = 30;
    drawBox(tile, 0, 0, kTileSize, kTileSize, square);
}

void drawNewProjectTile() {
    HWND tile = control(kNewProject);
    clearPicture(tile, kWhite);
    drawBitmapResource(tile, "NEWP", 0, 0, 84, 84);
    TwoLines lines = splitAtFirstBlank(labelText(1));
    HFONT font = mainFonts().title;
    SIZE first = textSize(tile, lines.first, font);
    SIZE second = textSize(tile, lines.second, font);
    drawText(tile, 42 - first.cx / 2, 21, lines.first, kBlack, kTransparent, font);
    drawText(tile, 42 - second.cx / 2, 63 - second.cy, lines.second, kBlack, kTransparent, font);
    redrawPicture(tile);
}

void drawEmptyTile(HWND tile) {
    clearPicture(tile, kWhite);
    drawTileSquare(tile);
    BoxStyle hatch;
    hatch.outline = kWhite;
    hatch.fill = Fill::Hatch;
    hatch.fillColour = kLightGrey;
    hatch.hatch = HS_BDIAGONAL;
    hatch.corner = 30;
    drawBox(tile, 1, 1, 71, 71, hatch);
    std::string empty = labelText(2);
    SIZE size = textSize(tile, empty, mainFonts().regular);
    drawText(tile, 36 - size.cx / 2, kNameTop, empty, kLightGrey, kWhite, mainFonts().regular);
    redrawPicture(tile);
}

void drawName(HWND tile, const ListedProject& p, int x) {
    // The strip is cleared first, so that a moving name leaves nothing behind.
    drawBox(tile, 0, kNameTop, kTileSize, kNameTop + kNameStripHeight,
            BoxStyle{kWhite, Fill::Solid, kWhite, HS_BDIAGONAL, 0});
    drawText(tile, x, kNameTop, p.appName, kBlack, kWhite, mainFonts().regular);
    redrawPicture(tile);
}

void drawProjectTile(HWND tile, ListedProject& p, const std::string& iconPath) {
    clearPicture(tile, kWhite);
    drawTileSquare(tile);
    const GdiplusImage* icon = nullptr;
    if (!iconPath.empty() && files::fileExists(iconPath)) {
        auto found = gState.icons.find(iconPath);
        if (found == gState.icons.end())
            found = gState.icons.emplace(iconPath, loadImageScaled(iconPath, kTileSize, kTileSize))
                        .first;
        icon = &found->second;
    }
    if (!icon || !graphicsOnPicture(tile).drawImage(*icon, 0, 0, kTileSize, kTileSize))
        drawBitmapResource(tile, "ICO72", 0, 0, kTileSize, kTileSize);
    p.nameWidth = textSize(tile, p.appName, mainFonts().regular).cx;
    if (p.nameWidth <= kTileSize) {
        p.marqueeOffset = kNameFits;
        drawName(tile, p, (kTileSize - p.nameWidth) / 2);
    } else {
        p.marqueeOffset = 0;
        drawName(tile, p, 0);
    }
}

//--- building ------------------------------------------------------------------

// Fills slots 1 to 17 with the listed projects that load; a file that does
// not load stays on disk and its slot goes to the next file. The projects
// are read first and their icons decoded together (see loadAllScaled), then
// the tiles are made in slot order.
void addTiles() {
    struct Placed {
        ListedProject project;
        std::string iconPath;
    };
    std::vector<Placed> placed;
    std::vector<ProjectFileEntry> files = oldestProjectFiles(projectFilesOfHome(), -1);
    const std::string& home = settings().homeDirectory;
    for (size_t next = 0; next < files.size() && placed.size() < kProjectSlots; ++next) {
        if (!loadProject(gProject, home + files[next].name)) continue;
        Placed p;
        p.project.file = files[next].name;
        p.project.appName = gProject.app.text(ProjectApp::appName);
        p.iconPath = gProject.app.text(ProjectApp::iconPath);
        placed.push_back(std::move(p));
    }

    std::vector<std::string> iconPaths;
    for (const Placed& p : placed)
        if (!p.iconPath.empty() && files::fileExists(p.iconPath) &&
            std::find(iconPaths.begin(), iconPaths.end(), p.iconPath) == iconPaths.end())
            iconPaths.push_back(p.iconPath);
    std::vector<RgbaImage> icons = loadAllScaled(iconPaths, kTileSize, kTileSize);
    // What did not decode here goes to the system when its tile is drawn.
    for (size_t i = 0; i < iconPaths.size(); ++i)
        if (!icons[i].pixels.empty()) gState.icons.emplace(iconPaths[i], imageFromRgba(icons[i]));

    for (int slot = 1; slot <= kProjectSlots; ++slot) {
        POINT at = slotPlace(slot, 107, 16, 50);
        if (slot > static_cast<int>(placed.size())) {
            drawEmptyTile(addPicture(at.x, at.y, kTileSize, 85));
            continue;
        }
        Placed& p = placed[static_cast<size_t>(slot - 1)];
        HWND tile = addPicture(at.x, at.y, kTileSize, 86, SS_NOTIFY);
        markClickable(kLanguageButtonId + controlCount());
        gState.projects.push_back(p.project);
        drawProjectTile(tile, gState.projects.back(), p.iconPath);
    }
}

void addCrosses() {
    for (int slot = 1; slot <= kProjectSlots; ++slot) {
        POINT at = slotPlace(slot, 107, 88, 46);
        HWND cross = addPicture(at.x, at.y, 13, 13, SS_NOTIFY);
        drawBitmapResource(cross, "DEL", 0, 0, 13, 13);
        redrawPicture(cross);
        if (slot <= static_cast<int>(gState.projects.size())) {
            markClickable(kLanguageButtonId + controlCount());
        } else {
            ShowWindow(cross, SW_HIDE);
        }
    }
}

// The label takes the width of its text; the path follows it, as wide as
// its text but ending by x = 500.
void layOutHomeLine() {
    int labelWidth = textWidth(controlText(kHomeLabel), mainFonts().regular) + 6;
    SetWindowPos(control(kHomeLabel), nullptr, 0, 0, labelWidth, 13,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    int x = labelWidth + 15;
    int width = std::min(textWidth(controlText(kHomeLink), mainFonts().link), 500 - x);
    SetWindowPos(control(kHomeLink), nullptr, x, 10, std::max(width, 0), 13,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void addHomeLine() {
    const MainFonts& fonts = mainFonts();
    const std::string& home = settings().homeDirectory;
    addLabel(labelOr(6, "Home directory:"), 8, 10, 590, 13, fonts.regular);
    addLabel(home.empty() ? home : home.substr(0, home.size() - 1), 8, 10, 528, 13, fonts.link,
             kLinkBlue, SS_NOTIFY | SS_PATHELLIPSIS);
    markClickable(kHomeLink);
    layOutHomeLine();
}

void addPictureButton(const char* bitmap, int x, int y, int size) {
    HWND button = addPicture(x, y, size, size, SS_NOTIFY);
    drawBitmapResource(button, bitmap, 0, 0, size, size);
    redrawPicture(button);
    markClickable(kLanguageButtonId + controlCount());
}

void setMenuCaptions() {
    setProjectMenuCaptions(labelText(11), labelText(12), labelText(13));
    setProjectMenuExportCaption(labelText(16));
}

//--- actions -------------------------------------------------------------------

// Picks up where the sources come from: the connection screen when nothing
// is known about them yet, otherwise the selection screen.
void goOnWithSources() {
    if (sourcesListed(gProject.connectionKind)) {
        showSelectionScreen();
    } else {
        showConnectionScreen();
    }
}

// The project's own connection kind is not used: the one of this run stays.
bool loadForMenu(const ListedProject& p) {
    ConnectionKind kind = gProject.connectionKind;
    bool loaded = loadProject(gProject, settings().homeDirectory + p.file);
    gProject.connectionKind = kind;
    return loaded;
}

void resetKeepingConnection() {
    resetProject(gProject);
}

void showProjectMenu(int tile) {
    const ListedProject& p = gState.projects[static_cast<size_t>(tile - 1)];
    if (!loadForMenu(p)) {
        // Changed or removed since the screen was built: show what is there now.
        resetKeepingConnection();
        showProjectsScreen();
        return;
    }
    std::string apk = settings().homeDirectory + projectBaseName(gProject) + ".apk";
    enableProjectInstall(files::fileExists(apk));
    POINT at;
    GetCursorPos(&at);
    switch (trackPopupMenu(projectMenu(), mainWindow(), at)) {
    case kMenuBuild:
        if (!checkHomeWritable()) break;
        gBuildAction = kBuildFromMenu;
        showBuildResult();
        return;
    case kMenuModify:
        if (!checkHomeWritable()) break;
        gBuildAction = kBuildWizard;
        goOnWithSources();
        return;
    case kMenuWifi:
        gBuildAction = kInstallOverWifi;
        gProject.connectionKind = kConnectionWifi;
        showBuildResult();
        return;
    case kMenuUsb:
        gBuildAction = kInstallOverUsb;
        gProject.connectionKind = kConnectionUsb;
        showBuildResult();
        return;
    case kMenuExportBundle:
        // The bundle is built and checked in a console of its own; the
        // screen stays as it is.
        if (checkHomeWritable()) startBundleExport();
        break;
    default:
        break;
    }
    // Nothing was chosen (or refused): the idle screen holds a new project.
    resetKeepingConnection();
}

void deleteProject(int slot) {
    if (slot > static_cast<int>(gState.projects.size()) || !checkHomeWritable()) return;
    const ListedProject& p = gState.projects[static_cast<size_t>(slot - 1)];
    if (showMessageBox(mainWindow(), labelText(14), p.appName, MB_YESNO | MB_ICONWARNING) != 1)
        return;
    const std::string path = settings().homeDirectory + p.file;
    // A read-only or locked file keeps its tile: the user is told which file
    // stays. One that is gone already needs nothing more than the new grid.
    if (!DeleteFileA(path.c_str()) && files::fileExists(path)) {
        showMessageBox(mainWindow(), labelText(15) + "\r" + path, "Tansy APK",
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    showProjectsScreen();
}

void changeHomeDirectory() {
    std::string path = trimBlanks(chooseSavePath({mainWindow(), labelText(9), labelText(10)}));
    size_t slash = path.rfind('\\');
    if (path.empty() || slash == std::string::npos) return;
    settings().homeDirectory = path.substr(0, slash + 1);
    writeSetting("apk_folder", settings().homeDirectory);
    resetKeepingConnection();
    localFiles().clear();
    showProjectsScreen();
}

void zoom(int step) {
    int offset = settings().fontSizeOffset + step;
    if (offset < -kFontOffsetLimit || offset > kFontOffsetLimit) {
        settings().fontSizeOffset = std::clamp(offset, -kFontOffsetLimit, kFontOffsetLimit);
        return;
    }
    settings().fontSizeOffset = offset;
    rebuildMainFonts();
    writeSetting("font_size", offset);
    showProjectsScreen();
}

void resetMarquee(int tile) {
    ListedProject& p = gState.projects[static_cast<size_t>(tile - 1)];
    if (p.marqueeOffset == kNameFits) return;
    p.marqueeOffset = 0;
    drawName(control(kFirstTile + tile - 1), p, 0);
}

void stepMarqueeOf(int tile) {
    ListedProject& p = gState.projects[static_cast<size_t>(tile - 1)];
    if (p.marqueeOffset == kNameFits) return;
    MarqueeStep step = stepMarquee(p.marqueeOffset, gState.marqueeDirection, p.nameWidth);
    p.marqueeOffset = step.offset;
    gState.marqueeDirection = step.direction;
    if (step.draw) drawName(control(kFirstTile + tile - 1), p, step.offset);
}

} // namespace

int& buildAction() {
    return gBuildAction;
}

int projectTileCount() {
    return static_cast<int>(gState.projects.size());
}

bool projectTileScrolls(int n) {
    return n >= 1 && n <= projectTileCount() &&
           gState.projects[static_cast<size_t>(n - 1)].marqueeOffset != kNameFits;
}

void showProjectsScreen() {
    beginScreen(kScreenProjects);
    gBuildAction = kBuildWizard;
    gState = ProjectsState();
    setMenuCaptions();
    const MainFonts& fonts = mainFonts();

    addPicture(10, 44, 84, 84, SS_NOTIFY);
    markClickable(kNewProject);
    drawNewProjectTile();
    addTiles();
    gState.icons.clear();
    // Loading the tiles left the last project in the globals.
    resetKeepingConnection();
    addCrosses();
    addHomeLine();
    addButton(labelOr(7, "Change"), 552, 7, 80, 17, fonts.regular);
    addPictureButton("FONTDECR", 407, 378, 14);
    addPictureButton("FONTINCR", 425, 372, 20);
    addLabel(kDonationText, 8, 375, 320, 13, fonts.link, kLinkBlue, SS_NOTIFY);
    markClickable(kDonation);
    addButton(labelOr(8, "About"), 532, 360, 100, 32, fonts.regular);
}

void relabelProjectsScreen() {
    setMenuCaptions();
    drawNewProjectTile();
    for (int slot = projectTileCount() + 1; slot <= kProjectSlots; ++slot)
        drawEmptyTile(control(kFirstTile + slot - 1));
    layOutHomeLine();
}

void onProjectsCommand(int id, int code) {
    const bool clicked = code == 0 || code == 1;
    const int tile = id - kFirstTile + 1;
    if (tile >= 1 && tile <= projectTileCount()) {
        if (clicked || code == 2) showProjectMenu(tile);
        if (code == kMarqueeReset) resetMarquee(tile);
        if (code == kMarqueeStep) stepMarqueeOf(tile);
        return;
    }
    if (id >= kFirstCross && id < kFirstCross + kProjectSlots) {
        if (clicked) deleteProject(id - kFirstCross + 1);
        return;
    }
    switch (id) {
    case kNewProject:
        if (clicked && checkHomeWritable()) {
            resetKeepingConnection();
            goOnWithSources();
        }
        break;
    case kHomeLink:
        // Quoted, so that a folder name cannot read as one of explorer's
        // switches; without its trailing "\", which would escape the quote.
        if (code == 0 && !settings().homeDirectory.empty()) {
            const std::string& home = settings().homeDirectory;
            shellOpen("explorer.exe", "\"" + home.substr(0, home.size() - 1) + "\"");
        }
        break;
    case kChange:
        if (clicked) changeHomeDirectory();
        break;
    case kFontSmaller:
        zoom(-1);
        break;
    case kFontLarger:
        zoom(+1);
        break;
    case kDonation:
        if (code == 0) shellOpen(kProgramWebPage, "");
        break;
    case kAbout:
        if (clicked) showAboutScreen();
        break;
    default:
        break;
    }
}

} // namespace tansy
