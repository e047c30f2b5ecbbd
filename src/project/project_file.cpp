/*
 * Turns a project into the .nuv byte layout and parses it back. The layout is a connection kind, a
 * counted file list (16-bit lengths, or 0xFFFF followed by a 32-bit length), a version byte, then
 * the app and console blocks as raw bytes. projectFileBytes swaps the clear keystore password for
 * its protected field in a copy of the app block. readProjectFileBytes resets the project and
 * reads through ByteReader, then restores the password to clear text. projectFileLayout and
 * projectAppBlockSize report where the blocks lie without loading them.
 */
#include "project/project_file.h"

#include "project/password_field.h"
#include "common/text.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>

namespace tansy {
namespace {

// Version 2 lacks the last LONG and version 1 the last two: 2756 and 2752 bytes against 2760.
constexpr size_t kVersion2AppSize = ProjectApp::kSize - 4; // before splashTime
constexpr size_t kVersion1AppSize = ProjectApp::kSize - 8; // before encryptSources
constexpr uint16_t kLongStringMark = 0xFFFF;

void appendLong(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads the bytes of a file in order; what lies past its end reads as zeros,
// so a truncated file that passed the size checks loads with a zero tail.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    void read(uint8_t* destination, size_t n) {
        // Clamped to what is left; pos_ may already be past the end, since reads beyond it still
        // advance.
        const size_t available = pos_ < bytes_.size() ? std::min(n, bytes_.size() - pos_) : 0;
        if (available) std::memcpy(destination, bytes_.data() + pos_, available);
        std::memset(destination + available, 0, n - available);
        // Advancing by the full n keeps later reads at zeros and remaining() at 0 once the end is
        // passed.
        pos_ += n;
    }

    uint32_t readLong() {
        uint8_t b[4];
        read(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }

    uint16_t readShort() {
        uint8_t b[2];
        read(b, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }

    uint8_t readByte() {
        uint8_t b;
        read(&b, 1);
        return b;
    }

    size_t remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
    std::string_view take(size_t n) {
        // Callers check remaining() first, so the view holds all n bytes.
        std::string_view s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }

  private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// A list that runs past the end of the file is refused as corrupt rather
// than filled with zeros: a damaged length could otherwise ask for gigabytes.
bool readFileList(ByteReader& in, size_t count, std::vector<std::string>& list) {
    list.clear();
    // Each element needs at least a 2-byte length, so the reservation never exceeds what the file
    // could hold, whatever count claims.
    list.reserve(std::min<size_t>(count, in.remaining() / 2));
    for (size_t i = 0; i < count; ++i) {
        if (in.remaining() < 2) return false;
        size_t length = in.readShort();
        // The mark switches to a 32-bit length read next.
        if (length == kLongStringMark) {
            if (in.remaining() < 4) return false;
            length = in.readLong();
        }
        if (in.remaining() < length) return false;
        list.emplace_back(in.take(length));
    }
    return true;
}

void restorePassword(ProjectApp& app) {
    PasswordField field;
    // The whole 260 bytes: keystorePassword's width equals kPasswordFieldSize.
    std::copy_n(app.bytes.begin() + ProjectApp::keystorePassword.offset, field.size(),
                field.begin());
    const std::string password = passwordFromField(field);
    // The field is zeroed before the clear password is stored, since setText keeps the bytes after
    // its terminator and the protected bytes would stay in memory.
    std::fill_n(app.bytes.begin() + ProjectApp::keystorePassword.offset, field.size(), 0);
    app.setText(ProjectApp::keystorePassword, password);
}

} // namespace

std::string completeProjectPath(std::string_view path) {
    std::string out(path);
    // Compared in lower case: "a.NUV" stays as it is; "a.nu" becomes "a.nu.nuv".
    if (out.size() < 4 || ansiLower(out.substr(out.size() - 4)) != ".nuv") out += ".nuv";
    return out;
}

std::string projectFileBytes(const Project& project) {
    std::string out;
    appendLong(out, static_cast<uint32_t>(project.connectionKind));
    // -1 as the count marks no list, so loading tells it apart from an empty list (count 0).
    if (!project.projectFiles) {
        appendLong(out, static_cast<uint32_t>(-1));
    } else {
        appendLong(out, static_cast<uint32_t>(project.projectFiles->size()));
        for (const std::string& element : *project.projectFiles) {
            // A length of exactly 0xFFFF also takes the long form, so it is never read as the
            // mark.
            if (element.size() < kLongStringMark) {
                out += static_cast<char>(element.size() & 0xFF);
                out += static_cast<char>(element.size() >> 8);
            } else {
                out += "\xFF\xFF";
                appendLong(out, static_cast<uint32_t>(element.size()));
            }
            out += element;
        }
    }
    out += static_cast<char>(kProjectFileVersion);

    // A copy, so the project in memory keeps the clear password.
    ProjectApp app = project.app;
    const PasswordField field = protectedPasswordField(app.text(ProjectApp::keystorePassword));
    std::copy(field.begin(), field.end(), app.bytes.begin() + ProjectApp::keystorePassword.offset);
    out.append(reinterpret_cast<const char*>(app.bytes.data()), app.bytes.size());
    out.append(reinterpret_cast<const char*>(project.console.bytes.data()),
               project.console.bytes.size());
    return out;
}

bool readProjectFileBytes(std::string_view bytes, Project& project) {
    resetProject(project);
    // Set before any check, so even a refused file leaves the analysis from replacing these
    // permissions.
    project.sourceAnalysed = true;

    // The size checks are lower bounds: d counts one byte per list element.
    const uint64_t size = bytes.size();
    // 8 bytes hold the connection kind and the count.
    if (size < 8) return false;
    ByteReader in(bytes);
    project.connectionKind = static_cast<ConnectionKind>(static_cast<int32_t>(in.readLong()));
    // A negative count, such as the -1 written for no list, leaves projectFiles without a list, as
    // the reset left it.
    const int32_t count = static_cast<int32_t>(in.readLong());
    uint64_t d = 8;
    if (count > 0) {
        // For example, a count of 3 needs at least 8 + 3 bytes; readFileList then checks each real
        // length against what remains.
        d += static_cast<uint64_t>(count);
        if (size < d) return false;
        project.projectFiles.emplace();
        if (!readFileList(in, static_cast<size_t>(count), *project.projectFiles)) return false;
    } else if (count == 0) {
        project.projectFiles.emplace();
    }

    if (size < d + 1) return false;
    const uint8_t version = in.readByte();
    size_t appSize;
    switch (version) {
    case 3:
        appSize = ProjectApp::kSize;
        break;
    case 2:
        appSize = kVersion2AppSize;
        break;
    case 1:
        appSize = kVersion1AppSize;
        break;
    default:
        // An unknown version, 0 included, returns with only the connection kind and file list
        // read; both blocks keep their new-project values.
        return true; // a later version: its blocks are not understood
    }
    if (size < d + 1 + appSize + ProjectConsole::kSize) return false;
    // A shorter block fills only the front of app.bytes; the tail keeps what the reset wrote.
    in.read(project.app.bytes.data(), appSize);
    in.read(project.console.bytes.data(), ProjectConsole::kSize);
    // Fields a version lacks get their new-project values: version 2 files end before splashTime,
    // and version 1 files also before encryptSources.
    if (version < 3) project.app.setValue(ProjectApp::splashTime, 1500);
    if (version < 2) project.app.setValue(ProjectApp::encryptSources, 0);
    // The field holds a protected form or an old clear password; in memory it becomes clear text.
    restorePassword(project.app);
    return true;
}

std::optional<ProjectFileLayout> projectFileLayout(std::string_view bytes) {
    if (bytes.size() < 8) return std::nullopt;
    ByteReader in(bytes);
    in.readLong(); // connectionKind
    const int32_t count = static_cast<int32_t>(in.readLong());
    if (count > 0) {
        std::vector<std::string> list;
        if (!readFileList(in, static_cast<size_t>(count), list)) return std::nullopt;
    }
    if (in.remaining() < 1) return std::nullopt;
    ProjectFileLayout layout;
    layout.version = in.readByte();
    // Bytes used so far: 8 + the list bytes + the version byte.
    layout.appOffset = bytes.size() - in.remaining();
    return layout;
}

size_t projectAppBlockSize(uint8_t version) {
    switch (version) {
    case 3:
        return ProjectApp::kSize;
    case 2:
        return kVersion2AppSize;
    case 1:
        return kVersion1AppSize;
    default:
        return 0;
    }
}

bool saveProject(const Project& project, std::string_view path) {
    return files::replaceFileContent(completeProjectPath(path), projectFileBytes(project));
}

bool loadProject(Project& project, std::string_view path) {
    std::string bytes;
    const bool opened = files::readWholeFile(completeProjectPath(path), bytes);
    // An unreadable file leaves a new project with sourceAnalysed set, the same state a refused
    // file gives.
    if (!opened) {
        resetProject(project);
        project.sourceAnalysed = true;
        return false;
    }
    return readProjectFileBytes(bytes, project);
}

} // namespace tansy
