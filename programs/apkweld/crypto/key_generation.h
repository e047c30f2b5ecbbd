// New key pairs for the keystores apkweld makes: RSA of 2048 or 3072 bits
// and EC on the curve P-256, the kinds keytool offers and Android accepts.
#pragma once

#include "crypto/crypto.h"

#include <string>

namespace apkweld {
namespace crypto {

enum class KeyKind { Rsa2048, Rsa3072, EcP256 };

// The kind named on the command line: "rsa2048", "rsa3072", "ec-p256".
bool keyKindFromName(const std::string &name, KeyKind &out);

// A fresh key of that kind, its PKCS#8 form included.
bool generateKey(KeyKind kind, PrivateKey &out, std::string &error);

} // namespace crypto
} // namespace apkweld
