// The project: everything the wizard collects about one APK conversion.
//
// ProjectApp and ProjectConsole are byte images of their file form (the
// project file stores and loads them as raw bytes), so their layout is fixed:
// each field is named here by its offset and width. Text fields hold ANSI
// text terminated by a NUL; storing a value leaves the bytes after its
// terminator as they were, which the file keeps too.
#pragma once

#include "device/connection_kind.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tansy {

struct TextField {
    size_t offset;
    size_t width; // terminator included
};

struct LongField {
    size_t offset;
};

// A fixed-size byte image with typed access to its fields.
template <size_t Size> class FieldBlock {
  public:
    static constexpr size_t kSize = Size;

    // The characters up to the first NUL.
    std::string text(TextField f) const {
        const char* start = reinterpret_cast<const char*>(bytes.data() + f.offset);
        size_t n = 0;
        while (n < f.width && start[n] != '\0')
            ++n;
        return std::string(start, n);
    }

    // Copies at most width - 1 characters, stopping at an embedded NUL, and
    // writes the terminator; the bytes after it keep their value.
    void setText(TextField f, std::string_view value) {
        size_t n = 0;
        while (n < value.size() && n + 1 < f.width && value[n] != '\0') {
            bytes[f.offset + n] = static_cast<uint8_t>(value[n]);
            ++n;
        }
        bytes[f.offset + n] = 0;
    }

    // Little-endian, whatever the machine.
    int32_t value(LongField f) const {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes[f.offset + i]) << (8 * i);
        return static_cast<int32_t>(v);
    }

    void setValue(LongField f, int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (size_t i = 0; i < 4; ++i)
            bytes[f.offset + i] = static_cast<uint8_t>(u >> (8 * i));
    }

    void clear() { bytes.fill(0); }

    std::array<uint8_t, Size> bytes{};
};

inline constexpr int kPermissionCount = 21;

class ProjectApp : public FieldBlock<2760> {
  public:
    static constexpr TextField appName{0, 260};
    static constexpr TextField appFolder{260, 260};
    static constexpr TextField packageName{520, 260};
    static constexpr TextField mainProgram{780, 260};
    static constexpr TextField iconPath{1040, 260};
    static constexpr TextField keystorePath{1300, 260};
    static constexpr TextField keyAlias{1560, 260};
    // Held in the clear in memory; the project file holds it protected.
    static constexpr TextField keystorePassword{1820, 260};
    static constexpr TextField loadingMessage{2080, 260};
    static constexpr TextField splashImage{2340, 260};
    static constexpr TextField versionName{2600, 11};
    static constexpr TextField versionCode{2611, 11};
    static constexpr TextField progressMarker{2622, 11};
    static constexpr TextField splashColor{2633, 7};
    static constexpr LongField advancedSettings{2640};
    static constexpr LongField createDataDir{2644};
    static constexpr LongField createDatabaseDir{2648};
    static constexpr LongField autoStart{2652};
    static constexpr LongField hardwareAcceleration{2656};
    static constexpr LongField splashDisplay{2660};
    static constexpr LongField showLoadingMessage{2664};
    static constexpr size_t permissionsOffset = 2668; // kPermissionCount LONGs
    static constexpr LongField encryptSources{2752};
    static constexpr LongField splashTime{2756};

    // Row 0 to 20 of the permission table.
    static constexpr LongField permission(int row) {
        return LongField{permissionsOffset + 4 * static_cast<size_t>(row)};
    }
};

class ProjectConsole : public FieldBlock<569> {
  public:
    static constexpr TextField consoleTitle{0, 260};
    static constexpr TextField inputPrompt{260, 260};
    static constexpr TextField fontColor{520, 11};
    static constexpr TextField backgroundColor{531, 11};
    static constexpr TextField emptyColor{542, 11};
    static constexpr LongField fontSize{553};
    static constexpr LongField fontTypeface{557};
    static constexpr LongField screenOrientation{561};
    static constexpr LongField linedConsole{565};
};

struct Project {
    ProjectApp app;
    ProjectConsole console;
    // Where the program's files come from or go to. The project is the one
    // owner of this value; device access is handed a copy (deviceContextFor).
    ConnectionKind connectionKind = kConnectionComputerFolder;
    // Each element: the flag "1" (copy to the device storage at first start)
    // or "0" (packaged only), then a home-relative path with "/" separators;
    // folders end with "/". No list at all differs from an empty list.
    std::optional<std::vector<std::string>> projectFiles;
    // Not part of the file. Set once the main program has been analysed (or
    // the project loaded), so that the analysis does not overwrite what the
    // user or a saved project decided.
    bool sourceAnalysed = false;
};

// The one current project of the program, edited in place by every screen.
extern Project gProject;

// Makes the project a new one; connectionKind is left as it is.
void resetProject(Project& project);

} // namespace tansy
