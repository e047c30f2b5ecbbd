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

# The DEX seeds: the test base APK's code and the DEX tests' fixture,
# assembled by the host's smali (which comes with apktool).
seeds="$out/seeds/dex_fuzz"
mkdir -p "$seeds"
if command -v smali >/dev/null 2>&1; then
  [ -s "$seeds/base.dex" ] || smali a -o "$seeds/base.dex" "$here/programs/basicapk/src/smali"
  [ -s "$seeds/rich.dex" ] || smali a --api 28 -o "$seeds/rich.dex" "$here/tests/fixtures/dex/smali"
fi
