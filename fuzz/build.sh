#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UBSan)
# in OUT (default build/fuzz), and the generated seeds beside them.
# See fuzz/README.md; ./dev fuzz builds and runs them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$here/build/fuzz}
mkdir -p "$out"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=$here CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
cmake --build "$out" -j "${TANSY_FUZZ_JOBS:-2}"

# The project file seeds are written here rather than kept as binary files:
# a project of each version, with and without a file list.
seeds="$out/seeds/load_project_fuzz"
mkdir -p "$seeds"
python3 - "$seeds" <<'PY'
import os, struct, sys
out = sys.argv[1]
def project(version, files, app_size):
    b = struct.pack('<i', 1)
    if files is None:
        b += struct.pack('<i', -1)
    else:
        b += struct.pack('<i', len(files))
        for f in files:
            b += struct.pack('<H', len(f)) + f
    b += bytes([version])
    app = bytearray(2760)
    app[0:5] = b'Snake'
    app[1820:1823] = b'pw1'
    return b + bytes(app[:app_size]) + bytes(569)
files = [b'0nuv-basic/source/snake.bas', b'1nuv-basic/data/']
for name, data in {
    'v3': project(3, files, 2760), 'v3-nolist': project(3, None, 2760),
    'v2': project(2, files, 2756), 'v1': project(1, [], 2752), 'v4': project(4, files, 0),
}.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

# Keystore seeds, made with the host's keytool and openssl once per build
# folder (a Java start costs seconds): JKS, PKCS12 of keytool, openssl pkcs12
# (current and -legacy; keytool's legacy form insists on 50000 rounds), one
# with two keys. One round of each key derivation, so that the fuzzer's inputs get
# past them quickly; the password is the fuzz target's.
seeds="$out/seeds/keystore_fuzz"
if [ ! -f "$seeds/.made" ]; then
  rm -rf "$seeds" && mkdir -p "$seeds"
  work=$(mktemp -d)
  pw=fuzzer
  seed_run() {
    "$@" >>"$work/log" 2>&1 || { cat "$work/log" >&2; rm -rf "$work" "$seeds"; exit 1; }
  }
  one_round=(-J-Dkeystore.pkcs12.keyPbeIterationCount=1 -J-Dkeystore.pkcs12.certPbeIterationCount=1
             -J-Dkeystore.pkcs12.macIterationCount=1)
  from_openssl=(-importkeystore -noprompt -srckeystore "$seeds/openssl-ec.p12" -srcstoretype PKCS12
                -srcstorepass $pw -deststorepass $pw -destkeypass $pw)
  seed_run openssl req -x509 -nodes -newkey ec -pkeyopt ec_paramgen_curve:P-256 -days 30 \
    -subj /CN=Fuzz -keyout "$work/ec.key" -out "$work/ec.crt"
  seed_run openssl req -x509 -nodes -newkey rsa:1024 -days 30 -subj /CN=Fuzz \
    -keyout "$work/rsa.key" -out "$work/rsa.crt"
  seed_run openssl pkcs12 -export -noiter -nomaciter -inkey "$work/ec.key" -in "$work/ec.crt" \
    -name fuzz -passout pass:$pw -out "$seeds/openssl-ec.p12"
  seed_run openssl pkcs12 -export -legacy -noiter -nomaciter -inkey "$work/rsa.key" \
    -in "$work/rsa.crt" -name fuzz -passout pass:$pw -out "$seeds/openssl-legacy-rsa.p12"
  seed_run keytool "${from_openssl[@]}" -destkeystore "$seeds/keytool-ec.jks" -deststoretype JKS
  seed_run keytool "${one_round[@]}" "${from_openssl[@]}" -destkeystore "$seeds/keytool-ec.p12" \
    -deststoretype PKCS12
  cp "$seeds/keytool-ec.jks" "$seeds/two-keys.jks"
  seed_run keytool -genkeypair -alias second -keyalg EC -groupname secp256r1 -validity 30 \
    -dname CN=Second -keystore "$seeds/two-keys.jks" -storetype JKS -storepass $pw -keypass $pw
  rm -rf "$work"
  touch "$seeds/.made"
fi

# The DEX seeds: the test base APK's code and the DEX tests' fixture,
# assembled by the host's smali (which comes with apktool).
seeds="$out/seeds/dex_fuzz"
mkdir -p "$seeds"
if command -v smali >/dev/null 2>&1; then
  [ -s "$seeds/base.dex" ] || smali a -o "$seeds/base.dex" "$here/programs/basicapk/src/smali"
  [ -s "$seeds/rich.dex" ] || smali a --api 28 -o "$seeds/rich.dex" "$here/tests/fixtures/dex/smali"
fi
