#!/usr/bin/env bash
# Builds the test base APK from its apktool source:
#   make_basic_apk.sh <source folder> <work folder> <output apk>
# apktool writes its intermediates into the folder it builds, so the source
# is copied first. The signing key is made here on first use and lives only
# in the build folder.
set -euo pipefail
src=$1 work=$2 out=$3
rm -rf "$work/src" "$work/unsigned.apk" "$work/aligned.apk"
mkdir -p "$work" "$(dirname "$out")"
cp -r "$src" "$work/src"
apktool b -q -o "$work/unsigned.apk" "$work/src" 2>&1 | grep -v 'defaulting to \$PATH binary' || true
[ -f "$work/unsigned.apk" ] || { echo "apktool did not build the base APK" >&2; exit 1; }
zipalign -f -p 4 "$work/unsigned.apk" "$work/aligned.apk"
if [ ! -f "$work/key.pk8" ] || [ ! -f "$work/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 10000 -subj "/CN=NUV-BASIC test base" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
  openssl pkcs8 -topk8 -nocrypt -inform PEM -outform DER -in "$work/key.pem" -out "$work/key.pk8"
  rm -f "$work/key.pem"
fi
apksigner sign --key "$work/key.pk8" --cert "$work/cert.pem" --out "$out.part" "$work/aligned.apk"
mv -f "$out.part" "$out"
rm -f "$out.part.idsig" "$out.idsig"
