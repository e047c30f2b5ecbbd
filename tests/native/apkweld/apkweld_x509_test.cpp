// Certificates: the parts a signature block names, read from openssl's
// certificates; PEM; the self-signed certificate of the default key, which
// openssl and keytool must accept.
#include "apkweld_crypto_support.h"

#include "crypto/der.h"
#include "crypto/x509.h"

using namespace apkweld;
using namespace apkweld_crypto_test;

namespace {

// Tests the certificate layer against openssl and keytool: parseCertificate on openssl-made RSA
// and EC certificates, its error text for damaged DER, PEM encoding and decoding, and
// makeSelfSignedCertificate. OpensslCertificate holds one openssl certificate three ways: as DER,
// as the exact PEM file text, and as the PEM file's path. makeCertificate fills it from files it
// writes into the folder it is given. It also leaves the public key there as spki.der, which the
// field test compares with the parsed SubjectPublicKeyInfo.
struct OpensslCertificate {
    Bytes der;
    std::string pem;
    fs::path pemPath;
};

// keyArgs follow the fixed req arguments and pick the key type. -nodes leaves the key file
// unencrypted, so the later pkey call needs no passphrase. The file names are fixed, so two calls
// on one folder overwrite each other.
OpensslCertificate makeCertificate(const TempFolder &dir, const std::string &subject,
                                   const std::vector<std::string> &keyArgs) {
    const fs::path key = dir / "key.pem", pem = dir / "cert.pem", derPath = dir / "cert.der";
    std::vector<std::string> args = {"req", "-x509", "-nodes", "-days", "30", "-subj", subject,
                                     "-keyout", key.string(), "-out", pem.string()};
    args.insert(args.end(), keyArgs.begin(), keyArgs.end());
    runTool("openssl", args);
    runTool("openssl", {"x509", "-in", pem.string(), "-outform", "DER", "-out", derPath.string()});
    runTool("openssl", {"pkey", "-in", key.string(), "-pubout", "-outform", "DER", "-out",
                        (dir / "spki.der").string()});
    const Bytes pemBytes = readBytes(pem);
    // pem keeps the file's bytes exactly, line breaks included, so derToPem must reproduce
    // openssl's text byte for byte.
    return {readBytes(derPath), std::string(pemBytes.begin(), pemBytes.end()), pem};
}

TEST(ApkweldX509, ReadsTheFieldsOfOpensslCertificates) {
    const struct {
        const char *what;
        std::vector<std::string> keyArgs;
    } cases[] = {
        {"RSA", {"-newkey", "rsa:2048"}},
        {"EC", {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"}},
    };
    for (const auto &c : cases) {
        TempFolder dir;
        // The O value holds a comma, so nameText must escape it as a backslash and comma. The
        // expected text lists the parts in reverse of their -subj order, CN first and C last.
        const OpensslCertificate made = makeCertificate(
            dir, "/C=CH/ST=California/L=Palo Alto/O=Org, Inc./OU=Unit/CN=Ann Example", c.keyArgs);
        Certificate cert;
        std::string error;
        ASSERT_TRUE(parseCertificate(made.der, cert, error)) << c.what << ": " << error;
        EXPECT_EQ(cert.der, made.der);
        EXPECT_EQ(cert.subjectPublicKeyInfo, readBytes(dir / "spki.der")) << c.what;
        EXPECT_EQ(nameText(cert.subject),
                  "CN=Ann Example, OU=Unit, O=Org\\, Inc., L=Palo Alto, ST=California, C=CH");
        // openssl req -x509 signs with the same name it uses as subject, so issuer and subject
        // must match.
        EXPECT_EQ(cert.issuer, cert.subject);
        // The serial number, as openssl prints it in hex.
        const std::string serial = runTool("openssl", {"x509", "-noout", "-serial", "-in",
                                                       made.pemPath.string()})
                                       .output;
        // serialNumber holds the whole DER INTEGER element. The reader takes that element and
        // unsignedInteger yields its value bytes, which are hex-printed and upper-cased to match
        // openssl's serial= line.
        der::Reader r(cert.serialNumber);
        der::Element e;
        Bytes value;
        ASSERT_TRUE(r.next(e));
        ASSERT_TRUE(der::unsignedInteger(e, value));
        std::string upper = hex(value);
        for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(serial.find("serial=" + upper), std::string::npos) << serial << " " << upper;
        // The issuer's signature covers the TBS part.
        EXPECT_TRUE(crypto::verify(cert.subjectPublicKeyInfo, crypto::Hash::Sha256,
                                   cert.tbs.data(), cert.tbs.size(), cert.signature))
            << c.what;
        // PEM and DER are the same certificate.
        Bytes fromPem;
        // The PEM check goes both ways: decoding openssl's text gives the DER, and encoding the
        // DER gives openssl's exact text.
        ASSERT_TRUE(pemToDer(made.pem, "CERTIFICATE", fromPem));
        EXPECT_EQ(fromPem, made.der);
        EXPECT_EQ(derToPem(made.der, "CERTIFICATE"), made.pem);
    }
}

TEST(ApkweldX509, RefusesDamagedCertificates) {
    TempFolder dir;
    const Bytes good = makeCertificate(dir, "/CN=Damaged", {"-newkey", "rsa:2048"}).der;
    // Each damaged copy differs from good in one way. It either gains a trailing byte, loses its
    // last 10 bytes so the outer length claims more than is present, or has one tag changed.
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes cut(good.begin(), good.end() - 10);
    Bytes wrongTag = good;
    // A 2048-bit RSA certificate is longer than 255 bytes, so the outer SEQUENCE header takes 4
    // bytes and the TBS tag sits at offset 4.
    wrongTag[4] = 0x31; // the TBS SEQUENCE made a SET
    const struct {
        const char *what;
        Bytes der;
        std::string error;
    } cases[] = {
        {"nothing", {}, "an element is missing at offset 0"},
        {"cut short", cut, "the element runs past its end at offset 0"},
        {"bytes after it", trailing, "bytes after the certificate at offset " +
                                         std::to_string(good.size())},
        {"TBS not a SEQUENCE", wrongTag, "tag 0x31 where 0x30 was expected at offset 4"},
        {"a bare SEQUENCE", unhex("3000"), "an element is missing at offset 2"},
    };
    for (const auto &c : cases) {
        Certificate cert;
        std::string error;
        EXPECT_FALSE(parseCertificate(c.der, cert, error)) << c.what;
        // Every message has one prefix, followed by the reason and the offset of the element that
        // failed. For 3000, the empty outer SEQUENCE ends at offset 2, where the TBS element is
        // missing.
        EXPECT_EQ(error, "the certificate is damaged: " + c.error) << c.what;
    }
}

TEST(ApkweldX509, PemFindsItsBlockAndRefusesBrokenBase64) {
    const Bytes der = {0x30, 0x03, 0x02, 0x01, 0x05};
    const std::string pem = derToPem(der, "CERTIFICATE");
    EXPECT_EQ(pem, "-----BEGIN CERTIFICATE-----\nMAMCAQU=\n-----END CERTIFICATE-----\n");
    Bytes out;
    // Text before the block, including a CRLF line, and text after it are skipped when the label
    // matches.
    EXPECT_TRUE(pemToDer("Bag Attributes\r\n" + pem + "trailer", "CERTIFICATE", out));
    EXPECT_EQ(out, der);
    // Long blocks break at 64 characters.
    const std::string longPem = derToPem(Bytes(100, 0xab), "X");
    std::string line;
    // 100 bytes of 0xab encode as 33 groups of q6ur plus q6urqw==. At 16 groups per 64-character
    // line, that gives two full lines and a last line for the remaining 4 bytes.
    for (int i = 0; i < 16; ++i) line += "q6ur";
    EXPECT_NE(longPem.find("-----\n" + line + "\n" + line + "\nq6urqw==\n-----"),
              std::string::npos)
        << longPem;
    EXPECT_TRUE(pemToDer(longPem, "X", out));
    EXPECT_EQ(out, Bytes(100, 0xab));
    const struct {
        const char *what;
        std::string text;
    } bad[] = {
        {"other label", derToPem(der, "PRIVATE KEY")},
        {"no end", "-----BEGIN CERTIFICATE-----\nMAMCAQU=\n"},
        {"a stray character", "-----BEGIN CERTIFICATE-----\nMAM*CAQU=\n-----END CERTIFICATE-----"},
        {"data after padding", "-----BEGIN CERTIFICATE-----\nMA==MCAQU\n-----END CERTIFICATE-----"},
        {"encrypted (headers)", "-----BEGIN CERTIFICATE-----\nProc-Type: 4,ENCRYPTED\n"
                                "MAMCAQU=\n-----END CERTIFICATE-----"},
        {"empty", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----"},
    };
    // Each text must be refused. The cases cover a label other than the one asked for, a missing
    // END line, a non-base64 character, data after the '=' padding, a header line inside the
    // block, and an empty body.
    for (const auto &c : bad) EXPECT_FALSE(pemToDer(c.text, "CERTIFICATE", out)) << c.what;
}

TEST(ApkweldX509, SelfSignedCertificateIsAcceptedByOpensslAndKeytool) {
    TempFolder dir;
    crypto::PrivateKey key;
    std::string error;
    ASSERT_TRUE(crypto::PrivateKey::generateRsa(2048, key, error)) << error;
    Certificate cert;
    // The key is freshly generated, and the certificate gets the common name given and a validity
    // of 10000 days.
    ASSERT_TRUE(makeSelfSignedCertificate(key, "Tansy APK", 10000, cert, error)) << error;
    EXPECT_EQ(cert.subjectPublicKeyInfo, key.subjectPublicKeyInfo());
    EXPECT_EQ(nameText(cert.subject), "CN=Tansy APK");
    EXPECT_TRUE(crypto::verify(cert.subjectPublicKeyInfo, crypto::Hash::Sha256, cert.tbs.data(),
                               cert.tbs.size(), cert.signature));
    writeBytes(dir / "cert.pem", bytesOf(derToPem(cert.der, "CERTIFICATE")));
    const std::string text =
        runTool("openssl", {"x509", "-noout", "-text", "-in", (dir / "cert.pem").string()}).output;
    // openssl must parse it as a version 3 certificate signed with SHA-256 and RSA, with the given
    // subject.
    EXPECT_NE(text.find("Version: 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Signature Algorithm: sha256WithRSAEncryption"), std::string::npos);
    EXPECT_NE(text.find("Subject: CN = Tansy APK"), std::string::npos);
    // 10000 days on: after 2050, a GeneralizedTime.
    const std::string dates =
        runTool("openssl", {"x509", "-noout", "-enddate", "-in", (dir / "cert.pem").string()})
            .output;
    EXPECT_NE(dates.find(" 205"), std::string::npos) << dates;
    // Naming the certificate as its own CA makes openssl check its self-signature.
    const std::string verified =
        runTool("openssl", {"verify", "-CAfile", (dir / "cert.pem").string(),
                            (dir / "cert.pem").string()})
            .output;
    EXPECT_NE(verified.find("OK"), std::string::npos) << verified;
    const std::string printed =
        runTool("keytool", {"-printcert", "-file", (dir / "cert.pem").string()}).output;
    EXPECT_NE(printed.find("Owner: CN=Tansy APK"), std::string::npos) << printed;
    // Two certificates of the same key differ in their serial number.
    Certificate other;
    ASSERT_TRUE(makeSelfSignedCertificate(key, "Tansy APK", 10000, other, error));
    // The two calls use the same key, name and days, yet must give different serial numbers.
    EXPECT_NE(other.serialNumber, cert.serialNumber);
}

} // namespace
