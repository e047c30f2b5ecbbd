#!/usr/bin/env bash
# Builds the project file fuzzer with clang's libFuzzer, AddressSanitizer and
# UBSan. Not part of CI; see fuzz/README.md.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$here/build/fuzz}
mkdir -p "$out"
clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$here/src" \
  "$here/fuzz/load_project_fuzz.cpp" \
  "$here/src/project/project_file.cpp" "$here/src/project/project.cpp" \
  "$here/src/project/password_field.cpp" "$here/src/analysis/permissions.cpp" \
  "$here/src/common/text.cpp" "$here/src/platform/files.cpp" \
  "$here/src/platform/files_posix.cpp" "$here/src/platform/data_protection_posix.cpp" \
  -o "$out/load_project_fuzz"
echo "$out/load_project_fuzz"

# A few seeds: a project of each version, with and without a file list.
seeds="$out/seeds"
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
echo "seeds in $seeds"
