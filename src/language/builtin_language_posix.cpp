/*
 * Looks up a built-in language file as a lowercased xx.xml in the folder last set; without a
 * folder, or with a code that is not two characters, the result is empty.
 */
#include "language/builtin_language.h"

#include "platform/files.h"
#include "common/text.h"

namespace tansy {
namespace {
std::string gFolder;
}

void setBuiltInLanguageFolder(std::string folder) {
    gFolder = std::move(folder);
}

std::string builtInLanguageFile(std::string_view code) {
    std::string bytes;
    if (gFolder.empty() || code.size() != 2) return bytes;
    files::readWholeFile(gFolder + "/" + ansiLower(code) + ".xml", bytes);
    return bytes;
}

} // namespace tansy
