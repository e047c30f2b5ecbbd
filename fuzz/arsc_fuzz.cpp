// libFuzzer target for apkweld's resources.arsc reader: any bytes are read
// or refused with a message and an offset inside them; a table that is read
// is written again, and what is written reads back and writes the same
// bytes; the folder names of its configurations and an edit of a value
// keep to the same rules.
#include "res/arsc.h"
#include "res/res_paths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    apkweld::ArscTable table;
    const apkweld::ResResult r = apkweld::ArscTable::read(data, size, table);
    if (!r) {
        if (r.message.empty() || r.offset > size) __builtin_trap();
        return 0;
    }
    const apkweld::Bytes once = table.write();
    apkweld::ArscTable again;
    if (!apkweld::ArscTable::read(once, again)) __builtin_trap();
    if (again.write() != once) __builtin_trap();
    if (apkweld::ArscPackage *pkg = again.app()) {
        for (auto &c : pkg->chunks) {
            std::string folder;
            if (c.kind == apkweld::ArscChunk::Kind::Type)
                apkweld::configQualifiers(c.type.config, folder);
        }
        apkweld::ResFile file;
        apkweld::findResourceFile(again, "res/drawable/splash.png", file);
        // Every edit a build makes, on whatever was read: a string, a
        // simple value, an array (new names and a name the table has) and
        // a file path; the table stays readable after each.
        std::string error;
        std::uint32_t id = 0;
        auto readable = [&] {
            apkweld::ArscTable edited;
            if (!apkweld::ArscTable::read(again.write(), edited)) __builtin_trap();
        };
        if (again.ensureEntry("string", "fuzz", id, error) &&
            again.setString("string", id, "x", error))
            readable();
        const apkweld::ResValue yes{8, apkweld::res::kTypeBoolean, 0xffffffffu};
        if (again.ensureEntry("bool", "fuzz", id, error) && again.setValue("bool", id, yes, error))
            readable();
        const std::vector<apkweld::ResValue> items{{8, apkweld::res::kTypeIntDec, 1},
                                                   {8, apkweld::res::kTypeIntDec, 2}};
        if (again.ensureEntry("array", "fuzz", id, error) &&
            again.setArray("array", id, items, error))
            readable();
        if (again.setValue("integer", 0, {8, apkweld::res::kTypeIntDec, 7}, error)) readable();
        for (auto &c : pkg->chunks)
            if (c.kind == apkweld::ArscChunk::Kind::Type && !c.type.slots.empty()) {
                if (again.setFilePath(c.type, 0, "res/raw/fuzz", error)) readable();
                break;
            }
    }
    return 0;
}
