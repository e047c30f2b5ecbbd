// The project's fields as tansyapk show prints them: lines of text, or JSON.
// The keystore password is never part of either.
#pragma once

#include "project/project.h"

#include <string>
#include <vector>

namespace tansyapk {

// The permission names the project declares (rows set to 1), as the
// manifest gets them.
std::vector<std::string> declaredPermissions(const tansy::Project& project);

// Lines "Label: value", in the project's ANSI text.
std::string projectText(const tansy::Project& project);
// One JSON object, UTF-8.
std::string projectJson(const tansy::Project& project);

} // namespace tansyapk
