/*
 * Reads certificates, converts between DER and PEM text, and turns a DER Name back into text.
 * parseCertificate checks the outer framing and the tags of the to-be-signed fields and keeps each
 * field's whole encoding; makeSelfSignedCertificateForName also relies on it to turn built bytes
 * into a Certificate. pemToDer and derToPem decode and encode base64 between BEGIN and END lines.
 * nameText prints a Name in the order the distinguished name parser reads, with attribute names
 * from a table and escapes added.
 */
#include "crypto/x509.h"

#include "crypto/der.h"
#include "crypto/self_signed.h"

#include <ctime>

namespace apkweld {

namespace {

bool failAt(std::string &error, const std::string &what, std::size_t offset) {
    error = "the certificate is damaged: " + what + " at offset " + std::to_string(offset);
    return false;
}

} // namespace

bool parseCertificate(const Bytes &der, Certificate &out, std::string &error) {
    der::Reader top(der);
    der::Element cert, tbs, sigAlg, sigValue;
    if (!top.expect(der::kSequence, cert)) return failAt(error, top.error(), top.errorOffset());
    // The input must hold one SEQUENCE and nothing more.
    if (!top.atEnd()) return failAt(error, "bytes after the certificate", top.offset());
    der::Reader c(cert);
    // The certificate holds exactly three elements: the to-be-signed part, the algorithm and the
    // signature.
    if (!c.expect(der::kSequence, tbs) || !c.expect(der::kSequence, sigAlg) ||
        !c.expect(der::kBitString, sigValue))
        return failAt(error, c.error(), c.errorOffset());
    if (!c.atEnd()) return failAt(error, "a field too many", c.offset());
    Certificate result;
    if (!der::bitStringBytes(sigValue, result.signature))
        return failAt(error, "a signature with unused bits", sigValue.offset);

    der::Reader t(tbs);
    der::Element version, serial, signature, issuer, validity, subject, spki;
    // The version is optional. When it is present, its INTEGER must lie in 0 to 2; when it is
    // absent, nothing is checked.
    if (t.nextIs(der::contextTag(0, true))) {
        t.next(version);
        der::Reader v(version);
        der::Element number;
        long long n = 0;
        if (!v.expect(der::kInteger, number) || !der::smallInteger(number, n) || n < 0 || n > 2)
            return failAt(error, "an unknown version", version.offset);
    }
    // Only the tags of the six required fields are checked; their contents are kept unread.
    if (!t.expect(der::kInteger, serial) || !t.expect(der::kSequence, signature) ||
        !t.expect(der::kSequence, issuer) || !t.expect(der::kSequence, validity) ||
        !t.expect(der::kSequence, subject) || !t.expect(der::kSequence, spki))
        return failAt(error, t.error(), t.errorOffset());
    // Unique identifiers and extensions may follow; nothing here needs them,
    // but they must still be well formed.
    der::Element rest;
    while (!t.atEnd())
        if (!t.next(rest)) return failAt(error, t.error(), t.errorOffset());
    if (serial.length == 0) return failAt(error, "an empty serial number", serial.offset);

    // The fields are filled into a local and moved at the end, so out stays as it was on every
    // failure. Each field is stored as its whole TLV, header included.
    result.der = der;
    result.tbs = tbs.encoded();
    result.signatureAlgorithm = sigAlg.encoded();
    result.serialNumber = serial.encoded();
    result.issuer = issuer.encoded();
    result.subject = subject.encoded();
    result.subjectPublicKeyInfo = spki.encoded();
    out = std::move(result);
    return true;
}

//--- PEM ---------------------------------------------------------------------

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

bool pemToDer(const std::string &pemText, const std::string &label, Bytes &der) {
    const std::string begin = "-----BEGIN " + label + "-----";
    const std::string end = "-----END " + label + "-----";
    const std::size_t b = pemText.find(begin);
    if (b == std::string::npos) return false;
    const std::size_t start = b + begin.size();
    const std::size_t e = pemText.find(end, start);
    if (e == std::string::npos) return false;
    Bytes out;
    unsigned buffer = 0;
    int bits = 0, padding = 0;
    for (std::size_t i = start; i < e; ++i) {
        const char ch = pemText[i];
        // Whitespace anywhere between the BEGIN and END lines is ignored.
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        if (ch == '=') {
            // Once a '=' has been seen, any later base64 character fails below.
            ++padding;
            continue;
        }
        const int v = base64Value(ch);
        // Headers (Proc-Type and the like) mean an encrypted block.
        if (v < 0 || padding) return false;
        // Bits gather six at a time, and a byte is taken out once eight are held: "TWFu" gives 24
        // bits and the bytes "Man". Fewer than eight bits left at the end are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
            // Masking keeps only the bits not yet emitted, so the buffer never holds more than 12
            // bits.
            buffer &= (1u << bits) - 1;
        }
    }
    // More than two '=' characters, or no decoded bytes at all, is refused.
    if (padding > 2 || out.empty()) return false;
    der = std::move(out);
    return true;
}

std::string derToPem(const Bytes &der, const std::string &label) {
    std::string text = "-----BEGIN " + label + "-----\n";
    std::string line;
    // Each group of up to three bytes becomes four characters, with '=' for each missing byte: the
    // single byte 0x4d gives "TQ==".
    for (std::size_t i = 0; i < der.size(); i += 3) {
        const unsigned n = static_cast<unsigned>(der[i]) << 16 |
                           (i + 1 < der.size() ? static_cast<unsigned>(der[i + 1]) << 8 : 0) |
                           (i + 2 < der.size() ? der[i + 2] : 0);
        line += kBase64[n >> 18 & 63];
        line += kBase64[n >> 12 & 63];
        line += i + 1 < der.size() ? kBase64[n >> 6 & 63] : '=';
        line += i + 2 < der.size() ? kBase64[n & 63] : '=';
        // Sixteen groups make one 64-character line.
        if (line.size() == 64) {
            text += line + "\n";
            line.clear();
        }
    }
    // Empty der gives only the BEGIN and END lines.
    if (!line.empty()) text += line + "\n";
    return text + "-----END " + label + "-----\n";
}

//--- names -------------------------------------------------------------------

namespace {

std::string attributeName(const std::string &oid) {
    static const struct {
        const char *oid, *name;
    } names[] = {{"2.5.4.3", "CN"},  {"2.5.4.6", "C"},
                 {"2.5.4.7", "L"},   {"2.5.4.8", "ST"},
                 {"2.5.4.10", "O"},  {"2.5.4.11", "OU"},
                 {"2.5.4.9", "STREET"}, {"0.9.2342.19200300.100.1.25", "DC"},
                 {"0.9.2342.19200300.100.1.1", "UID"}, {"1.2.840.113549.1.9.1", "EMAILADDRESS"}};
    for (const auto &n : names)
        if (oid == n.oid) return n.name;
    // Types not in the table are printed as their dotted OID.
    return oid;
}

std::string escaped(const std::string &value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash goes before the characters that escape in the name parser lists as special,
        // before a leading '#' or blank, and before a trailing blank.
        if (c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';' ||
            (i == 0 && (c == '#' || c == ' ')) || (i + 1 == value.size() && c == ' '))
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string nameText(const Bytes &name) {
    der::Reader top(name);
    der::Element seq;
    // Any element with an unexpected tag or malformed framing makes the whole result empty.
    if (!top.expect(der::kSequence, seq)) return "";
    std::vector<std::string> rdns;
    der::Reader r(seq);
    der::Element rdn;
    while (!r.atEnd()) {
        if (!r.expect(der::kSet, rdn)) return "";
        std::string text;
        der::Reader attrs(rdn);
        der::Element attr;
        while (!attrs.atEnd()) {
            if (!attrs.expect(der::kSequence, attr)) return "";
            der::Reader a(attr);
            der::Element type, value;
            if (!a.expect(der::kOid, type) || !a.next(value)) return "";
            std::string v;
            // A value that stringText cannot read shows as "#", which escaped then writes as "\#".
            if (!der::stringText(value, v)) v = "#";
            if (!text.empty()) text += "+";
            text += attributeName(der::oidText(type)) + "=" + escaped(v);
        }
        rdns.push_back(text);
    }
    std::string out;
    // RDNs are printed last first: a Name holding C=CH and then CN=Ann gives "CN=Ann, C=CH".
    for (auto it = rdns.rbegin(); it != rdns.rend(); ++it) {
        if (!out.empty()) out += ", ";
        out += *it;
    }
    return out;
}

//--- the default key's certificate ------------------------------------------

bool makeSelfSignedCertificate(const crypto::PrivateKey &key, const std::string &commonName,
                               int days, Certificate &out, std::string &error) {
    // A Name of one RDN holding only CN as a UTF8String. commonName is written as it is, with no
    // parsing or escaping, so a comma in it stays part of the value.
    const Bytes name = der::sequence({der::set(
        {der::sequence({der::oid("2.5.4.3"), der::utf8String(commonName)})})});
    return makeSelfSignedCertificateForName(key, name, days, out, error);
}

} // namespace apkweld
