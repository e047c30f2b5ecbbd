#!/usr/bin/env bash
# Makes the release packages of Tansy APK from the 64-bit Windows build:
#
#   release.sh OUT WIN_BUILD [VERSION]
#
# writes OUT/TansyAPK-VERSION-x64.msi (a per-user Windows Installer package),
# OUT/TansyAPK-VERSION-x64.zip (the same tree, portable) and OUT/SHA256SUMS,
# and prints their paths. VERSION, when given, must be the program's own
# (kProgramVersion in src/config/install_layout.h, without its "v"): the
# package and the program never name different versions.
#
# The tree holds only what a Windows user runs: the program, the
# command-line build, apkweld with libgcrypt's DLLs, the base APK, the web
# files and the licences. No bridge, stand-in, test program, key or Linux
# file. Every program is stripped.
#
# Signing, optional: with TANSY_SIGN_CERT (a PKCS#12 file) and
# TANSY_SIGN_PASSWORD_FILE (a file holding its password) set, the programs
# and the MSI are signed with osslsigncode (TANSY_SIGN_TIMESTAMP, an RFC 3161
# time-stamp server, is added when set). Without them the release is
# unsigned. See docs/release.md.
#
# Two switches for the tests: TANSY_RELEASE_MSI_VERSION packs the staged
# tree under another package version (a "newer" package for the upgrade
# test), TANSY_RELEASE_STAGE_ONLY=1 stops after staging.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:?usage: release.sh OUT WIN_BUILD [VERSION]}
win=${2:?usage: release.sh OUT WIN_BUILD [VERSION]}
asked=${3:-}

die() { echo "release.sh: $*" >&2; exit 1; }
# Absolute, since the packing steps work inside the staging folder.
mkdir -p "$out"
out=$(cd "$out" && pwd)
win=$(cd "$win" && pwd) || die "no build folder $2"

# The program's version, from its one place.
version=$(sed -n 's/.*kProgramVersion = "v\([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\)".*/\1/p' \
  "$here/src/config/install_layout.h")
[ -n "$version" ] || die "no kProgramVersion = \"vYYYY-MM-DD\" in src/config/install_layout.h"
if [ -n "$asked" ] && [ "$asked" != "$version" ] && [ "$asked" != "v$version" ]; then
  die "the program's version is $version (kProgramVersion in src/config/install_layout.h); change it there to release $asked"
fi
# Windows Installer compares versions as major.minor.build with a major of
# at most 255: the year less 2000, the month and the day.
msi_date=${TANSY_RELEASE_MSI_VERSION:-$version}
IFS=- read -r y m d <<<"$msi_date"
msi_version=$((10#$y - 2000)).$((10#$m)).$((10#$d))
name=TansyAPK-$msi_date-x64

stage=$out/stage/TansyAPK
rm -rf "$out/stage"
mkdir -p "$stage/tools" "$stage/licenses" "$out"

#--- the tree ------------------------------------------------------------------
need() { [ -f "$1" ] || die "$1 is missing: build the 64-bit Windows program first (./dev win)"; }
for f in "$win/TansyAPK.exe" "$win/tansyapk.com" "$win/programs/apkweld/apkweld.exe" \
         "$win/programs/apkweld/libgcrypt-20.dll" "$win/programs/apkweld/libgpg-error-0.dll" \
         "$win/tools/Basic.apk"; do
  need "$f"
done
strip=x86_64-w64-mingw32-strip
install -m 0644 "$win/TansyAPK.exe" "$win/tansyapk.com" "$stage/"
install -m 0644 "$win/programs/apkweld/apkweld.exe" "$win/programs/apkweld/libgcrypt-20.dll" \
  "$win/programs/apkweld/libgpg-error-0.dll" "$stage/tools/"
for f in "$stage"/*.exe "$stage"/*.com "$stage"/tools/*.exe "$stage"/tools/*.dll; do
  "$strip" --strip-unneeded "$f"
done
cp "$win/tools/Basic.apk" "$stage/tools/Basic.apk"

# The five web files of the HX companion library (as in scripts/install-tree.sh).
cache=$here/build/cache
mkdir -p "$cache"
if [ ! -f "$cache/jquery-2.1.1.tgz" ]; then
  ( cd "$cache" && npm pack --silent jquery@2.1.1 >/dev/null )
fi
tar -xzf "$cache/jquery-2.1.1.tgz" -C "$cache" package/dist/jquery.min.js
cp "$cache/package/dist/jquery.min.js" "$stage/tools/jquery-2.1.1.min.js"
cp /usr/share/javascript/jquery-mobile/jquery.mobile-1.4.5.min.js \
   /usr/share/javascript/jquery-mobile/jquery.mobile-1.4.5.min.css "$stage/tools/"
cp "$here/resources/web/basic.js" "$here/resources/web/styles.css" "$stage/tools/"

# Our licence, the notices, and the licence texts the shipped components ask
# to travel with them.
cp "$here/LICENSE" "$stage/LICENSE.txt"
cp "$here/THIRD-PARTY-NOTICES.md" "$stage/THIRD-PARTY-NOTICES.md"
cp /usr/share/common-licenses/LGPL-2.1 "$stage/licenses/LGPL-2.1.txt"
cp /usr/share/doc/libgcrypt-mingw-w64-dev/copyright "$stage/licenses/libgcrypt-copyright.txt"
cp /usr/share/doc/libgpg-error-mingw-w64-dev/copyright "$stage/licenses/libgpg-error-copyright.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licenses/zlib-copyright.txt"
cp /usr/share/doc/libjs-jquery-mobile/copyright "$stage/licenses/jquery-mobile-copyright.txt"
cp /usr/share/doc/libstb-dev/copyright "$stage/licenses/stb-copyright.txt"
cp /usr/share/doc/librapidxml-dev/copyright "$stage/licenses/rapidxml-copyright.txt"
cp /usr/share/doc/libcli11-dev/copyright "$stage/licenses/cli11-copyright.txt"
tar -xzf "$cache/jquery-2.1.1.tgz" -C "$cache" package/MIT-LICENSE.txt
cp "$cache/package/MIT-LICENSE.txt" "$stage/licenses/jquery-MIT-LICENSE.txt"

# Nothing of Linux and nothing but Windows programs among the programs.
while IFS= read -r -d '' f; do
  kind=$(file -b "$f")
  case "$f" in
    *.exe | *.com | *.dll)
      [[ "$kind" == PE32+*x86-64* ]] || die "$f is not a 64-bit Windows program: $kind" ;;
    *) [[ "$kind" != ELF* && "$kind" != PE32* ]] || die "$f is a program among the data: $kind" ;;
  esac
done < <(find "$stage" -type f -print0)

# Every DLL a program imports is one of Windows' own or one the tree ships.
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comctl32.dll comdlg32.dll
  ole32.dll oleaut32.dll shlwapi.dll ws2_32.dll iphlpapi.dll crypt32.dll urlmon.dll msimg32.dll
  version.dll ntdll.dll gdiplus.dll msvcrt.dll wininet.dll bcrypt.dll riched32.dll uxtheme.dll
  winmm.dll secur32.dll userenv.dll "
system_dlls=" $(tr -s ' \n' '  ' <<<"$system_dlls") "
shipped_dlls=" $(cd "$stage" && find . -iname '*.dll' -printf '%f ' | tr 'A-Z' 'a-z') "
while IFS= read -r -d '' f; do
  while read -r dll; do
    lower=$(tr 'A-Z' 'a-z' <<<"$dll")
    case "$system_dlls$shipped_dlls" in
      *" $lower "*) ;;
      *) die "${f#"$stage"/} imports $dll, which is neither a Windows DLL nor shipped" ;;
    esac
  done < <(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$stage" -type f \( -iname '*.exe' -o -iname '*.com' -o -iname '*.dll' \) -print0)

# Optional signing of the programs (the MSI is signed below).
signing=0
if [ -n "${TANSY_SIGN_CERT:-}" ]; then
  [ -f "$TANSY_SIGN_CERT" ] || die "TANSY_SIGN_CERT: $TANSY_SIGN_CERT is missing"
  [ -f "${TANSY_SIGN_PASSWORD_FILE:-}" ] || die "TANSY_SIGN_PASSWORD_FILE must name the file holding the certificate's password"
  command -v osslsigncode >/dev/null || die "osslsigncode is missing (Debian package osslsigncode)"
  signing=1
fi
sign() {
  local f=$1 signed=$1.signed
  local stamp=()
  [ -n "${TANSY_SIGN_TIMESTAMP:-}" ] && stamp=(-ts "$TANSY_SIGN_TIMESTAMP")
  osslsigncode sign -pkcs12 "$TANSY_SIGN_CERT" -readpass "$TANSY_SIGN_PASSWORD_FILE" \
    -n "Tansy APK" -h sha256 "${stamp[@]}" -in "$f" -out "$signed" >/dev/null
  mv "$signed" "$f"
}
if [ "$signing" = 1 ]; then
  for f in "$stage"/*.exe "$stage"/*.com "$stage"/tools/*.exe "$stage"/tools/*.dll; do sign "$f"; done
fi

( cd "$out/stage" && find TansyAPK -type f | LC_ALL=C sort ) > "$out/staged-files.txt"
[ "${TANSY_RELEASE_STAGE_ONLY:-}" = 1 ] && exit 0

#--- the MSI -------------------------------------------------------------------
# Per-user, into %LOCALAPPDATA%\Programs\TansyAPK, without administrator
# rights. The UpgradeCode never changes: a newer package replaces an older
# one. Component ids come from the file's path, so that each file keeps its
# component from one release to the next.
upgrade_code=5E0D3B8C-7A41-4C2B-9F16-3B8E2D6A1C47
wxs=$out/stage/TansyAPK.wxs
id_of() { printf 'c_%s' "$(printf '%s' "$1" | md5sum | cut -c1-24)"; }
guid_of() {
  local h; h=$(printf 'tansy-apk component %s' "$1" | md5sum)
  printf '%s-%s-4%s-8%s-%s' "${h:0:8}" "${h:8:4}" "${h:13:3}" "${h:17:3}" "${h:20:12}"
}
files_in() { ( cd "$stage/$1" && find . -maxdepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort ); }
components() {
  local folder=$1 f rel
  while IFS= read -r f; do
    rel=${folder:+$folder/}$f
    printf '          <Component Id="%s" Guid="%s" Win64="yes">\n' "$(id_of "$rel")" "$(guid_of "$rel")"
    printf '            <RegistryValue Root="HKCU" Key="Software\\TansyAPK\\Installed" Name="%s" Type="integer" Value="1" KeyPath="yes"/>\n' "${rel//\//\\}"
    printf '            <File Id="f_%s" Name="%s" Source="TansyAPK/%s"/>\n' "$(id_of "$rel")" "$f" "$rel"
    printf '          </Component>\n'
  done < <(files_in "$folder")
}
refs() { sed -n 's/.*Component Id="\([^"]*\)".*/      <ComponentRef Id="\1"\/>/p'; }
main_components=$(components "")
tools_components=$(components tools)
licence_components=$(components licenses)
cat > "$wxs" <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Tansy APK v$msi_date" Language="1033" Version="$msi_version"
           Manufacturer="Tansy APK" UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Tansy APK $msi_date" Comments="Turns NUV-BASIC! programs into Android apps"/>
    <Media Id="1" Cabinet="tansy.cab" EmbedCab="yes"/>
    <Property Id="ARPPRODUCTICON" Value="TansyIcon"/>
    <Property Id="ARPURLINFOABOUT" Value="https://www.example.com/tansy-apk/"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Icon Id="TansyIcon" SourceFile="TansyAPK/TansyAPK.exe"/>
    <Upgrade Id="$upgrade_code">
      <UpgradeVersion Minimum="0.0.0" IncludeMinimum="yes" Maximum="$msi_version"
                      IncludeMaximum="no" Property="OLDERTANSYAPK"/>
    </Upgrade>
    <InstallExecuteSequence>
      <RemoveExistingProducts After="InstallValidate"/>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="UserPrograms" Name="Programs">
          <Directory Id="INSTALLDIR" Name="TansyAPK">
$main_components
            <Directory Id="ToolsDir" Name="tools">
$tools_components
            </Directory>
            <Directory Id="LicensesDir" Name="licenses">
$licence_components
            </Directory>
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Component Id="c_shortcut" Guid="2B7C64E1-0F3D-4E55-A2C9-6D41B7E80F12" Win64="yes">
          <Shortcut Id="StartMenuShortcut" Name="Tansy APK" Description="Turns NUV-BASIC! programs into Android apps"
                    Target="[INSTALLDIR]TansyAPK.exe" WorkingDirectory="INSTALLDIR"/>
          <RegistryValue Root="HKCU" Key="Software\\TansyAPK\\Installed" Name="shortcut" Type="integer" Value="1" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1">
$(printf '%s\n%s\n%s\n' "$main_components" "$tools_components" "$licence_components" | refs)
      <ComponentRef Id="c_shortcut"/>
    </Feature>
  </Product>
</Wix>
WXS
msi=$out/$name.msi
rm -f "$msi"
# Source paths in the descriptor are relative to the staging folder.
( cd "$out/stage" && wixl -a x64 -o "$msi" TansyAPK.wxs )
[ "$signing" = 1 ] && sign "$msi"

#--- the zip and the checksums ------------------------------------------------
zip=$out/$name.zip
rm -f "$zip"
# The same tree, under one folder; fixed order, no extra attributes.
( cd "$out/stage" && LC_ALL=C find TansyAPK -type f | LC_ALL=C sort | zip -X -q -@ "$zip" )
( cd "$out" && sha256sum "$name.msi" "$name.zip" > SHA256SUMS )

echo "$msi"
echo "$zip"
echo "$out/SHA256SUMS"
