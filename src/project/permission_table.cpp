/*
 * Holds the permission rows, strips their index prefix to get the Android name, and sets a
 * project's permission flags to their new-project state. permissionNames is a copy filled by
 * loadPermissionNames. permissionNameOf reads the table directly.
 */
#include "project/permission_table.h"

namespace tansy {

const char* const kPermissionTable[kPermissionCount] = {
    "00.WRITE_EXTERNAL_STORAGE",
    "01.INTERNET",
    "02.ACCESS_COARSE_LOCATION",
    "03.ACCESS_MOCK_LOCATION",
    "04.ACCESS_FINE_LOCATION",
    "05.ACCESS_LOCATION_EXTRA_COMMANDS",
    "06.VIBRATE",
    "07.WAKE_LOCK",
    "08.CAMERA",
    "09.BLUETOOTH",
    "10.BLUETOOTH_ADMIN",
    "11.RECORD_AUDIO",
    "12.READ_PHONE_STATE",
    "13.READ_SMS",
    "14.SEND_SMS",
    "15.RECEIVE_SMS",
    "16.CALL_PHONE",
    "17.ACCESS_NETWORK_STATE",
    "18.DUMP",
    "19.ACCESS_WIFI_STATE",
    "20.CHANGE_WIFI_STATE",
};

std::vector<std::string> permissionNames;

void loadPermissionNames() {
    // Emptied first, so a second call does not append the 21 names again.
    permissionNames.clear();
    for (int row = 0; row < kPermissionCount; ++row)
        permissionNames.push_back(permissionNameOf(row));
}

std::string permissionNameOf(int row) {
    // Skips the "NN." prefix: "01.INTERNET" gives "INTERNET". row must lie in 0 to
    // kPermissionCount - 1.
    return std::string(kPermissionTable[row] + 3);
}

void resetPermissions(Project& project) {
    project.sourceAnalysed = false;
    for (int row = 0; row < kPermissionCount; ++row)
        project.app.setValue(ProjectApp::permission(row), row == 0 ? 1 : 0);
}

} // namespace tansy
