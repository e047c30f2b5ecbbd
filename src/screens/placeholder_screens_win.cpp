// The file lists of the connection kinds, as the projects screen asks for them.
#include "app/main_window_win.h"
#include "screens/screens_win.h"
#include "screens/wizard_state.h"

namespace tansy {

std::vector<std::string>& localFiles() {
    return wizardFiles().localFiles;
}

bool sourcesListed(int connectionKind) {
    return fileListFilled(connectionKind);
}

} // namespace tansy
