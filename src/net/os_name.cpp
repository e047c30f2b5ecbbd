#include "net/os_name.h"

#include "common/text.h"

namespace tansy {
namespace {

constexpr unsigned kWorkstation = 1;
constexpr unsigned kSuiteEnterprise = 0x02;
constexpr unsigned kSuiteDatacenter = 0x80;
constexpr unsigned kSuitePersonal = 0x200;
constexpr unsigned kSuiteBlade = 0x400;
// Windows 11 still reports 10.0; its builds start here.
constexpr unsigned kFirstWindows11Build = 22000;

// Every server since 2016 reports 10.0 too; only its build tells them apart.
struct ServerRelease {
    unsigned build;
    const char* name;
};
constexpr ServerRelease kServerReleases[] = {
    {14393, "Windows Server 2016"},
    {17763, "Windows Server 2019"},
    {20348, "Windows Server 2022"},
    {26100, "Windows Server 2025"},
};

bool isServer10(const OsVersionFacts& f) {
    return f.productType != kWorkstation && f.major == 10 && f.minor == 0;
}

// A build that is none of the releases (a preview, a semi-annual release, a
// server newer than this program) is named by its number rather than by the
// wrong year.
std::string server10Name(unsigned build) {
    for (const ServerRelease& r : kServerReleases)
        if (r.build == build) return r.name;
    return "Windows Server build " + std::to_string(build);
}

std::string ntName(const OsVersionFacts& f, int osBitness) {
    if (f.major <= 4)
        return "Microsoft Windows NT " + std::to_string(f.major) + "." + std::to_string(f.minor);
    auto is = [&](unsigned major, unsigned minor) { return f.major == major && f.minor == minor; };
    if (is(5, 0)) return "Windows 2000";
    if (is(5, 1)) return "Windows XP";
    if (is(5, 2))
        return f.productType == kWorkstation && osBitness == 64
                   ? "Windows XP Professional x64 Edition"
                   : "Windows Server 2003";
    if (is(6, 0)) return "Windows Vista";
    if (is(6, 1)) return "Windows 7";
    if (is(6, 2)) return "Windows 8";
    if (is(6, 3)) return "Windows 8.1";
    if (isServer10(f)) return server10Name(f.build);
    if (is(10, 0)) return f.build >= kFirstWindows11Build ? "Windows 11" : "Windows 10";
    return {};
}

std::string ntEdition(const OsVersionFacts& f) {
    auto suite = [&](unsigned flag) { return (f.suiteMask & flag) != 0; };
    if (f.productType == kWorkstation) {
        if (f.major <= 4) return "Workstation ";
        return suite(kSuitePersonal) ? "Home Edition " : "Professional ";
    }
    if (f.major == 5 && f.minor == 2) {
        if (suite(kSuiteDatacenter)) return "Datacenter Edition ";
        if (suite(kSuiteEnterprise)) return "Enterprise Edition ";
        if (suite(kSuiteBlade)) return "Web Edition ";
        return "Standard Edition ";
    }
    // The server's name already says it is one, and the edition flags of
    // these releases do not tell their editions apart reliably.
    if (isServer10(f)) return "";
    if (f.major == 5 && f.minor == 0) {
        if (suite(kSuiteDatacenter)) return "Datacenter Server ";
        if (suite(kSuiteEnterprise)) return "Advanced Server ";
        return " Server ";
    }
    return suite(kSuiteEnterprise) ? "Server, Enterprise Edition " : "Server ";
}

std::string nineXName(const OsVersionFacts& f) {
    const std::string service = trimBlanks(f.servicePack);
    if (f.major == 4 && f.minor == 0)
        return std::string("Microsoft Windows 95 ") +
               (service == "C" || service == "B" ? "OSR2 " : "");
    if (f.major == 4 && f.minor == 10)
        return std::string("Microsoft Windows 98 ") + (service == "A" ? "Second Edition" : "");
    if (f.major == 4 && f.minor == 90) return "Microsoft Windows Millennium Edition ";
    return {};
}

} // namespace

std::string osNameFor(const OsVersionFacts& facts, int osBitness) {
    switch (facts.platformId) {
    case 2:
        return ntName(facts, osBitness) + " " + ntEdition(facts) + facts.servicePack;
    case 1:
        return nineXName(facts);
    case 0:
        return "Microsoft Win32s";
    default:
        return {};
    }
}

int osBitnessFor(bool process64, bool wow64) {
    return process64 || wow64 ? 64 : 32;
}

} // namespace tansy
