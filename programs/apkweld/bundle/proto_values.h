// The values of compiled resources in the form an App Bundle holds them:
// aapt2's `Item` for a typed value (Res_value) and `Configuration` for a
// resource configuration (ResTable_config), written with the wire encoder.
// Every value is carried exactly; what the protobuf form cannot say is
// refused with the reason.
#pragma once

#include "bundle/proto_wire.h"
#include "res/res_chunk.h"

#include <string>

namespace apkweld {
namespace aab {

// Fields of aapt2's Item.
enum ItemField : std::uint32_t {
    kItemRef = 1,
    kItemStr = 2,
    kItemRawStr = 3,
    kItemStyledStr = 4,
    kItemFile = 5,
    kItemId = 6,
    kItemPrim = 7
};

// A typed value that is not a string (a reference, attribute reference,
// number, boolean, colour, dimension, fraction or null) as an Item. False
// for a type that has no Item form (then `error` names it), and for
// strings, which the caller writes with the text of its pool.
bool primitiveItem(const ResValue &v, proto::Writer &item, std::string &error);

// An Item holding a plain string.
proto::Writer stringItem(const std::string &text);

// A ResTable_config (as stored, size first) as a Configuration. False, with
// what it holds that the Configuration cannot say, for an unusual one.
bool configuration(const Bytes &config, proto::Writer &out, std::string &error);

// The BCP-47 tag of a configuration's locale ("", "fr", "pt-BR",
// "sr-Latn"); false when it holds a part this writer does not carry.
bool localeTag(const Bytes &config, std::string &tag);

} // namespace aab
} // namespace apkweld
