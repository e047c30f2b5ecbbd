#include "platform/file_dialogs_win.h"

#include "platform/wide_text_win.h"

#include <commdlg.h>

namespace tansy {
namespace {

FileDialogHandler gFileDialog;
ColourDialogHandler gColourDialog;

std::string systemFileDialog(const FileDialogRequest& request) {
    wchar_t path[MAX_PATH] = {};
    std::wstring proposed = toWide(request.proposedName).substr(0, MAX_PATH - 1);
    proposed.copy(path, proposed.size());
    std::wstring filter;
    for (const auto& [description, patterns] : request.filters) {
        filter += toWide(description) + L'\0' + toWide(patterns) + L'\0';
    }
    filter += L'\0';
    const std::wstring title = toWide(request.title);
    const std::wstring start = toWide(request.startFolder);
    const std::wstring extension = toWide(request.defaultExtension);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                (request.save ? 0 : OFN_FILEMUSTEXIST);
    const BOOL chosen = request.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!chosen) return {};
    std::wstring result(path);
    return utf16ToAnsi(std::u16string(result.begin(), result.end()));
}

bool systemColourDialog(HWND owner, COLORREF& colour) {
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&cc)) return false;
    colour = cc.rgbResult;
    return true;
}

} // namespace

std::string chooseFile(const FileDialogRequest& request) {
    return gFileDialog ? gFileDialog(request) : systemFileDialog(request);
}

void setFileDialogHandler(FileDialogHandler handler) {
    gFileDialog = std::move(handler);
}

bool chooseColour(HWND owner, COLORREF& colour) {
    return gColourDialog ? gColourDialog(owner, colour) : systemColourDialog(owner, colour);
}

void setColourDialogHandler(ColourDialogHandler handler) {
    gColourDialog = std::move(handler);
}

std::vector<std::pair<std::string, std::string>> imageFileFilters() {
    return {
        {"All Images", "*.BMP;*.ICO;*.PNG;*.JPG;*.JIF;*.GIF;"
                       "*.TIF;*.TIFF;*.PCD;*.PCX;*.CUT;*.IFF;*.PBM;*.PGM;*.PPM;*.RAS;"
                       "*.TGA;*.JNG;*.LBM;*.MNG;*.PSD;*.HDR;*.WBMP;*.XPM"},
        {"Windows Bitmap (*.bmp)", "*.BMP"},
        {"Windows Icon (*.ico)", "*.ICO"},
        {"Portable Network Graphic (*.png)", "*.PNG"},
        {"JPeg (*.jpg)", "*.JPG;*.JIF"},
        {"Graphics Interchange Format (*.gif)", "*.GIF"},
        {"Tagged Image File Format (*.tif)", "*.TIF;*.TIFF"},
        {"Kodak Photo CD (*.pcd)", "*.PCD"},
        {"PC Paintbrush (*.pcx)", "*.PCX"},
        {"Dr. Halo (*.cut)", "*.CUT"},
        {"Interchange File (*.iff)", "*.IFF"},
        {"Portable Bitmap (*.pbm)", "*.PBM"},
        {"Portable Graymap (*.pgm)", "*.PGM"},
        {"Portable Pixelmap (*.ppm)", "*.PPM"},
        {"Sun Raster (*.ras)", "*.RAS"},
        {"Targa (*.tga)", "*.TGA"},
        {"JPEG Network Graphics (*.jng)", "*.JNG"},
        {"IFF Interleaved Bitmap (*.lbm)", "*.LBM"},
        {"Multiple-image Network Graphics (*.mng)", "*.MNG"},
        {"Photoshop Document (*.psd)", "*.PSD"},
        {"High Dynamic Range image (*.hdr)", "*.HDR"},
        {"Wireless Bitmap (*.wbmp)", "*.WBMP"},
        {"X Pixmap (*.xpm)", "*.XPM"},
    };
}

} // namespace tansy
