// Reading the interpreter's base APK version: from the publication site's
// version page, from the decoded manifest of a hand-replaced APK, and the
// form in which it is recorded ("v01.88.01").
#pragma once

#include <string>
#include <string_view>

namespace tansy {

// The newest version named on the version page: after `<div id="versions">`,
// the value of the first title="...". Empty when the page is not in that
// form, or when the value holds anything but letters, digits, ".", "-" and
// "_": the value goes into a download address and into the settings file,
// where a "/", "?" or line break would change what they mean.
std::string versionFromVersionPage(std::string_view page);

// The value of android:versionName in a decoded AndroidManifest.xml, from the
// first double quote after the attribute name to the next; empty when absent.
std::string manifestVersionName(std::string_view manifest);

// The versionName line of "apkweld manifest" output ("versionName: 1.88.01"
// between other lines); empty when there is none (no APK, no version).
std::string manifestCommandVersionName(std::string_view output);

// "1.88.01" -> "v01.88.01", "1.89" -> "v01.89", "v2.0" -> "v2.0".
std::string normaliseBaseApkVersion(std::string_view versionName);

// Where the publication site keeps a version's base APK.
std::string baseApkDownloadUrl(std::string_view site, std::string_view version);

// A downloaded base APK is taken only when it is a whole ZIP archive: it
// starts with a local file header and its end-of-central-directory record
// is there. An error page or a cut transfer is neither.
bool looksLikeCompleteApk(std::string_view bytes);

} // namespace tansy
