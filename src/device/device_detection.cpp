/*
 * Names the device that answers over the context's connection kind. Over USB it restarts adb's
 * server, reads the device's build.prop and joins its brand and device values with a blank; over
 * WiFi it greets the companion app. Any other kind, or no answer, gives empty text.
 */
#include "common/text.h"
#include "device/command_runner.h"
#include "device/device_access.h"
#include "device/wifi_link.h"

namespace tansy {
namespace {

std::string detectOverUsb(const DeviceContext& context) {
    run("adb kill-server", context.toolsFolder);
    pumpWait(500);
    const CommandLine readProperties("adb shell cat /system/build.prop");
    std::string output = runCaptured(readProperties, context.toolsFolder);
    std::string lower = ansiLower(output);
    // A device not yet seen, or not yet authorised, gets one more read after another half-second
    // wait.
    if (lower.find("no android device detected") != std::string::npos ||
        lower.find("device unauthorized") != std::string::npos) {
        pumpWait(500);
        output = runCaptured(readProperties, context.toolsFolder);
    }
    std::string brand, device;
    // Without either key there is no name, so the device counts as undetected.
    if (!buildProperty(output, "ro.product.brand=", brand)) return {};
    if (!buildProperty(output, "ro.product.device=", device)) return {};
    return brand + " " + device;
}

std::string detectOverWifi(DeviceState& state) {
    std::string name = greetDevice(state);
    if (name.empty()) return {};
    pumpWait(1500);
    return name;
}

} // namespace

bool buildProperty(std::string_view properties, std::string_view key, std::string& value) {
    // The first match wins, for example "ro.product.brand=" in "ro.product.brand=Acme\r\n" gives
    // "Acme"; with no line break after it, the value runs to the end of the text.
    size_t at = properties.find(key);
    if (at == std::string_view::npos) return false;
    std::string_view rest = properties.substr(at + key.size());
    // Older devices end lines with CR LF, newer ones with LF alone.
    value = std::string(rest.substr(0, rest.find_first_of("\r\n")));
    return true;
}

std::string detectDevice(const DeviceContext& context, DeviceState& state) {
    if (context.connectionKind == kConnectionUsb) return detectOverUsb(context);
    if (context.connectionKind == kConnectionWifi) return detectOverWifi(state);
    return {};
}

} // namespace tansy
