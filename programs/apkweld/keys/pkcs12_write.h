// PKCS#12 as today's keytool writes a key entry: the certificate chain in a
// password-encrypted ContentInfo, the key shrouded in a plain one, both
// protected by PBES2 (PBKDF2 with HMAC-SHA-256, AES-256-CBC), the whole
// under an HMAC-SHA-256 MAC keyed by the PKCS#12 KDF; the alias as the
// friendly name of the key and of its certificate. keytool, openssl,
// apksigner and our reader open it with the one password.
#pragma once

#include "crypto/x509.h"

#include <string>
#include <vector>

namespace apkweld {

// chain: the key's certificate first. `password` opens the store and the key.
bool writePkcs12(const crypto::PrivateKey &key, const std::vector<Certificate> &chain,
                 const std::string &alias, const std::string &password, Bytes &out,
                 std::string &error);

// The rounds of PBKDF2 and of the MAC's key derivation, keytool's own.
constexpr unsigned long kPkcs12Iterations = 10000;

} // namespace apkweld
