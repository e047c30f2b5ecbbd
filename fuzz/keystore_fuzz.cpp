// libFuzzer target for apkweld's keystore readers (JKS and PKCS#12, the
// user's own files): any bytes are read or refused with a message and the
// detail of what failed; a keystore that is read gives a key and the
// certificate that holds its public key.
#include "keys/keystore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const apkweld::Bytes file(data, data + size);
    // The password of the seeds (fuzz/build.sh), so that the fuzzer gets
    // past the integrity checks; and one alias of the several-keys seed.
    for (const char* alias : {"", "second"}) {
        apkweld::SigningIdentity id;
        const apkweld::KeystoreResult r = apkweld::readKeystore(file, "fuzzer", alias, id);
        if (!r) {
            if (r.message.empty() || id.key.valid()) __builtin_trap();
            continue;
        }
        if (!id.key.valid() || id.chain.empty() ||
            id.chain[0].subjectPublicKeyInfo != id.key.subjectPublicKeyInfo())
            __builtin_trap();
    }
    return 0;
}
