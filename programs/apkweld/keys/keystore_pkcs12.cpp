// PKCS#12 (RFC 7292) as keytool and openssl write it: a PFX whose
// AuthenticatedSafe holds ContentInfos, plain or password-encrypted, of
// SafeBags (keys, shrouded keys, certificates), and a MAC over it all keyed
// from the password by the PKCS#12 KDF.
//
// Protections read: PBES2 (PBKDF2 with HMAC-SHA1/256/512, AES-128/192/256-CBC
// or 3DES-CBC), the PKCS#12 KDF with 3DES or RC2-40 (older keytool and
// openssl -legacy). Public-key integrity and privacy modes are refused.
#include "keys/keystore_formats.h"

#include <deque>

namespace apkweld {
namespace keystore_detail {

namespace {

// Compared with der::oidText, the dotted text of an OID element.
const char *const kOidData = "1.2.840.113549.1.7.1";
const char *const kOidSignedData = "1.2.840.113549.1.7.2";
const char *const kOidEnvelopedData = "1.2.840.113549.1.7.3";
const char *const kOidEncryptedData = "1.2.840.113549.1.7.6";
const char *const kOidKeyBag = "1.2.840.113549.1.12.10.1.1";
const char *const kOidShroudedKeyBag = "1.2.840.113549.1.12.10.1.2";
const char *const kOidCertBag = "1.2.840.113549.1.12.10.1.3";
const char *const kOidSafeContentsBag = "1.2.840.113549.1.12.10.1.6";
const char *const kOidX509Certificate = "1.2.840.113549.1.9.22.1";
const char *const kOidFriendlyName = "1.2.840.113549.1.9.20";
const char *const kOidPbes2 = "1.2.840.113549.1.5.13";
const char *const kOidPbkdf2 = "1.2.840.113549.1.5.12";
const char *const kOidHmacSha1 = "1.2.840.113549.2.7";
const char *const kOidHmacSha256 = "1.2.840.113549.2.9";
const char *const kOidHmacSha512 = "1.2.840.113549.2.11";
const char *const kOidPbeSha1TripleDes = "1.2.840.113549.1.12.1.3";
const char *const kOidPbeSha1Rc2_40 = "1.2.840.113549.1.12.1.6";
const char *const kOidAes128Cbc = "2.16.840.1.101.3.4.1.2";
const char *const kOidAes192Cbc = "2.16.840.1.101.3.4.1.22";
const char *const kOidAes256Cbc = "2.16.840.1.101.3.4.1.42";
const char *const kOidDesEde3Cbc = "1.2.840.113549.3.7";

// Nested SafeContents deeper than this are refused (a crafted file could
// otherwise recurse without end).
constexpr int kMaxDepth = 4;

// Either pkcs8 is filled (plain key bag) or algorithm and sealed are (shrouded bag); read() tells
// them apart by pkcs8.empty() and decrypts only the key it chose.
struct Pkcs12Key {
    std::string alias;
    Bytes pkcs8;             // when in a plain key bag
    Bytes algorithm, sealed; // when shrouded: AlgorithmIdentifier and encrypted data
    std::size_t offset = 0;
};

// One reader serves one read(): checkMac sets macChecked_, readBag gathers keys, certificates and
// aliases across every SafeContents, and read() chooses a key from them. file_ and password_ are
// references and must outlive the reader.
class Pkcs12Reader {
  public:
    Pkcs12Reader(const Bytes &file, const std::string &password)
        : file_(file), password_(password) {}
    KeystoreResult read(const std::string &alias, SigningIdentity &out);

  private:
    KeystoreResult damaged(const der::Reader &r, const std::string &where) const {
        // BER's indefinite lengths (PKCS#12 files of some other tools) are
        // not read here; keytool -importkeystore writes them again as DER.
        const KeystoreError kind = r.error() == "an indefinite length" ? KeystoreError::Unsupported
                                                                       : KeystoreError::Damaged;
        return failure(kind, where + ": " + r.error(), r.errorOffset());
    }
    KeystoreResult checkMac(der::Reader &pfx, const der::Element &authSafeContent);
    KeystoreResult readAuthenticatedSafe(const der::Element &content);
    KeystoreResult readSafeContents(const std::uint8_t *data, std::size_t size, std::size_t base,
                                    int depth);
    KeystoreResult readBag(const der::Element &bag, int depth);
    KeystoreResult decrypt(const der::Element &algorithm, const der::Element &sealed,
                           Bytes &plain) const;

    const Bytes &file_;
    const std::string &password_;
    // Stays false when the PFX has no MacData; a Damaged result from decrypted contents then
    // becomes WrongPassword, and makeIdentity is told the password is unproven.
    bool macChecked_ = false;
    std::vector<Pkcs12Key> keys_;
    // Every X.509 certificate in file order, named or not; makeIdentity finds the signer and the
    // chain among them.
    std::vector<Bytes> certificates_;
    std::vector<std::string> certificateAliases_; // of the certificates that carry one
    // Decrypted SafeContents, kept so that elements may point into them (a
    // deque keeps its items in place as it grows).
    std::deque<Bytes> plainParts_;
};

// The content of [0] EXPLICIT OCTET STRING (a ContentInfo's data); BER's
// constructed OCTET STRING is accepted as its concatenated pieces.
bool octets(const der::Element &e, Bytes &out, std::string &error) {
    // Primitive OCTET STRING: its content as it stands.
    if (e.tag == der::kOctetString) {
        out = e.bytes();
        return true;
    }
    // 0x20 is the constructed bit of the tag. Each piece must itself be a primitive OCTET STRING;
    // a nested constructed piece fails the expect.
    if (e.tag != (der::kOctetString | 0x20)) {
        error = "an OCTET STRING was expected";
        return false;
    }
    out.clear();
    der::Reader r(e);
    der::Element piece;
    while (!r.atEnd()) {
        if (!r.expect(der::kOctetString, piece)) {
            error = r.error();
            return false;
        }
        out.insert(out.end(), piece.content, piece.content + piece.length);
    }
    return true;
}

// The MAC hashes read: only SHA-1, SHA-256 and SHA-512.
bool hashOfOid(const std::string &oid, crypto::Hash &h) {
    if (oid == crypto::kOidSha1) h = crypto::Hash::Sha1;
    else if (oid == crypto::kOidSha256) h = crypto::Hash::Sha256;
    else if (oid == crypto::kOidSha512) h = crypto::Hash::Sha512;
    else return false;
    return true;
}

bool iterationCount(const der::Element &e, unsigned long &out) {
    long long v = 0;
    if (!der::smallInteger(e, v) || v < 1) return false;
    // A value above the limit becomes limit + 1, so the callers' "> kMaxKeystoreIterations" test
    // refuses it without narrowing a long long into unsigned long. With the limit at 10000000, a
    // count of 20000000 becomes 10000001 and is refused.
    out = static_cast<unsigned long>(v > static_cast<long long>(kMaxKeystoreIterations)
                                         ? kMaxKeystoreIterations + 1
                                         : v);
    return true;
}

KeystoreResult tooManyIterations(std::size_t offset) {
    return failure(KeystoreError::Unsupported,
                   "more than " + std::to_string(kMaxKeystoreIterations) + " iterations", offset);
}

// Order: parse the PFX, check the MAC over the AuthenticatedSafe bytes, read every bag, choose the
// key, and only then decrypt that one key.
KeystoreResult Pkcs12Reader::read(const std::string &alias, SigningIdentity &out) {
    der::Reader top(file_);
    der::Element pfx, version, authSafe, contentType, wrapper, content;
    if (!top.expect(der::kSequence, pfx)) return damaged(top, "the PFX");
    // Nothing may follow the PFX SEQUENCE.
    if (!top.atEnd()) return failure(KeystoreError::Damaged, "bytes after the PFX", top.offset());
    der::Reader p(pfx);
    long long v = 0;
    if (!p.expect(der::kInteger, version)) return damaged(p, "the PFX");
    if (!der::smallInteger(version, v) || v != 3)
        return failure(KeystoreError::Unsupported, "a PFX of version other than 3",
                       version.offset);
    if (!p.expect(der::kSequence, authSafe)) return damaged(p, "the PFX");
    der::Reader a(authSafe);
    if (!a.expect(der::kOid, contentType)) return damaged(a, "the AuthenticatedSafe");
    const std::string type = der::oidText(contentType);
    // signedData here means public-key integrity mode, refused as Unsupported rather than Damaged.
    if (type == kOidSignedData)
        return failure(KeystoreError::Unsupported, "a PFX in public-key integrity mode",
                       contentType.offset);
    if (type != kOidData)
        return failure(KeystoreError::Damaged, "an AuthenticatedSafe of the type " + type,
                       contentType.offset);
    // content is the element inside [0] EXPLICIT, a primitive or constructed OCTET STRING left for
    // octets() to join.
    if (!a.expect(der::contextTag(0, true), wrapper)) return damaged(a, "the AuthenticatedSafe");
    der::Reader w(wrapper);
    if (!w.next(content)) return damaged(w, "the AuthenticatedSafe");

    // checkMac reads the optional MacData that follows authSafe in p, and runs first so that
    // macChecked_ is known when decrypted contents turn out broken.
    KeystoreResult r = checkMac(p, content);
    if (!r) return r;
    r = readAuthenticatedSafe(content);
    if (!r) return r;

    // A key without a friendly name (openssl pkcs12 -export without -name)
    // is called by its number, as keytool lists it.
    std::vector<std::string> aliases;
    // The counter rises only for unnamed keys: keys [unnamed, "b", unnamed] are offered as "1",
    // "b", "2".
    int unnamed = 0;
    for (const auto &k : keys_)
        aliases.push_back(k.alias.empty() ? std::to_string(++unnamed) : k.alias);
    std::size_t index = 0;
    // r is reused to carry chooseKey's failure, aliases listed for a miss included.
    if (!chooseKey(aliases, certificateAliases_, alias, index, r)) return r;
    Pkcs12Key &key = keys_[index];
    // A shrouded key is opened only once chosen, so keys that are not chosen are never decrypted.
    // Its two parts are the encodings readBag already read as a SEQUENCE and an OCTET STRING,
    // parsed again with key.offset as the base for error offsets.
    if (key.pkcs8.empty()) {
        // EncryptedPrivateKeyInfo: the algorithm and the sealed key.
        der::Reader alg(key.algorithm.data(), key.algorithm.size(), key.offset);
        der::Element algorithm, sealed;
        alg.next(algorithm);
        der::Reader s(key.sealed.data(), key.sealed.size(), key.offset);
        s.next(sealed);
        r = decrypt(algorithm, sealed, key.pkcs8);
        if (!r) return r;
    }
    // macChecked_ tells makeIdentity whether the password is already proven; without a MAC, a key
    // that does not read counts as a wrong password.
    return makeIdentity(key.pkcs8, certificates_, macChecked_, out);
}

// MacData is SEQUENCE { DigestInfo { AlgorithmIdentifier, digest }, macSalt, iterations DEFAULT 1
// }.
KeystoreResult Pkcs12Reader::checkMac(der::Reader &pfx, const der::Element &authSafeContent) {
    if (pfx.atEnd()) return {}; // no MAC: the key's padding is the only check left
    der::Element macData, digestInfo, algorithm, algorithmOid, digest, salt, iterations;
    if (!pfx.expect(der::kSequence, macData)) return damaged(pfx, "the MAC");
    der::Reader m(macData);
    if (!m.expect(der::kSequence, digestInfo) || !m.expect(der::kOctetString, salt))
        return damaged(m, "the MAC");
    // The iteration count defaults to 1 when absent.
    unsigned long count = 1;
    if (!m.atEnd()) {
        if (!m.expect(der::kInteger, iterations)) return damaged(m, "the MAC");
        if (!iterationCount(iterations, count))
            return failure(KeystoreError::Damaged, "a MAC iteration count below 1",
                           iterations.offset);
    }
    if (count > kMaxKeystoreIterations) return tooManyIterations(iterations.offset);
    der::Reader d(digestInfo);
    if (!d.expect(der::kSequence, algorithm) || !d.expect(der::kOctetString, digest))
        return damaged(d, "the MAC");
    der::Reader alg(algorithm);
    if (!alg.expect(der::kOid, algorithmOid)) return damaged(alg, "the MAC");
    crypto::Hash h;
    if (!hashOfOid(der::oidText(algorithmOid), h))
        return failure(KeystoreError::Unsupported,
                       "a MAC of the algorithm " + der::oidText(algorithmOid),
                       algorithmOid.offset);
    Bytes data;
    std::string error;
    // The MAC covers the content octets of the AuthenticatedSafe, the joined pieces when the OCTET
    // STRING is constructed.
    if (!octets(authSafeContent, data, error))
        return failure(KeystoreError::Damaged, "the AuthenticatedSafe: " + error,
                       authSafeContent.offset);
    // The MAC key is as long as the hash output, derived by the PKCS#12 KDF with the Mac purpose
    // from the password as bmpPassword encodes it.
    const Bytes key = crypto::pkcs12Kdf(h, crypto::bmpPassword(password_), salt.bytes(), count,
                                        crypto::Pkcs12Purpose::Mac, crypto::hashSize(h));
    if (!crypto::sameBytes(crypto::hmac(h, key, data.data(), data.size()), digest.bytes()))
        return failure(KeystoreError::WrongPassword,
                       "the keystore's MAC does not check with this password (or the file was "
                       "changed)");
    macChecked_ = true;
    return {};
}

// The decoded octets go into plainParts_ before parsing, because the elements read from them are
// used while the bags are gathered.
KeystoreResult Pkcs12Reader::readAuthenticatedSafe(const der::Element &content) {
    Bytes data;
    std::string error;
    if (!octets(content, data, error))
        return failure(KeystoreError::Damaged, "the AuthenticatedSafe: " + error, content.offset);
    // The elements found below point into data; it stays with the other parts.
    plainParts_.push_back(std::move(data));
    const Bytes &safe = plainParts_.back();
    // base makes error offsets count from the content's place in the file.
    const std::size_t base = content.contentOffset();
    der::Reader top(safe.data(), safe.size(), base);
    der::Element infos;
    if (!top.expect(der::kSequence, infos)) return damaged(top, "the AuthenticatedSafe");
    der::Reader r(infos);
    // Each ContentInfo is plain data (SafeContents as they stand) or EncryptedData (SafeContents
    // after decryption); enveloped data and any other type are refused.
    while (!r.atEnd()) {
        der::Element info, type, wrapper, inner;
        if (!r.expect(der::kSequence, info)) return damaged(r, "a ContentInfo");
        der::Reader i(info);
        if (!i.expect(der::kOid, type) || !i.expect(der::contextTag(0, true), wrapper))
            return damaged(i, "a ContentInfo");
        der::Reader w(wrapper);
        if (!w.next(inner)) return damaged(w, "a ContentInfo");
        const std::string name = der::oidText(type);
        if (name == kOidData) {
            Bytes contents;
            if (!octets(inner, contents, error))
                return failure(KeystoreError::Damaged, "a ContentInfo: " + error, inner.offset);
            // Kept in plainParts_ before readSafeContents, so bag elements pointing into it stay
            // valid.
            plainParts_.push_back(std::move(contents));
            const Bytes &part = plainParts_.back();
            KeystoreResult res =
                readSafeContents(part.data(), part.size(), inner.contentOffset(), 0);
            if (!res) return res;
        } else if (name == kOidEncryptedData) {
            // EncryptedData { version,
            //                 EncryptedContentInfo { type, algorithm, [0] IMPLICIT data } }
            der::Element version, eci, contentType, algorithm, sealed;
            der::Reader e(inner);
            // The EncryptedData must be a SEQUENCE before its fields are read.
            if (inner.tag != der::kSequence)
                return failure(KeystoreError::Damaged, "an EncryptedData", inner.offset);
            if (!e.expect(der::kInteger, version) || !e.expect(der::kSequence, eci))
                return damaged(e, "an EncryptedData");
            der::Reader c(eci);
            if (!c.expect(der::kOid, contentType) || !c.expect(der::kSequence, algorithm))
                return damaged(c, "an EncryptedData");
            if (!c.next(sealed)) return damaged(c, "an EncryptedData");
            // encryptedContent is [0] IMPLICIT, so it may come primitive or constructed like an
            // OCTET STRING.
            if (sealed.tag != der::contextTag(0, false) && sealed.tag != der::contextTag(0, true))
                return failure(KeystoreError::Damaged, "an EncryptedData without its content",
                               sealed.offset);
            der::Element asOctets = sealed;
            // Retagged as the OCTET STRING of the same form, so octets() inside decrypt() accepts
            // it and joins constructed pieces.
            asOctets.tag = sealed.constructed() ? (der::kOctetString | 0x20) : der::kOctetString;
            Bytes plain;
            KeystoreResult res = decrypt(algorithm, asOctets, plain);
            if (!res) return res;
            plainParts_.push_back(std::move(plain));
            const Bytes &part = plainParts_.back();
            // Offsets inside decrypted data count from the start of the sealed part.
            res = readSafeContents(part.data(), part.size(), sealed.contentOffset(), 0);
            if (!res) {
                // Without a MAC, what a wrong password decrypts to is noise.
                if (!macChecked_ && res.error == KeystoreError::Damaged)
                    return failure(KeystoreError::WrongPassword, res.detail, res.offset);
                return res;
            }
        } else if (name == kOidEnvelopedData) {
            return failure(KeystoreError::Unsupported, "a PFX in public-key privacy mode",
                           type.offset);
        } else {
            return failure(KeystoreError::Unsupported, "a ContentInfo of the type " + name,
                           type.offset);
        }
    }
    return {};
}

KeystoreResult Pkcs12Reader::readSafeContents(const std::uint8_t *data, std::size_t size,
                                              std::size_t base, int depth) {
    // Top-level SafeContents are depth 0 and each SafeContentsBag adds 1, so depths 0 to 4 are
    // read and depth 5 is refused.
    if (depth > kMaxDepth)
        return failure(KeystoreError::Unsupported, "SafeContents nested too deep", base);
    der::Reader top(data, size, base);
    der::Element bags, bag;
    if (!top.expect(der::kSequence, bags)) return damaged(top, "the SafeContents");
    der::Reader r(bags);
    while (!r.atEnd()) {
        if (!r.expect(der::kSequence, bag)) return damaged(r, "a SafeBag");
        KeystoreResult res = readBag(bag, depth);
        if (!res) return res;
    }
    return {};
}

// SafeBag is SEQUENCE { bagId, [0] EXPLICIT bagValue, bagAttributes SET OPTIONAL }.
KeystoreResult Pkcs12Reader::readBag(const der::Element &bag, int depth) {
    der::Reader b(bag);
    der::Element id, wrapper, value, attributes;
    if (!b.expect(der::kOid, id) || !b.expect(der::contextTag(0, true), wrapper))
        return damaged(b, "a SafeBag");
    der::Reader w(wrapper);
    if (!w.next(value)) return damaged(w, "a SafeBag");
    std::string alias;
    // Only friendlyName is used, from the first value of its set; other attributes are skipped,
    // and if friendlyName appears twice the later one wins.
    if (b.nextIs(der::kSet)) {
        b.next(attributes);
        der::Reader as(attributes);
        der::Element attribute, type, values, first;
        while (!as.atEnd()) {
            if (!as.expect(der::kSequence, attribute)) return damaged(as, "a bag attribute");
            der::Reader at(attribute);
            if (!at.expect(der::kOid, type) || !at.expect(der::kSet, values))
                return damaged(at, "a bag attribute");
            der::Reader vs(values);
            if (der::oidText(type) == kOidFriendlyName && vs.next(first))
                der::stringText(first, alias);
        }
    }
    const std::string name = der::oidText(id);
    if (name == kOidKeyBag || name == kOidShroudedKeyBag) {
        if (value.tag != der::kSequence)
            return failure(KeystoreError::Damaged, "a key bag", value.offset);
        Pkcs12Key key;
        key.alias = alias;
        key.offset = value.offset;
        if (name == kOidKeyBag) {
            // A plain key bag holds the PrivateKeyInfo itself; its full encoding is kept.
            key.pkcs8 = value.encoded();
        } else {
            // A shrouded bag holds an EncryptedPrivateKeyInfo; both parts are kept encoded and
            // decrypted in read() only if this key is chosen.
            der::Reader k(value);
            der::Element algorithm, sealed;
            if (!k.expect(der::kSequence, algorithm) || !k.expect(der::kOctetString, sealed))
                return damaged(k, "a shrouded key");
            key.algorithm = algorithm.encoded();
            key.sealed = sealed.encoded();
            key.offset = algorithm.offset;
        }
        keys_.push_back(std::move(key));
    } else if (name == kOidCertBag) {
        der::Reader c(value);
        der::Element certId, certWrapper, certOctets;
        if (value.tag != der::kSequence || !c.expect(der::kOid, certId) ||
            !c.expect(der::contextTag(0, true), certWrapper))
            return damaged(c, "a certificate bag");
        // Other kinds of certificates (SDSI) are of no use for signing.
        if (der::oidText(certId) != kOidX509Certificate) return {};
        der::Reader cw(certWrapper);
        if (!cw.expect(der::kOctetString, certOctets)) return damaged(cw, "a certificate bag");
        // The certificate's DER from its OCTET STRING.
        certificates_.push_back(certOctets.bytes());
        // Every named certificate is listed, whether or not a key carries the same name.
        if (!alias.empty()) certificateAliases_.push_back(alias);
    } else if (name == kOidSafeContentsBag) {
        // The whole encoding (header and content) of the value is passed, so readSafeContents can
        // expect the SEQUENCE itself.
        return readSafeContents(value.content - value.headerSize, value.headerSize + value.length,
                                value.offset, depth + 1);
    }
    // CRLs and secret keys are no signing keys.
    return {};
}

// The algorithm is AlgorithmIdentifier { oid, params SEQUENCE }; on success plain holds the
// decrypted data, on failure the result says what failed and where.
KeystoreResult Pkcs12Reader::decrypt(const der::Element &algorithm, const der::Element &sealed,
                                     Bytes &plain) const {
    der::Reader a(algorithm);
    der::Element algorithmOid, params;
    if (!a.expect(der::kOid, algorithmOid) || !a.expect(der::kSequence, params))
        return damaged(a, "an encryption algorithm");
    const std::string name = der::oidText(algorithmOid);
    Bytes data;
    std::string error;
    if (!octets(sealed, data, error))
        return failure(KeystoreError::Damaged, "encrypted data: " + error, sealed.offset);
    // Each accepted path sets the cipher; this value is only a starting one.
    crypto::Cipher cipher = crypto::Cipher::Aes256;
    Bytes key, iv;
    der::Reader p(params);
    // Older PBE: key and IV both come from the PKCS#12 KDF with SHA-1, from the same salt and
    // count but with different purposes, sized for the cipher.
    if (name == kOidPbeSha1TripleDes || name == kOidPbeSha1Rc2_40) {
        // PKCS#12 KDF: params SEQUENCE { salt, iterations }.
        der::Element salt, iterations;
        if (!p.expect(der::kOctetString, salt) || !p.expect(der::kInteger, iterations))
            return damaged(p, "the PBE parameters");
        unsigned long count = 0;
        if (!iterationCount(iterations, count))
            return failure(KeystoreError::Damaged, "an iteration count below 1", iterations.offset);
        if (count > kMaxKeystoreIterations) return tooManyIterations(iterations.offset);
        cipher = name == kOidPbeSha1TripleDes ? crypto::Cipher::TripleDes : crypto::Cipher::Rc2_40;
        const Bytes pw = crypto::bmpPassword(password_);
        key = crypto::pkcs12Kdf(crypto::Hash::Sha1, pw, salt.bytes(), count,
                                crypto::Pkcs12Purpose::Key, crypto::cipherKeySize(cipher));
        iv = crypto::pkcs12Kdf(crypto::Hash::Sha1, pw, salt.bytes(), count,
                               crypto::Pkcs12Purpose::Iv, crypto::cipherBlockSize(cipher));
    } else if (name == kOidPbes2) {
        der::Element kdf, kdfOid, kdfParams, scheme, schemeOid, ivElement;
        if (!p.expect(der::kSequence, kdf) || !p.expect(der::kSequence, scheme))
            return damaged(p, "the PBES2 parameters");
        der::Reader k(kdf);
        if (!k.expect(der::kOid, kdfOid) || !k.expect(der::kSequence, kdfParams))
            return damaged(k, "the PBES2 parameters");
        if (der::oidText(kdfOid) != kOidPbkdf2)
            return failure(KeystoreError::Unsupported,
                           "the key derivation " + der::oidText(kdfOid), kdfOid.offset);
        der::Reader s(scheme);
        if (!s.expect(der::kOid, schemeOid) || !s.expect(der::kOctetString, ivElement))
            return damaged(s, "the PBES2 encryption scheme");
        const std::string schemeName = der::oidText(schemeOid);
        if (schemeName == kOidAes128Cbc) cipher = crypto::Cipher::Aes128;
        else if (schemeName == kOidAes192Cbc) cipher = crypto::Cipher::Aes192;
        else if (schemeName == kOidAes256Cbc) cipher = crypto::Cipher::Aes256;
        else if (schemeName == kOidDesEde3Cbc) cipher = crypto::Cipher::TripleDes;
        else
            return failure(KeystoreError::Unsupported, "the encryption " + schemeName,
                           schemeOid.offset);
        iv = ivElement.bytes();
        // PBKDF2-params: salt, iterationCount, keyLength OPTIONAL, prf DEFAULT hmacWithSHA1.
        der::Reader kp(kdfParams);
        der::Element salt, iterations, keyLength, prf, prfOid;
        if (!kp.expect(der::kOctetString, salt) || !kp.expect(der::kInteger, iterations))
            return damaged(kp, "the PBKDF2 parameters");
        unsigned long count = 0;
        if (!iterationCount(iterations, count))
            return failure(KeystoreError::Damaged, "an iteration count below 1", iterations.offset);
        if (count > kMaxKeystoreIterations) return tooManyIterations(iterations.offset);
        // An explicit key length must equal the cipher's: 32 for AES-256, for instance.
        if (kp.nextIs(der::kInteger)) {
            kp.next(keyLength);
            long long n = 0;
            if (!der::smallInteger(keyLength, n) ||
                n != static_cast<long long>(crypto::cipherKeySize(cipher)))
                return failure(KeystoreError::Damaged, "a key length that does not fit the cipher",
                               keyLength.offset);
        }
        // SHA-1 unless a prf is given.
        crypto::Hash prfHash = crypto::Hash::Sha1;
        if (!kp.atEnd()) {
            if (!kp.expect(der::kSequence, prf)) return damaged(kp, "the PBKDF2 parameters");
            der::Reader pr(prf);
            if (!pr.expect(der::kOid, prfOid)) return damaged(pr, "the PBKDF2 parameters");
            const std::string prfName = der::oidText(prfOid);
            if (prfName == kOidHmacSha1) prfHash = crypto::Hash::Sha1;
            else if (prfName == kOidHmacSha256) prfHash = crypto::Hash::Sha256;
            else if (prfName == kOidHmacSha512) prfHash = crypto::Hash::Sha512;
            else
                return failure(KeystoreError::Unsupported, "the PBKDF2 function " + prfName,
                               prfOid.offset);
        }
        // PBES2 takes the password as UTF-8, not as the BMPString of the older schemes.
        if (!crypto::pbkdf2(prfHash, Bytes(password_.begin(), password_.end()), salt.bytes(),
                            count, crypto::cipherKeySize(cipher), key))
            return failure(KeystoreError::Damaged, "PBKDF2 parameters the library refuses",
                           kdfParams.offset);
    } else {
        return failure(KeystoreError::Unsupported, "the encryption " + name, algorithmOid.offset);
    }
    // The PKCS#12 KDF path makes the IV at block size already; this check matters for the IV read
    // from PBES2.
    if (iv.size() != crypto::cipherBlockSize(cipher))
        return failure(KeystoreError::Damaged, "an IV of the wrong size", algorithm.offset);
    // CBC data must be at least one whole block: 48 bytes pass for AES with 16-byte blocks, 50 do
    // not.
    if (data.empty() || data.size() % crypto::cipherBlockSize(cipher))
        return failure(KeystoreError::Damaged,
                       "encrypted data of a length that is not whole blocks", sealed.offset);
    // Whatever cbcDecrypt refuses after a successful derivation is put down to the password.
    if (!crypto::cbcDecrypt(cipher, key, iv, data, plain))
        // Even after the MAC: the wizard's one password also opens the key.
        return failure(KeystoreError::WrongPassword,
                       "the encrypted data does not decrypt with this password", sealed.offset);
    return {};
}

} // namespace

// A fresh reader for each call, so no keys, certificates or MAC state carry over between
// keystores.
KeystoreResult readPkcs12(const Bytes &file, const std::string &password,
                          const std::string &alias, SigningIdentity &out) {
    return Pkcs12Reader(file, password).read(alias, out);
}

} // namespace keystore_detail
} // namespace apkweld
