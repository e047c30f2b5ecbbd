// What the keystore readers share: their results, the choice of the key and
// the assembly of the signing identity. Only the keystore files include it.
#pragma once

#include "crypto/der.h"
#include "keys/keystore.h"

#include <string>
#include <vector>

namespace apkweld {
namespace keystore_detail {

KeystoreResult failure(KeystoreError error, const std::string &detail, std::size_t offset = 0);

// Chooses the key among the aliases of the keys: the only one when `alias`
// is empty, otherwise the one of that name (ASCII case does not count).
bool chooseKey(const std::vector<std::string> &aliases, const std::string &alias,
               std::size_t &index, KeystoreResult &result);
// The same, knowing the aliases of the certificates without a key too: a
// miss then lists every alias and tells a certificate from an unknown name.
bool chooseKey(const std::vector<std::string> &aliases,
               const std::vector<std::string> &certificateAliases, const std::string &alias,
               std::size_t &index, KeystoreResult &result);

// The identity from a decrypted PKCS#8 key and certificates in any order:
// the signer's certificate is the one holding the key's public key, the
// chain follows the issuers. `keyPasswordChecked`: the key came out of a
// check that proves the password (otherwise a key that does not read means
// a wrong password).
KeystoreResult makeIdentity(const Bytes &pkcs8, const std::vector<Bytes> &certificates,
                            bool keyPasswordChecked, SigningIdentity &out);

KeystoreResult readJks(const Bytes &file, const std::string &password, const std::string &alias,
                       SigningIdentity &out);
KeystoreResult readPkcs12(const Bytes &file, const std::string &password,
                          const std::string &alias, SigningIdentity &out);

// UTF-8 to big-endian UTF-16 without a terminator, the password bytes of JKS.
Bytes utf16Password(const std::string &utf8);

} // namespace keystore_detail
} // namespace apkweld
