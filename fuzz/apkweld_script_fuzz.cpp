// libFuzzer target for apkweld's build script reader: any bytes are read or
// refused with an error that names what is wrong; a script that is read has
// its base APK and the lines of its elements.
#include "script/script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const apkweld::ScriptResult result = apkweld::parseScript(text);
    if (!result.ok) {
        if (result.error.empty()) __builtin_trap();
        return 0;
    }
    if (result.script.baseLine <= 0) __builtin_trap();
    for (const apkweld::ScriptElement& e : result.script.edits)
        if (e.line < result.script.baseLine) __builtin_trap();
    return 0;
}
