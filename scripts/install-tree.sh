#!/usr/bin/env bash
# Assembles a complete Tansy APK installation for running under Wine on this
# machine: the program, and a tools folder whose console tools are bridges to
# the host's programs (see programs/bridge).
#
#   install-tree.sh PREFIX NATIVE_BUILD WIN_BUILD [--real-adb] [--lng-test FILE]
#
# Idempotent: files are refreshed, the default certificate and key are made
# once per installation and kept.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$1 native=$2 win=$3
shift 3
real_adb=0 lng_test=
while [ $# -gt 0 ]; do
  case "$1" in
    --real-adb) real_adb=1 ;;
    --lng-test) lng_test=$2; shift ;;
    *) echo "install-tree.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

tools=$prefix/tools
cache=$here/build/cache
mkdir -p "$tools" "$cache"

install -m 0644 "$win/TansyAPK.exe" "$prefix/TansyAPK.exe"
# Our licence and the notices of what the installation carries from others.
install -m 0644 "$here/LICENSE" "$here/THIRD-PARTY-NOTICES.md" "$prefix/"
if [ -n "$lng_test" ]; then cp "$lng_test" "$prefix/lng_test.xml"; else rm -f "$prefix/lng_test.xml"; fi

# Console tools: the same bridge under each tool's name.
bridge=$win/programs/bridge/bridge.exe
for t in adb aapt zipalign keytool openssl convert apktool; do
  install -m 0755 "$bridge" "$tools/$t.exe"
done
# The builder is our real Windows program, which builds natively (no Java),
# with libgcrypt's DLLs beside it. The apktool route it can fall back to
# runs java -jar apktool.jar, Java through its bridge below.
install -m 0755 "$win/programs/apkweld/apkweld.exe" "$tools/apkweld.exe"
for dll in libgcrypt-20.dll libgpg-error-0.dll; do
  install -m 0644 "$win/programs/apkweld/$dll" "$tools/$dll"
done
printf '@echo off\r\n"%%~dp0apktool.exe" %%*\r\n' > "$tools/apktool.bat"

# Which host program each bridge runs (the others run the host program of
# their own name, found on the host's PATH).
{
  echo "# Host programs behind the bridges of this folder."
  if [ "$real_adb" = 1 ]; then echo "adb=adb"; else echo "adb=$native/programs/adbemu/adb"; fi
} > "$tools/bridges.txt"

cp -L /usr/share/apktool/apktool-2.7.0.jar "$tools/apktool.jar"

# The command-line build: the Windows console program beside the program,
# and for this machine the native one, whose apkweld sits in tools/ with the
# base APK and the default key it shares with the installation.
install -m 0755 "$win/tansyapk.com" "$prefix/tansyapk.com"
install -m 0755 "$native/tansyapk" "$prefix/tansyapk"
install -m 0755 "$native/programs/apkweld/apkweld" "$tools/apkweld"
# The base APK whose digest the program was built with.
cp "$win/tools/Basic.apk" "$tools/Basic.apk"

# The default certificate and key, made for this installation only.
if [ ! -f "$tools/cert.x509.pem" ] || [ ! -f "$tools/key.pk8" ]; then
  key=$(mktemp)
  openssl req -x509 -newkey rsa:2048 -nodes -days 10000 -subj "/CN=Tansy APK default key" \
    -keyout "$key" -out "$tools/cert.x509.pem" 2>/dev/null
  openssl pkcs8 -topk8 -inform PEM -outform DER -nocrypt -in "$key" -out "$tools/key.pk8"
  rm -f "$key"
fi

# The five web files of the HX companion library. jQuery 2.1.1 is the npm
# registry's package, fetched as npm would and checked against the digest the
# registry gives for it (dist.integrity), so that npm itself is not needed.
if [ ! -f "$cache/jquery-2.1.1.tgz" ]; then
  python3 - "$cache/jquery-2.1.1.tgz" <<'PY'
import base64, hashlib, sys, urllib.request
url = 'https://registry.npmjs.org/jquery/-/jquery-2.1.1.tgz'
integrity = 'y+iOyLV9My82vtN1cc96DLlklSv15h5Jjug52TK+vXmgtN/dE89WvmP1W/g7lL+RWFzdsTmBwJgX/yf4RY9mPA=='
data = urllib.request.urlopen(url, timeout=120).read()
if base64.b64encode(hashlib.sha512(data).digest()).decode() != integrity:
    sys.exit(url + ': the download is not the published package (its SHA-512 differs)')
with open(sys.argv[1] + '.part', 'wb') as f:
    f.write(data)
PY
  mv "$cache/jquery-2.1.1.tgz.part" "$cache/jquery-2.1.1.tgz"
fi
tar -xzf "$cache/jquery-2.1.1.tgz" -C "$cache" package/dist/jquery.min.js
cp "$cache/package/dist/jquery.min.js" "$tools/jquery-2.1.1.min.js"
# jQuery Mobile 1.4.5 is not on the npm registry; Debian packages it.
cp /usr/share/javascript/jquery-mobile/jquery.mobile-1.4.5.min.js "$tools/"
cp /usr/share/javascript/jquery-mobile/jquery.mobile-1.4.5.min.css "$tools/"
cp "$here/resources/web/basic.js" "$here/resources/web/styles.css" "$tools/"

# Files the program only checks for; nothing uses them under Wine.
for f in AdbWinApi.dll AdbWinUsbApi.dll signapk.bat signapk.jar jli.dll ssleay32.dll \
         libeay32.dll pemcleave.exe; do
  printf 'Placeholder of Tansy APK under Wine: %s is only checked for and never used here.\r\n' \
    "$f" > "$tools/$f"
done
echo "$prefix"
