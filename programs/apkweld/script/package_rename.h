// What change_package does to one attribute value of the manifest, the same
// on both engines: the values that name the app's package follow the new
// name, as the code's strings do. A value the package only starts with as
// part of a longer word (com.nuv.basicx) stays.
#pragma once

#include <string>

namespace apkweld {

// The value after the rename, or the value itself when it names no package
// of the app. `element` is the element's name (`provider`), `attribute` the
// attribute's name as apktool writes it (`android:authorities`).
//  - Any value that starts with the old package and a dot (class names,
//    actions, permissions below the package).
//  - android:authorities: each item of the ';'-separated list that is the
//    old package or lies below it.
//  - android:taskAffinity and android:process: the old package itself, and
//    for a process also "old.package:name".
//  - Permission names (the name of <permission>, <permission-tree>,
//    <permission-group>, <uses-permission>, <uses-permission-sdk-23>, and
//    the permission, readPermission, writePermission and permissionGroup
//    attributes) that are the old package itself.
std::string renamedPackageValue(const std::string &element, const std::string &attribute,
                                const std::string &value, const std::string &from,
                                const std::string &to);

} // namespace apkweld
