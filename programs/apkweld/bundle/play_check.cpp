/*
 * Gathers what the Google Play readiness check judges from an APK or App Bundle and formats the
 * verdict. readPlayFacts opens the zip and reads the manifest into one flat element list, through
 * binaryElements for an APK or protoElements for a bundle. manifestFacts takes the package, SDK
 * levels and permissions from that list. The entries are then scanned for native libraries and for
 * the first signature block that parses. playReport and runPlayCheck turn the facts and
 * playFindings' results into text and an exit code.
 */
#include "bundle/play_check.h"

#include "bundle/proto_wire.h"
#include "crypto/der.h"
#include "crypto/x509.h"
#include "res/axml.h"
#include "sign/apk_signing.h"
#include "zip/zip.h"

#include <cctype>

namespace apkweld {
namespace aab {

namespace {

// Attribute resource ids, compared with the resId each manifest form records.
constexpr std::uint32_t kAttrName = 0x01010003, kAttrMinSdk = 0x0101020c,
                        kAttrTargetSdk = 0x01010270;

// An element of the manifest as both forms give it.
struct ManifestAttribute {
    // resId stays 0 when the attribute carries none; number is meaningful only when integer is
    // true.
    std::uint32_t resId = 0;
    std::string name, text;
    bool integer = false;
    long long number = 0;
};
struct ManifestElement {
    std::string name;
    std::vector<ManifestAttribute> attributes;
    // A nonzero resId matches by id whatever the attribute's name; plain matches only attributes
    // without an id, so "package" never matches a namespaced attribute of the same name.
    const ManifestAttribute *find(std::uint32_t resId, const char *plain = nullptr) const {
        for (const auto &a : attributes)
            if ((resId && a.resId == resId) || (plain && !a.resId && a.name == plain)) return &a;
        return nullptr;
    }
};

void binaryElements(const AxmlDocument &doc, const AxmlNode &node,
                    std::vector<ManifestElement> &out, int depth) {
    // Elements nested deeper than 64 levels are silently left out, which keeps the recursion depth
    // bounded.
    if (depth > 64) return;
    if (node.kind == AxmlNode::Kind::Element) {
        ManifestElement e;
        // Elements are appended in document preorder, each parent before its children, and the
        // nesting itself is discarded.
        e.name = doc.string(node.name);
        for (const AxmlAttribute &a : node.attributes) {
            ManifestAttribute m;
            m.resId = doc.resourceId(a.name);
            m.name = doc.string(a.name);
            // Decimal and hex integers are reinterpreted as signed 32-bit, so data 0xFFFFFFFF
            // reads as -1; other value types leave only the name and id.
            if (a.value.type == res::kTypeString) m.text = doc.string(a.value.data);
            else if (a.value.type == res::kTypeIntDec || a.value.type == res::kTypeIntHex)
                m.integer = true, m.number = static_cast<std::int32_t>(a.value.data);
            e.attributes.push_back(m);
        }
        out.push_back(e);
    }
    for (const auto &c : node.children) binaryElements(doc, *c, out, depth + 1);
}

// An XmlNode of the protobuf form.
bool protoElements(const proto::Field &nodeField, std::vector<ManifestElement> &out, int depth) {
    // Unlike the binary walk, nesting that is too deep fails the whole read.
    if (depth > 64) return false;
    proto::Reader node(nodeField);
    proto::Field f;
    while (node.next(f)) {
        // Field 1 of an XmlNode is its element; other node kinds are skipped.
        if (f.field != 1 || f.type != proto::kLengthDelimited) continue;
        ManifestElement e;
        std::vector<proto::Field> children;
        proto::Reader element(f);
        proto::Field g;
        // Element fields: 3 is the name, 4 an attribute, 5 a child node; children are walked after
        // their element is appended, so the output is preorder like binaryElements.
        while (element.next(g)) {
            if (g.type != proto::kLengthDelimited) continue;
            if (g.field == 3) e.name = g.text();
            else if (g.field == 5) children.push_back(g);
            else if (g.field == 4) {
                ManifestAttribute a;
                proto::Reader attr(g);
                proto::Field h;
                while (attr.next(h)) {
                    if (h.field == 2 && h.type == proto::kLengthDelimited) a.name = h.text();
                    else if (h.field == 3 && h.type == proto::kLengthDelimited) a.text = h.text();
                    else if (h.field == 5 && h.type == proto::kVarint)
                        a.resId = static_cast<std::uint32_t>(h.number);
                    else if (h.field == 6 && h.type == proto::kLengthDelimited) {
                        // Within the compiled item, field 2 gives a string whose field 1 is the
                        // text, and field 7 gives an integer from its field 6 or 7, read as signed
                        // 32-bit like the binary form.
                        proto::Reader item(h);
                        proto::Field i;
                        while (item.next(i)) {
                            if (i.type != proto::kLengthDelimited) continue;
                            proto::Reader inner(i);
                            proto::Field j;
                            while (inner.next(j)) {
                                if (i.field == 2 && j.field == 1 && j.type == proto::kLengthDelimited)
                                    a.text = j.text(); // String.value
                                if (i.field == 7 && (j.field == 6 || j.field == 7) &&
                                    j.type == proto::kVarint)
                                    a.integer = true,
                                    a.number = static_cast<std::int32_t>(j.number);
                            }
                        }
                    }
                }
                e.attributes.push_back(a);
            }
        }
        // A malformed message at any level makes the whole manifest unreadable.
        if (element.failed()) return false;
        out.push_back(e);
        for (const auto &c : children)
            if (!protoElements(c, out, depth + 1)) return false;
    }
    return !node.failed();
}

// Later elements overwrite earlier ones, so with several uses-sdk the last integer wins; a missing
// or non-integer value keeps the defaults. The result is false only when no element is named
// manifest.
bool manifestFacts(const std::vector<ManifestElement> &elements, PlayFacts &facts) {
    bool manifest = false;
    for (const ManifestElement &e : elements) {
        if (e.name == "manifest") {
            manifest = true;
            if (const auto *p = e.find(0, "package")) facts.package = p->text;
        } else if (e.name == "uses-sdk") {
            if (const auto *a = e.find(kAttrMinSdk); a && a->integer)
                facts.minSdk = static_cast<int>(a->number);
            if (const auto *a = e.find(kAttrTargetSdk); a && a->integer)
                facts.targetSdk = static_cast<int>(a->number);
        } else if (e.name == "uses-permission" || e.name == "uses-permission-sdk-23") {
            if (const auto *a = e.find(kAttrName); a && !a->text.empty())
                facts.permissions.push_back(a->text);
        }
    }
    return manifest;
}

// yyyymmdd of a UTCTime or GeneralizedTime; 0 when malformed.
int dateOf(const der::Element &t) {
    // Example: UTCTime "331022235959Z" gives yy 33, below 50, so 2033*10000 + 1022 = 20331022,
    // while "991231..." gives 19991231. GeneralizedTime "20331022235959Z" takes its first eight
    // digits. Too few leading digits give 0.
    const std::string s(reinterpret_cast<const char *>(t.content), t.length);
    std::size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    if (t.tag == der::kUtcTime && digits >= 6) {
        const int yy = std::stoi(s.substr(0, 2));
        return (yy >= 50 ? 1900 + yy : 2000 + yy) * 10000 + std::stoi(s.substr(2, 4));
    }
    if (t.tag == der::kGeneralizedTime && digits >= 8) return std::stoi(s.substr(0, 8));
    return 0;
}

// The key and validity of the certificate that signed the JAR signature
// block (PKCS#7 SignedData: the first certificate it carries).
bool certificateFacts(const Bytes &block, PlayFacts &facts) {
    // Walks ContentInfo, its OID, the explicit [0] content, SignedData, then version, digest
    // algorithms, encapsulated content and the [0] certificate set, whose first element is taken.
    // Any mismatch before that certificate parses returns false and leaves facts untouched.
    der::Reader top(block);
    der::Element ci, oid, wrapped, sd, version, algs, content, certs, first;
    if (!top.expect(der::kSequence, ci)) return false;
    der::Reader r(ci);
    if (!r.expect(der::kOid, oid) || !r.expect(der::contextTag(0, true), wrapped)) return false;
    der::Reader w(wrapped);
    if (!w.expect(der::kSequence, sd)) return false;
    der::Reader s(sd);
    if (!s.expect(der::kInteger, version) || !s.expect(der::kSet, algs) ||
        !s.expect(der::kSequence, content) || !s.expect(der::contextTag(0, true), certs))
        return false;
    der::Reader c(certs);
    Certificate cert;
    std::string error;
    if (!c.next(first) || !parseCertificate(first.encoded(), cert, error)) return false;
    // From here the result is true: a certificate whose validity or key cannot be read still
    // counts as a signed file, with certificateEnd, rsaKey and keyBits at their defaults.
    facts.signedFile = true;
    facts.signer = nameText(cert.subject);
    // TBSCertificate: [0] version, serial, algorithm, issuer, validity...
    der::Reader tbsTop(cert.tbs);
    der::Element tbs, skip, validity, notBefore, notAfter;
    if (tbsTop.expect(der::kSequence, tbs)) {
        der::Reader t(tbs);
        // The version is optional; the three skips after it pass the serial number, signature
        // algorithm and issuer to reach validity.
        if (t.nextIs(der::contextTag(0, true))) t.next(skip);
        if (t.next(skip) && t.next(skip) && t.next(skip) && t.expect(der::kSequence, validity)) {
            der::Reader v(validity);
            if (v.next(notBefore) && v.next(notAfter)) facts.certificateEnd = dateOf(notAfter);
        }
    }
    der::Reader spkiTop(cert.subjectPublicKeyInfo);
    der::Element spki, alg, algOid, key;
    if (spkiTop.expect(der::kSequence, spki)) {
        der::Reader k(spki);
        if (k.expect(der::kSequence, alg) && k.expect(der::kBitString, key)) {
            der::Reader a(alg);
            Bytes bits;
            // Only an RSA key is measured; any other algorithm leaves rsaKey false and keyBits 0.
            if (a.expect(der::kOid, algOid) && der::oidText(algOid) == "1.2.840.113549.1.1.1" &&
                der::bitStringBytes(key, bits)) {
                der::Reader rsa(bits);
                der::Element seq, modulus;
                Bytes n;
                if (rsa.expect(der::kSequence, seq)) {
                    der::Reader m(seq);
                    if (m.expect(der::kInteger, modulus) && der::unsignedInteger(modulus, n) &&
                        !n.empty()) {
                        // Bits are counted from the highest set bit of the first byte: a 256-byte
                        // modulus starting 0xC5 gives 255*8 + 8 = 2048, one starting 0x01 gives
                        // 2041.
                        unsigned top = n[0], count = 0;
                        while (top) ++count, top >>= 1;
                        facts.rsaKey = true;
                        facts.keyBits = static_cast<unsigned>((n.size() - 1) * 8 + count);
                    }
                }
            }
        }
    }
    return true;
}

bool startsWith(const std::string &s, const std::string &head) { return s.rfind(head, 0) == 0; }

} // namespace

std::uint64_t elfLoadAlignment(const std::uint8_t *d, std::size_t size) {
    // Little-endian readers; the header and table checks below keep every read inside size.
    auto u16 = [d](std::size_t at) { return static_cast<std::uint64_t>(d[at] | (d[at + 1] << 8)); };
    auto u64 = [d](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | d[at + i];
        return v;
    };
    // Requires the 64-byte header, the ELF magic, class 2 (64-bit) and data 1 (little-endian).
    if (size < 64 || d[0] != 0x7f || d[1] != 'E' || d[2] != 'L' || d[3] != 'F' || d[4] != 2 ||
        d[5] != 1)
        return 0;
    // e_phoff, e_phentsize and e_phnum of the 64-bit header.
    const std::uint64_t phoff = u64(0x20), entsize = u16(0x36), count = u16(0x38);
    // An entry under 56 bytes would let the alignment read at +48 run past it; dividing rather
    // than multiplying keeps count*entsize within the file without overflow.
    if (entsize < 56 || phoff > size || count > (size - phoff) / entsize) return 0;
    std::uint64_t smallest = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(phoff + i * entsize);
        if ((d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t(d[at + 3]) << 24)) != 1)
            continue; // not PT_LOAD
        // p_align of the entry; with LOAD alignments of 4096 and 16384 the result is 4096, and a
        // file without any LOAD segment gives 0.
        const std::uint64_t align = u64(at + 48);
        const std::uint64_t effective = align ? align : 1; // 0 and 1 both mean none
        if (smallest == 0 || effective < smallest) smallest = effective;
    }
    return smallest;
}

bool readPlayFacts(const Bytes &file, PlayFacts &facts, std::string &error) {
    facts = PlayFacts();
    ZipArchive a;
    const ZipResult opened = ZipArchive::view(file, a);
    if (!opened) {
        error = "The file is neither an APK nor an App Bundle: " + opened.message;
        return false;
    }
    // The kind is judged by content: a BundleConfig.pb entry makes the file a bundle, and the
    // manifest and libraries are then looked up under base/.
    facts.bundle = a.find("BundleConfig.pb") != nullptr;
    const std::string prefix = facts.bundle ? "base/" : "";
    const ZipEntry *manifest =
        a.find(facts.bundle ? "base/manifest/AndroidManifest.xml" : "AndroidManifest.xml");
    if (!manifest) {
        error = facts.bundle ? "The bundle has no base module manifest"
                             : "The file is neither an APK nor an App Bundle: it has no manifest";
        return false;
    }
    Bytes content;
    if (!a.read(*manifest, content, error)) return false;
    std::vector<ManifestElement> elements;
    bool read = false;
    if (facts.bundle) {
        proto::Field whole;
        // The whole file is wrapped as one length-delimited field, so protoElements reads it like
        // a nested node.
        whole.type = proto::kLengthDelimited;
        whole.data = content.data();
        whole.size = content.size();
        read = protoElements(whole, elements, 0);
    } else {
        AxmlDocument doc;
        if (AxmlDocument::read(content, doc))
            for (const auto &n : doc.roots()) binaryElements(doc, *n, elements, 0);
        // An APK manifest that fails to parse leaves no elements; manifestFacts then finds no
        // manifest element and the same error results.
        read = true;
    }
    if (!read || !manifestFacts(elements, facts)) {
        error = "The manifest cannot be read";
        return false;
    }
    for (const ZipEntry &e : a.entries()) {
        const std::string lib = prefix + "lib/";
        // Example: "lib/arm64-v8a/libgame.so" gives abi "arm64-v8a" and name "libgame.so", while a
        // .so directly in lib/ has no abi and is skipped. A library that cannot be read is still
        // listed, with alignment 0.
        if (startsWith(e.name, lib) && e.name.size() > 3 &&
            e.name.compare(e.name.size() - 3, 3, ".so") == 0) {
            const std::string rest = e.name.substr(lib.size());
            const std::size_t slash = rest.find('/');
            if (slash == std::string::npos) continue;
            NativeLibrary l{rest.substr(0, slash), rest.substr(slash + 1), 0};
            Bytes so;
            std::string why;
            if (a.read(e, so, why)) l.loadAlignment = elfLoadAlignment(so.data(), so.size());
            facts.libraries.push_back(l);
        }
        const std::string upper = [&] {
            std::string u = e.name;
            for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return u;
        }();
        // Upper-casing makes the test case-insensitive: a file directly in META-INF, with no slash
        // from its tenth character on, ending .RSA, .DSA or .EC.
        const bool block = startsWith(upper, "META-INF/") && upper.find('/', 9) == std::string::npos &&
                           (upper.size() > 4 && (upper.compare(upper.size() - 4, 4, ".RSA") == 0 ||
                                                 upper.compare(upper.size() - 4, 4, ".DSA") == 0 ||
                                                 upper.compare(upper.size() - 3, 3, ".EC") == 0));
        // Only the first block that parses fills the signer facts; a block that fails before that
        // point leaves signedFile false, so a later one is tried.
        if (block && !facts.signedFile) {
            Bytes b;
            std::string why;
            if (a.read(e, b, why)) certificateFacts(b, facts);
        }
    }
    return true;
}

std::string playReport(const PlayFacts &f, const std::vector<PlayFinding> &findings) {
    std::string out = std::string(f.bundle ? "App Bundle" : "APK") + " of " +
                      (f.package.empty() ? "an unnamed package" : f.package) + ": target SDK " +
                      (f.targetSdk ? std::to_string(f.targetSdk) : "none") + ", minimum SDK " +
                      std::to_string(f.minSdk) +
                      (f.signedFile ? ", signed by " + f.signer : ", not signed") + "\n";
    // Closing line examples: no findings gives the ready line, two Review findings give "after its
    // review of 2 findings", and any Refused finding reports only the refused count.
    std::size_t refused = 0;
    for (const PlayFinding &x : findings) {
        const bool r = x.severity == PlayFinding::Severity::Refused;
        refused += r;
        out += std::string(r ? "Refused: " : "Review: ") + x.what + "\n  Google Play: " + x.play +
               "\n  What you can do: " + x.youCan + "\n";
    }
    if (findings.empty()) out += "Ready for Google Play: nothing found that Play refuses\n";
    else if (!refused)
        out += "Ready for Google Play after its review of " + std::to_string(findings.size()) +
               (findings.size() == 1 ? " finding\n" : " findings\n");
    else
        out += "Not ready for Google Play: " + std::to_string(refused) +
               (refused == 1 ? " finding" : " findings") + " that Play refuses\n";
    return out;
}

int runPlayCheck(const fs::path &file, const std::function<void(const std::string &)> &write) {
    write("Google Play readiness of " + displayPath(file) + "\n");
    Bytes bytes;
    // Each failure before the report writes one line and returns 1; no report is built.
    if (!readFile(file, bytes)) {
        write("The file cannot be read: " + displayPath(file) + "\n");
        return 1;
    }
    PlayFacts facts;
    std::string error;
    if (!readPlayFacts(bytes, facts, error)) {
        write(error + "\n");
        return 1;
    }
    const auto findings = playFindings(facts);
    write(playReport(facts, findings));
    for (const auto &x : findings)
        if (x.severity == PlayFinding::Severity::Refused) return 1;
    return 0;
}

} // namespace aab
} // namespace apkweld
