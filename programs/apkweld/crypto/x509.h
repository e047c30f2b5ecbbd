// X.509 certificates as far as signing an APK needs them: the parts a
// signature block names (issuer, serial number, public key), PEM armour, and
// the self-signed certificate of the default key; and the signing identity,
// a key with its certificate chain.
#pragma once

#include "crypto/crypto.h"

#include <string>
#include <vector>

namespace apkweld {

struct Certificate {
    Bytes der;                  // the whole certificate
    Bytes issuer;               // DER Name
    Bytes subject;              // DER Name
    Bytes serialNumber;         // DER INTEGER, whole TLV
    Bytes subjectPublicKeyInfo; // DER
    Bytes tbs;                  // DER TBSCertificate, what the issuer signed
    Bytes signatureAlgorithm;   // DER AlgorithmIdentifier of the issuer's signature
    Bytes signature;            // the issuer's signature (BIT STRING content)
};

// Reads a DER certificate; `error` names what is wrong and where.
bool parseCertificate(const Bytes &der, Certificate &out, std::string &error);

// The first block "-----BEGIN <label>-----" ... "-----END <label>-----" of a
// PEM text, decoded. False when there is none or its Base64 is broken.
bool pemToDer(const std::string &pemText, const std::string &label, Bytes &der);
// PEM armour with lines of 64 characters and a final line break.
std::string derToPem(const Bytes &der, const std::string &label);

// A DER Name as text the way keytool and apksigner print it (RFC 2253: the
// last RDN first, "CN=Ann, O=Org, C=CH"); attributes without a short name by OID.
std::string nameText(const Bytes &name);

// A self-signed certificate (version 3) for `key` with the subject and issuer
// CN=commonName, valid from now for `days` days, a random serial number and
// signed with SHA-256.
bool makeSelfSignedCertificate(const crypto::PrivateKey &key, const std::string &commonName,
                               int days, Certificate &out, std::string &error);

// A signer: its key and its certificate chain, however they were read.
struct SigningIdentity {
    crypto::PrivateKey key;
    std::vector<Certificate> chain; // the signer's certificate first
};

} // namespace apkweld
