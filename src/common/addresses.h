// Every internet address the program uses, in one place (apkweld names the
// Java download page too). The hosts are names under the reserved example
// domain until a release sets real ones; tests point these names at
// loopback servers through a private hosts file.
#pragma once

namespace tansy {

// The update server. The descriptor comes over HTTPS, so that nobody on the
// way can change the digest that vouches for the updater; the updater itself
// may come through the plain HTTP client, because that digest is checked
// before it is started.
inline constexpr char kUpdateDescriptorBase[] = "https://update.example.com/NUV/tansy-apk/";
inline constexpr char kUpdaterBase[] = "http://update.example.com/NUV/tansy-apk/";
inline constexpr char kTestSubfolder[] = "test/";
inline constexpr char kDescriptorFile[] = "lastversion.dat";
inline constexpr char kUpdaterFile[] = "updater.x";

// The interpreter's publication site: its version page and, below it, each
// version's base APK (see baseApkDownloadUrl).
inline constexpr char kPublicationSite[] = "https://nuv.example.com";
inline constexpr char kVersionPagePath[] = "/nuv-basic/android/NUV-BASIC/view";

// Named in the missing-tools message, so written without a scheme.
inline constexpr char kDownloadSite[] = "www.example.com/tansy-apk";

// Opened in the browser.
inline constexpr char kJavaDownloadPage[] = "https://java.example.com/download/";
inline constexpr char kProgramWebPage[] = "https://www.example.com/tansy-apk/";
inline constexpr char kDonationPage[] = "https://www.example.com/tansy-apk/donate";
inline constexpr char kLicencesPage[] = "https://www.example.com/tansy-apk/licenses/";
inline constexpr char kSourcePage[] = "https://www.example.com/tansy-apk/source/";
inline constexpr char kCompanionStorePage[] = "https://store.example.com/apps/tansy-companion";

} // namespace tansy
