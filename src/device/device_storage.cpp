#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/listing.h"
#include "platform/codepage.h"

namespace tansy {
namespace {

// The length of the UTF-8 sequence that starts text at i; 0 when the bytes
// there are not one.
size_t sequenceLength(std::string_view text, size_t i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || text.size() - i < n) return 0;
    return isValidUtf8(text.substr(i, n)) ? n : 0;
}

// The name in program text, letter by letter: a letter the code page does
// not hold exactly (no look-alike) becomes '?', and so does a byte that is
// not UTF-8.
std::string programTextOf(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(utf8);
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = sequenceLength(utf8, i);
        if (n == 1) {
            out += utf8[i++];
            continue;
        }
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        const std::string_view letter = utf8.substr(i, n);
        const std::string ansi = utf8ToAnsi(letter);
        const bool exact = !ansi.empty() && ansi.find('?') == std::string::npos &&
                           ansiToUtf8(ansi) == letter;
        out += exact ? ansi : "?";
        i += n;
    }
    return out;
}

const char kInterpreterFolder[] = "nuv-basic";

bool holdsInterpreter(const DeviceContext& context, const std::string& folder) {
    std::string output =
        runCaptured(CommandLine("adb shell ls ").bare(folder), context.toolsFolder);
    return output.find(kInterpreterFolder) != std::string::npos;
}

void findRootOverUsb(const DeviceContext& context, DeviceState& state) {
    if (holdsInterpreter(context, "/mnt/sdcard/")) state.deviceStorageRoot = "/mnt/sdcard/";
    if (holdsInterpreter(context, "/sdcard/")) state.deviceStorageRoot = "/sdcard/";
    if (!state.deviceStorageRoot.empty()) return;
    std::string external = runCaptured("adb shell echo $EXTERNAL_STORAGE", context.toolsFolder);
    while (!external.empty() && external.back() == '/')
        external.pop_back();
    external += '/';
    if (holdsInterpreter(context, external)) state.deviceStorageRoot = external;
}

void findRootOverWifi(DeviceState& state) {
    size_t lf = state.wifiReply.find('\n');
    if (lf == std::string::npos) return;
    state.deviceStorageRoot = state.wifiReply.substr(0, lf);
    state.wifiReply.erase(0, lf + 1);
}

} // namespace

void findStorageRoot(const DeviceContext& context, DeviceState& state) {
    state.deviceStorageRoot.clear();
    if (context.connectionKind == kConnectionUsb)
        findRootOverUsb(context, state);
    else if (context.connectionKind == kConnectionWifi)
        findRootOverWifi(state);
}

void listDevice(const DeviceContext& context, DeviceState& state) {
    findStorageRoot(context, state);
    if (state.deviceStorageRoot.empty()) return;
    state.deviceFiles.clear();
    if (context.connectionKind == kConnectionUsb) {
        std::string listing =
            runCaptured(CommandLine("adb shell ls -l -R ").quoted(state.deviceStorageRoot),
                        context.toolsFolder);
        parseRecursiveListing(listing, state.deviceStorageRoot, state.deviceFiles);
        for (std::string& entry : state.deviceFiles)
            entry = programTextOf(entry);
    } else if (context.connectionKind == kConnectionWifi) {
        const std::string marker = "**full listing**";
        if (state.wifiReply.find(marker) != std::string::npos)
            parseRecursiveListing(std::string_view(state.wifiReply).substr(marker.size()),
                                  state.deviceStorageRoot, state.deviceFiles);
        else
            parsePlainList(state.wifiReply, state.deviceFiles);
    }
}

std::string deviceBytesOf(std::string_view programText) {
    return ansiToUtf8(programText);
}

bool deviceHoldsStorageRoot(const DeviceContext& context, const DeviceState& state) {
    return context.connectionKind == kConnectionUsb && !state.deviceStorageRoot.empty() &&
           holdsInterpreter(context, state.deviceStorageRoot);
}

} // namespace tansy
