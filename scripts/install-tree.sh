#!/usr/bin/env bash
# Assembles a complete Tansy APK installation for running under Wine on this
# machine: the program, and a tools folder whose console tools are bridges to
# the host's programs (see programs/bridge).
#
#   install-tree.sh PREFIX NATIVE_BUILD WIN_BUILD [--real-adb] [--lng-test FILE]
#
# Idempotent: files are refreshed. The installation holds the files the
# program needs (config/install_layout.h, printed by installation-files), the
# optional apktool.jar of the apktool route, and for the tests a few bridges;
# no placeholder and no key: the default key is the user's, made by apkweld
# in the settings folder on first need.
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

# Console tools: the same bridge under each tool's name. adb is the one the
# program runs; aapt and keytool serve the tests only (they look into the
# APKs and keystores made), the program never starts them.
bridge=$win/programs/bridge/bridge.exe
for t in adb aapt keytool; do
  install -m 0755 "$bridge" "$tools/$t.exe"
done
# Tools of earlier trees the program no longer has any use for.
rm -f "$tools"/{zipalign,openssl,convert,apktool}.exe "$tools/apktool.bat"
# The builder is our real Windows program, which builds natively (no Java),
# with libgcrypt's DLLs beside it. The apktool route it can fall back to
# runs java -jar apktool.jar, with a Java of the machine's (under Wine the
# bridge java.exe that ./dev puts in the prefix's Windows folder).
install -m 0755 "$win/programs/apkweld/apkweld.exe" "$tools/apkweld.exe"
for dll in libgcrypt-20.dll libgpg-error-0.dll; do
  install -m 0644 "$win/programs/apkweld/$dll" "$tools/$dll"
done

# Which host program each bridge runs (the others run the host program of
# their own name, found on the host's PATH).
{
  echo "# Host programs behind the bridges of this folder."
  if [ "$real_adb" = 1 ]; then echo "adb=adb"; else echo "adb=$native/programs/adbemu/adb"; fi
} > "$tools/bridges.txt"

# apktool.jar for "java -jar": Debian splits apktool into a launcher jar
# without a Main-Class and the jars of its libraries, so they are merged into
# one runnable jar (made once, kept in the cache).
apktool_jar=$cache/apktool-merged.jar
if [ ! -f "$apktool_jar" ]; then
  merge=$(mktemp -d)
  for jar in /usr/share/apktool/*.jar; do
    [ "$(basename "$jar")" = "apktool-2.7.0.jar" ] && continue
    # Signatures would no longer match; META-INF/services stays (the XML
    # parser of apktool is found through it).
    unzip -qo "$(readlink -f "$jar")" -d "$merge" -x 'META-INF/MANIFEST.MF' 'META-INF/*.SF' \
      'META-INF/*.RSA' 'META-INF/*.DSA' >/dev/null 2>&1
  done
  mkdir -p "$merge/META-INF"
  printf 'Manifest-Version: 1.0\r\nMain-Class: brut.apktool.Main\r\n\r\n' > "$merge/META-INF/MANIFEST.MF"
  ( cd "$merge" && zip -qr -X "$apktool_jar.part" META-INF/MANIFEST.MF . )
  mv "$apktool_jar.part" "$apktool_jar"
  rm -rf "$merge"
fi
cp "$apktool_jar" "$tools/apktool.jar"

# The command-line build: the Windows console program beside the program,
# and for this machine the native one, whose apkweld sits in tools/ with the
# base APK.
install -m 0755 "$win/tansyapk.com" "$prefix/tansyapk.com"
install -m 0755 "$native/tansyapk" "$prefix/tansyapk"
install -m 0755 "$native/programs/apkweld/apkweld" "$tools/apkweld"
# The base APK whose digest the program was built with.
cp "$win/tools/Basic.apk" "$tools/Basic.apk"

# No default key: an older tree's pair is left where it is, for apkweld to
# move into the user's settings folder on its first build.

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

# Placeholders of earlier trees (files the program used to check for).
rm -f "$tools"/{AdbWinApi.dll,AdbWinUsbApi.dll,signapk.bat,signapk.jar,jli.dll,ssleay32.dll} \
  "$tools"/{libeay32.dll,pemcleave.exe}
echo "$prefix"
