// The keystore password in the project file, protected by the system's data
// protection for the current user.
#include "project/password_field.h"
#include "project/project_file.h"
#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace tansy {
namespace {

std::string tempFolder() {
    char buffer[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, buffer);
    return std::string(buffer, n);
}

TEST(ProjectProtectWin, SystemProtectionRoundTrips) {
    const std::optional<std::string> blob = protectForCurrentUser("s3cret_$#");
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(blob->find("s3cret"), std::string::npos);
    EXPECT_EQ(unprotectForCurrentUser(*blob), std::optional<std::string>("s3cret_$#"));
    // What an older version wrote in the clear is no protected form.
    EXPECT_FALSE(unprotectForCurrentUser("plain text").has_value());
}

TEST(ProjectProtectWin, TheLongestAcceptedPasswordFitsTheField) {
    const std::string password(kMaxKeystorePasswordLength, '#');
    const PasswordField field = protectedPasswordField(password);
    EXPECT_EQ(field[0], 0x01);
    EXPECT_EQ(passwordFromField(field), password);
}

TEST(ProjectProtectWin, ProjectFileKeepsThePasswordProtected) {
    const std::string path = tempFolder() + "tansy-protect-test.nuv";
    DeleteFileA(path.c_str());
    Project p;
    resetProject(p);
    p.app.setText(ProjectApp::keystorePath, "C:\\Keys\\release.jks");
    p.app.setText(ProjectApp::keystorePassword, "Secret_1$#");
    ASSERT_TRUE(saveProject(p, path));
    // Saving again replaces the file in place.
    ASSERT_TRUE(saveProject(p, path));
    EXPECT_EQ(GetFileAttributesA((path + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string bytes(8 + 1 + 2760 + 569, '\0');
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    ASSERT_EQ(read, bytes.size());
    EXPECT_EQ(bytes.find("Secret_1"), std::string::npos);

    Project loaded;
    ASSERT_TRUE(loadProject(loaded, path));
    EXPECT_EQ(loaded.app.text(ProjectApp::keystorePassword), "Secret_1$#");
    EXPECT_EQ(loaded.app.text(ProjectApp::keystorePath), "C:\\Keys\\release.jks");
    DeleteFileA(path.c_str());
}

} // namespace
} // namespace tansy
