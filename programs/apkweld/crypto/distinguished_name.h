// Distinguished names as people and keytool write them ("CN=Ann Smith,
// OU=Apps, O=Acme\, Inc., L=Zürich, S=ZH, C=CH") and the DER Name of a
// certificate made from one.
#pragma once

#include "crypto/crypto.h"

#include <string>

namespace apkweld {

// Reads a distinguished name in the string form of RFC 4514 (values escaped
// with "\" before a special character or as "\" and two hexadecimal digits
// of a UTF-8 byte; "+" joins the values of one RDN), with the leniencies
// keytool allows: blanks around separators, "S" for ST, values in double
// quotes. Known attributes: CN, OU, O, L, ST (S), C, STREET, DC, UID,
// EMAILADDRESS (EMAIL). Letters beyond ASCII are kept as UTF-8. The DER
// Name lists the RDNs in the reverse order of the text, as RFC 4514 says.
// False with `error` naming what is wrong and where.
bool parseDistinguishedName(const std::string &text, Bytes &name, std::string &error);

} // namespace apkweld
