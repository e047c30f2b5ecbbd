// libFuzzer target for the project file reader: any bytes must load or be
// refused without a crash and without a read outside a buffer. How to build
// and run it: fuzz/README.md.
#include "project/project_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tansy::Project project;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (tansy::readProjectFileBytes(bytes, project)) {
        // A loaded project must save again: the blocks and list are whole.
        const std::string again = tansy::projectFileBytes(project);
        if (again.size() < 8 + 1 + 2760 + 569) __builtin_trap();
    }
    return 0;
}
