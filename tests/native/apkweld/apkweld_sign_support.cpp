/*
 * Builds and caches the signing keys the tests use, finds the unsigned base APK in the build tree,
 * reads entries out of APKs and runs apksigner verify. testKey makes each kind of key once with
 * the host's openssl and writes the PEM key, a self-signed certificate and a PKCS#8 DER copy into
 * one scratch folder that lasts for the whole program. It then loads the DER key and the parsed
 * certificate into a SigningIdentity. Failures are recorded with EXPECT, so a test goes on with
 * what it got, such as an empty APK or entry.
 */
#include "apkweld_sign_support.h"

#include "crypto/x509.h"

#include <map>
#include <memory>

namespace apkweld_sign_test {

using namespace apkweld_crypto_test;

path scratchFolder() {
    static TempFolder folder;
    return folder.path;
}

const TestKey &testKey(KeyKind kind) {
    // unique_ptr keeps each TestKey at one address while the map grows, so references handed out
    // stay valid. A filled slot is returned without running openssl again.
    static std::map<KeyKind, std::unique_ptr<TestKey>> made;
    auto &slot = made[kind];
    if (slot) return *slot;
    slot = std::make_unique<TestKey>();
    TestKey &k = *slot;
    const std::string name = kind == KeyKind::Rsa2048   ? "rsa2048"
                             : kind == KeyKind::Rsa4096 ? "rsa4096"
                                                        : "ec256";
    k.subject = kind == KeyKind::Rsa2048   ? "CN=Signer RSA 2048, O=Tansy"
                : kind == KeyKind::Rsa4096 ? "CN=Signer RSA 4096, O=Tansy"
                                           : "CN=Signer EC P-256, O=Tansy";
    const path dir = scratchFolder();
    k.pem = dir / (name + ".pem");
    k.pk8 = dir / (name + ".pk8");
    k.cert = dir / (name + ".cert.pem");
    std::vector<std::string> gen{"genpkey", "-out", k.pem.string()};
    if (kind == KeyKind::Ec256) {
        for (const char *a : {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}) gen.push_back(a);
    } else {
        for (const char *a : {"-algorithm", "RSA", "-pkeyopt"}) gen.push_back(a);
        gen.push_back(kind == KeyKind::Rsa2048 ? "rsa_keygen_bits:2048" : "rsa_keygen_bits:4096");
    }
    runTool("openssl", gen);
    // openssl writes the subject's parts in the order given; apksigner
    // prints them last first.
    const std::string cn = k.subject.substr(3, k.subject.find(',') - 3);
    runTool("openssl", {"req", "-new", "-x509", "-key", k.pem.string(), "-days", "10000", "-subj",
                        "/O=Tansy/CN=" + cn, "-out", k.cert.string()});
    // PrivateKey::fromPkcs8 here, and apksigner's --key in the layout test, both read this
    // unencrypted DER copy.
    runTool("openssl", {"pkcs8", "-topk8", "-nocrypt", "-outform", "DER", "-in", k.pem.string(),
                        "-out", k.pk8.string()});
    std::string error;
    EXPECT_TRUE(apkweld::crypto::PrivateKey::fromPkcs8(readBytes(k.pk8), k.id.key, error)) << error;
    const Bytes pemText = readBytes(k.cert);
    Bytes der;
    apkweld::Certificate cert;
    EXPECT_TRUE(apkweld::pemToDer(textOf(pemText), "CERTIFICATE", der));
    EXPECT_TRUE(apkweld::parseCertificate(der, cert, error)) << error;
    k.id.chain = {cert};
    return k;
}

Bytes unsignedBaseApk() {
    const path p = path(TANSY_BINARY_DIR) / "programs/basicapk/work/unsigned.apk";
    Bytes b = readBytes(p);
    EXPECT_FALSE(b.empty()) << "no unsigned base APK at " << p;
    return b;
}

Bytes entryOf(const Bytes &apk, const std::string &name) {
    apkweld::ZipArchive a;
    apkweld::ZipResult r = apkweld::ZipArchive::open(apk, a);
    EXPECT_TRUE(r) << r.message;
    const apkweld::ZipEntry *e = a.find(name);
    EXPECT_NE(e, nullptr) << name;
    Bytes content;
    std::string error;
    if (e) {
        EXPECT_TRUE(a.read(*e, content, error)) << error;
    }
    return content;
}

std::string textOf(const Bytes &b) { return std::string(b.begin(), b.end()); }

Verdict apksignerVerify(const path &apk, int minSdk) {
    ToolResult r = runTool("apksigner",
                           {"verify", "-v", "--print-certs", "--min-sdk-version",
                            std::to_string(minSdk), apk.string()},
                           false);
    return {r.exitCode, r.output};
}

} // namespace apkweld_sign_test
