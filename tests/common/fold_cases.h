// The expected results of foldAccents, shared by the native tests (against
// the code page 1252 table) and the Windows-side tests (against FoldStringA):
// the same table must hold on both sides.
//
// Taken from FoldStringA (MAP_COMPOSITE, then MAP_EXPAND_LIGATURES) on code
// page 1252. Entries written as "\xNN" fold to themselves.
#pragma once

#include <string_view>

namespace tansy::foldcases {

using namespace std::string_view_literals;

// kFoldedByte[b] is foldAccents of the one-byte text b.
inline constexpr std::string_view kFoldedByte[256] = {
    "\x00"sv, "\x01"sv, "\x02"sv, "\x03"sv, "\x04"sv, "\x05"sv, "\x06"sv, "\x07"sv, // 00
    "\x08"sv, "\x09"sv, "\x0A"sv, "\x0B"sv, "\x0C"sv, "\x0D"sv, "\x0E"sv, "\x0F"sv, // 08
    "\x10"sv, "\x11"sv, "\x12"sv, "\x13"sv, "\x14"sv, "\x15"sv, "\x16"sv, "\x17"sv, // 10
    "\x18"sv, "\x19"sv, "\x1A"sv, "\x1B"sv, "\x1C"sv, "\x1D"sv, "\x1E"sv, "\x1F"sv, // 18
    "\x20"sv, "\x21"sv, "\x22"sv, "\x23"sv, "\x24"sv, "\x25"sv, "\x26"sv, "\x27"sv, // 20
    "\x28"sv, "\x29"sv, "\x2A"sv, "\x2B"sv, "\x2C"sv, "\x2D"sv, "\x2E"sv, "\x2F"sv, // 28
    "\x30"sv, "\x31"sv, "\x32"sv, "\x33"sv, "\x34"sv, "\x35"sv, "\x36"sv, "\x37"sv, // 30
    "\x38"sv, "\x39"sv, "\x3A"sv, "\x3B"sv, "\x3C"sv, "\x3D"sv, "\x3E"sv, "\x3F"sv, // 38
    "\x40"sv, "\x41"sv, "\x42"sv, "\x43"sv, "\x44"sv, "\x45"sv, "\x46"sv, "\x47"sv, // 40
    "\x48"sv, "\x49"sv, "\x4A"sv, "\x4B"sv, "\x4C"sv, "\x4D"sv, "\x4E"sv, "\x4F"sv, // 48
    "\x50"sv, "\x51"sv, "\x52"sv, "\x53"sv, "\x54"sv, "\x55"sv, "\x56"sv, "\x57"sv, // 50
    "\x58"sv, "\x59"sv, "\x5A"sv, "\x5B"sv, "\x5C"sv, "\x5D"sv, "\x5E"sv, "\x5F"sv, // 58
    "\x60"sv, "\x61"sv, "\x62"sv, "\x63"sv, "\x64"sv, "\x65"sv, "\x66"sv, "\x67"sv, // 60
    "\x68"sv, "\x69"sv, "\x6A"sv, "\x6B"sv, "\x6C"sv, "\x6D"sv, "\x6E"sv, "\x6F"sv, // 68
    "\x70"sv, "\x71"sv, "\x72"sv, "\x73"sv, "\x74"sv, "\x75"sv, "\x76"sv, "\x77"sv, // 70
    "\x78"sv, "\x79"sv, "\x7A"sv, "\x7B"sv, "\x7C"sv, "\x7D"sv, "\x7E"sv, "\x7F"sv, // 78
    "\x80"sv, "\x81"sv, "\x82"sv, "\x83"sv, "\x84"sv, "\x85"sv, "\x86"sv, "\x87"sv, // 80
    "\x88"sv, "\x89"sv, "S"sv,    "\x8B"sv, "OE"sv,   "\x8D"sv, "Z"sv,    "\x8F"sv, // 88
    "\x90"sv, "\x91"sv, "\x92"sv, "\x93"sv, "\x94"sv, "\x95"sv, "\x96"sv, "\x97"sv, // 90
    "\x98"sv, "\x99"sv, "s"sv,    "\x9B"sv, "oe"sv,   "\x9D"sv, "z"sv,    "Y"sv,    // 98
    "\xA0"sv, "\xA1"sv, "\xA2"sv, "\xA3"sv, "\xA4"sv, "\xA5"sv, "\xA6"sv, "\xA7"sv, // A0
    "\xA8"sv, "\xA9"sv, "\xAA"sv, "\xAB"sv, "\xAC"sv, "\xAD"sv, "\xAE"sv, "\xAF"sv, // A8
    "\xB0"sv, "\xB1"sv, "\xB2"sv, "\xB3"sv, "\xB4"sv, "\xB5"sv, "\xB6"sv, "\xB7"sv, // B0
    "\xB8"sv, "\xB9"sv, "\xBA"sv, "\xBB"sv, "\xBC"sv, "\xBD"sv, "\xBE"sv, "\xBF"sv, // B8
    "A"sv,    "A"sv,    "A"sv,    "A"sv,    "A"sv,    "A"sv,    "AE"sv,   "C"sv,    // C0
    "E"sv,    "E"sv,    "E"sv,    "E"sv,    "I"sv,    "I"sv,    "I"sv,    "I"sv,    // C8
    "\xD0"sv, "N"sv,    "O"sv,    "O"sv,    "O"sv,    "O"sv,    "O"sv,    "\xD7"sv, // D0
    "\xD8"sv, "U"sv,    "U"sv,    "U"sv,    "U"sv,    "Y"sv,    "TH"sv,   "ss"sv,   // D8
    "a"sv,    "a"sv,    "a"sv,    "a"sv,    "a"sv,    "a"sv,    "ae"sv,   "c"sv,    // E0
    "e"sv,    "e"sv,    "e"sv,    "e"sv,    "i"sv,    "i"sv,    "i"sv,    "i"sv,    // E8
    "\xF0"sv, "n"sv,    "o"sv,    "o"sv,    "o"sv,    "o"sv,    "o"sv,    "\xF7"sv, // F0
    "\xF8"sv, "u"sv,    "u"sv,    "u"sv,    "u"sv,    "y"sv,    "th"sv,   "y"sv,    // F8
};

struct FoldCase {
    std::string_view text;
    std::string_view folded;
    std::string_view baseName; // keepAlphanumerics of folded
};

inline constexpr FoldCase kFoldNames[] = {
    {"Caf\xE9 \xDCn\xEF"
     "code_2"sv,
     "Cafe Unicode_2"sv, "CafeUnicode2"sv},
    {"\xC6sop"sv, "AEsop"sv, "AEsop"sv},
    {"3D Maze"sv, "3D Maze"sv, "3DMaze"sv},
    {"\xF8"sv, "\xF8"sv, ""sv},
    {"!?-.,;' ()"sv, "!?-.,;' ()"sv, ""sv},
    {"\x8Cuvre \xDEor \xDFtra\xDF"
     "e"sv,
     "OEuvre THor sstrasse"sv, "OEuvreTHorsstrasse"sv},
    {"na\xEFve \xB2\xAA"sv, "naive \xB2\xAA"sv, "naive"sv},
};

} // namespace tansy::foldcases
