// Where the copy-to-storage dialog and the advanced settings screen find the
// resource screen's selection lists.
#pragma once

#include "project/settings_choices.h"

namespace tansy {

SelectionListsView currentSelectionLists();

} // namespace tansy
