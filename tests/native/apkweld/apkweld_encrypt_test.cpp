// The encryption scheme of program files: AES-128-CBC keyed by MD5 of the
// password, checked against published vectors and against openssl; AES and MD5
// are libgcrypt's, under the wrapper these tests hold to the vectors.
#include "crypto/encrypt.h"
#include "base/paths.h"
#include "base/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace apkweld;

namespace {

std::string hex(const std::string &bytes) {
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

std::string unhex(const std::string &h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

template <class A> A array(const std::string &h) {
    A a{};
    std::string b = unhex(h);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(b[i]);
    return a;
}

TEST(ApkweldEncrypt, AesBlockMatchesFips197) {
    AesBlock out = aes128EncryptBlock(array<AesKey>("000102030405060708090a0b0c0d0e0f"),
                                      array<AesBlock>("00112233445566778899aabbccddeeff"));
    EXPECT_EQ(hex(std::string(out.begin(), out.end())), "69c4e0d86a7b0430d8cdb78070b4c55a");
}

TEST(ApkweldEncrypt, CbcMatchesSp800_38a) {
    std::string plain = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    std::string out = aes128CbcEncrypt(array<AesKey>("2b7e151628aed2a6abf7158809cf4f3c"),
                                       array<AesBlock>("000102030405060708090a0b0c0d0e0f"), plain);
    ASSERT_EQ(out.size(), 48u); // two blocks and a full block of padding
    EXPECT_EQ(hex(out.substr(0, 32)),
              "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
}

TEST(ApkweldEncrypt, KeyIsTheMd5OfThePassword) {
    AesKey k = passwordKey("com.example.game");
    EXPECT_EQ(hex(std::string(k.begin(), k.end())), "909b4a778ec65d09891e812195b23071");
}

TEST(ApkweldEncrypt, OpensslDecryptsWhatWeWrite) {
    const std::string password = "com.example.game";
    const AesKey key = passwordKey(password);
    const fs::path dir = fs::temp_directory_path() / ("apkweld_enc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (size_t size : {0u, 15u, 16u, 1000u}) {
        std::string plain;
        for (size_t i = 0; i < size; ++i) plain += static_cast<char>('A' + i % 26);
        std::string sealed = encryptContent(plain, password);
        ASSERT_EQ(sealed.size(), 16 + (size / 16 + 1) * 16);
        ASSERT_TRUE(writeFile(dir / "sealed.bin", sealed.substr(16)));
        ProcessResult r = runProcess(
            {"openssl",
             {"enc", "-d", "-aes-128-cbc", "-K", hex(std::string(key.begin(), key.end())), "-iv",
              hex(sealed.substr(0, 16)), "-in", (dir / "sealed.bin").string()}},
            {}, {});
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, plain) << size;
    }
    // The same file encrypts the same way on every build (a build is
    // reproducible); two different files never share an IV.
    EXPECT_EQ(encryptContent("same", password), encryptContent("same", password));
    EXPECT_NE(encryptContent("same", password).substr(0, 16),
              encryptContent("Same", password).substr(0, 16));
    EXPECT_NE(encryptContent("same", password).substr(0, 16),
              encryptContent("same", password + "x").substr(0, 16));
    fs::remove_all(dir);
}

} // namespace
