// The self-signed certificate of a new keystore's key: X.509 version 3 for
// a whole distinguished name, with a subject key identifier as keytool
// writes one.
#pragma once

#include "crypto/x509.h"

#include <string>

namespace apkweld {

// name: a DER Name (parseDistinguishedName); valid from now for `days` days,
// a random positive serial number, signed with SHA-256 (RSA or ECDSA).
bool makeSelfSignedCertificateForName(const crypto::PrivateKey &key, const Bytes &name, int days,
                                      Certificate &out, std::string &error);

} // namespace apkweld
