#include "net/system_info.h"

#include "net/os_name.h"

#include <windows.h>

namespace tansy {
namespace {

template <typename Function> Function systemFunction(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    FARPROC found = handle ? GetProcAddress(handle, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

std::string ansiOf(const wchar_t* text) {
    char buffer[512];
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer) : std::string();
}

// The true version: GetVersionEx answers 6.2 to every program without a
// compatibility manifest from Windows 8.1 on; the kernel's own query does not.
bool trueVersion(OsVersionFacts& facts) {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    auto rtlGetVersion = systemFunction<RtlGetVersionFunction>("ntdll.dll", "RtlGetVersion");
    if (!rtlGetVersion) return false;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (rtlGetVersion(&info) != 0) return false;
    facts.platformId = info.dwPlatformId;
    facts.major = info.dwMajorVersion;
    facts.minor = info.dwMinorVersion;
    facts.build = info.dwBuildNumber;
    facts.productType = info.wProductType;
    facts.suiteMask = info.wSuiteMask;
    facts.servicePack = ansiOf(info.szCSDVersion);
    return true;
}

// Systems without that query: the extended form, else the basic one.
void reportedVersion(OsVersionFacts& facts) {
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    auto* basic = reinterpret_cast<OSVERSIONINFOA*>(&info);
    if (!GetVersionExA(basic)) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(basic)) return;
    }
    facts.platformId = info.dwPlatformId;
    facts.major = info.dwMajorVersion;
    facts.minor = info.dwMinorVersion;
    facts.build = info.dwBuildNumber & 0xFFFF;
    if (info.dwOSVersionInfoSize == sizeof info) {
        facts.productType = info.wProductType;
        facts.suiteMask = info.wSuiteMask;
    }
    facts.servicePack = info.szCSDVersion;
}

} // namespace

std::string osName() {
    OsVersionFacts facts;
    if (!trueVersion(facts)) reportedVersion(facts);
    return osNameFor(facts, osBitness());
}

int osBitness() {
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, BOOL*);
    auto isWow64 = systemFunction<IsWow64ProcessFunction>("kernel32.dll", "IsWow64Process");
    BOOL wow64 = FALSE;
    if (!isWow64 || !isWow64(GetCurrentProcess(), &wow64)) wow64 = FALSE;
    return osBitnessFor(sizeof(void*) == 8, wow64 != FALSE);
}

int cpuBitness() {
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                   info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64
               ? 64
               : 32;
}

} // namespace tansy
