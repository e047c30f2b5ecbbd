// Encryption of program files inside the package.
//
// Scheme (the interpreter decrypts it):
//   key        = MD5 of the password's UTF-8 bytes (16 bytes)
//   iv         = the first 16 bytes of HMAC-SHA-256(key, file): the same
//                file encrypts the same way on every build
//   ciphertext = AES-128-CBC of the file with PKCS#7 padding
//   file       = iv followed by ciphertext
// In Java: Cipher.getInstance("AES/CBC/PKCS5Padding") with
// SecretKeySpec(md5(password), "AES") and IvParameterSpec(first 16 bytes).
// The password the wizard uses is the package name, so this keeps sources
// from casual reading; it is not meant as protection against the app's
// own users.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace apkweld {

using AesKey = std::array<uint8_t, 16>;
using AesBlock = std::array<uint8_t, 16>;

// One block of AES-128 (FIPS-197).
AesBlock aes128EncryptBlock(const AesKey &key, const AesBlock &block);
std::string aes128CbcEncrypt(const AesKey &key, const AesBlock &iv, const std::string &plain);
AesKey passwordKey(const std::string &password);
// The whole scheme, its IV made from the key and the content.
std::string encryptContent(const std::string &plain, const std::string &password);

} // namespace apkweld
