// The script's <modify_xml_values> carried out on resources.arsc: each
// value gets the type and text aapt gives what the apktool route writes
// into res/values/<type>s.xml.
#pragma once

#include "res/arsc.h"
#include "native/edit_result.h"
#include "script/script.h"

#include <map>
#include <string>

namespace apkweld {

// What an array is on the apktool route: the element apktool decoded it
// as (string-array, integer-array, or a plain <array> whose items aapt
// types one by one), or an empty <array>, which takes the kind of the first
// items the script sets.
enum class ArrayKind { Empty, Strings, Integers, Typed };

// What earlier edits of a build decided about an array: the apktool route
// keeps the tag of the decoded file, so a later edit of the same array
// types its items as the first one did, even when that one left it empty.
struct ArrayKinds {
    std::map<std::string, ArrayKind> kinds; // by name
};

EditResult modifyXmlValues(ArscTable &table, const ScriptElement &e, ArrayKinds &kinds);

} // namespace apkweld
