#include "net/os_name.h"

#include <gtest/gtest.h>

namespace tansy {
namespace {

OsVersionFacts nt(unsigned major, unsigned minor, unsigned build, unsigned type, unsigned suite,
                  const char* sp = "") {
    OsVersionFacts f;
    f.platformId = 2;
    f.major = major;
    f.minor = minor;
    f.build = build;
    f.productType = type;
    f.suiteMask = suite;
    f.servicePack = sp;
    return f;
}

OsVersionFacts nineX(unsigned minor, const char* service) {
    OsVersionFacts f;
    f.platformId = 1;
    f.major = 4;
    f.minor = minor;
    f.servicePack = service;
    return f;
}

TEST(OsName, NamesEveryKnownSystem) {
    struct Case {
        const char* name;
        OsVersionFacts facts;
        int bitness;
        const char* expected;
    } cases[] = {
        {"7 Pro SP1 64-bit", nt(6, 1, 7601, 1, 0x100, "Service Pack 1"), 64,
         "Windows 7 Professional Service Pack 1"},
        {"XP Home", nt(5, 1, 2600, 1, 0x200), 32, "Windows XP Home Edition "},
        {"XP x64", nt(5, 2, 3790, 1, 0), 64, "Windows XP Professional x64 Edition Professional "},
        {"2003 on a 32-bit workstation", nt(5, 2, 3790, 1, 0), 32,
         "Windows Server 2003 Professional "},
        {"2003 Datacenter", nt(5, 2, 3790, 3, 0x82), 32, "Windows Server 2003 Datacenter Edition "},
        {"2003 Enterprise", nt(5, 2, 3790, 3, 0x02), 32, "Windows Server 2003 Enterprise Edition "},
        {"2003 Web", nt(5, 2, 3790, 2, 0x400), 32, "Windows Server 2003 Web Edition "},
        {"2003 Standard", nt(5, 2, 3790, 3, 0), 32, "Windows Server 2003 Standard Edition "},
        {"2000 Datacenter", nt(5, 0, 2195, 3, 0x80), 32, "Windows 2000 Datacenter Server "},
        {"2000 Advanced", nt(5, 0, 2195, 3, 0x02), 32, "Windows 2000 Advanced Server "},
        {"2000 Server", nt(5, 0, 2195, 3, 0, "Service Pack 4"), 32,
         "Windows 2000  Server Service Pack 4"},
        {"NT 4 Workstation", nt(4, 0, 1381, 1, 0, "Service Pack 6"), 32,
         "Microsoft Windows NT 4.0 Workstation Service Pack 6"},
        {"NT 4 Server", nt(4, 0, 1381, 3, 0), 32, "Microsoft Windows NT 4.0 Server "},
        {"Vista Home", nt(6, 0, 6002, 1, 0x200, "Service Pack 2"), 32,
         "Windows Vista Home Edition Service Pack 2"},
        {"2008 R2 Enterprise", nt(6, 1, 7601, 3, 0x02), 64,
         "Windows 7 Server, Enterprise Edition "},
        {"8", nt(6, 2, 9200, 1, 0), 64, "Windows 8 Professional "},
        {"8.1", nt(6, 3, 9600, 1, 0), 64, "Windows 8.1 Professional "},
        {"10 Pro", nt(10, 0, 19045, 1, 0x100), 64, "Windows 10 Professional "},
        {"10 Home", nt(10, 0, 19045, 1, 0x300), 64, "Windows 10 Home Edition "},
        {"10, last build before 11", nt(10, 0, 21999, 1, 0), 64, "Windows 10 Professional "},
        {"11 first build", nt(10, 0, 22000, 1, 0), 64, "Windows 11 Professional "},
        {"11 Home", nt(10, 0, 22631, 1, 0x200), 64, "Windows 11 Home Edition "},
        {"Server 2016", nt(10, 0, 14393, 3, 0x110), 64, "Windows Server 2016 "},
        {"Server 2019 Datacenter", nt(10, 0, 17763, 3, 0x190), 64, "Windows Server 2019 "},
        {"Server 2022", nt(10, 0, 20348, 3, 0), 64, "Windows Server 2022 "},
        {"Server 2022 domain controller", nt(10, 0, 20348, 2, 0x02), 64, "Windows Server 2022 "},
        {"Server 2025", nt(10, 0, 26100, 3, 0), 64, "Windows Server 2025 "},
        {"server release unknown here", nt(10, 0, 25398, 3, 0), 64, "Windows Server build 25398 "},
        {"11 24H2 shares the build of Server 2025", nt(10, 0, 26100, 1, 0), 64,
         "Windows 11 Professional "},
        {"10 LTSB 2016 shares the build of Server 2016", nt(10, 0, 14393, 1, 0), 64,
         "Windows 10 Professional "},
        {"unknown NT", nt(11, 0, 30000, 1, 0), 64, " Professional "},
        {"95", nineX(0, " "), 32, "Microsoft Windows 95 "},
        {"95 OSR2", nineX(0, " B "), 32, "Microsoft Windows 95 OSR2 "},
        {"95 OSR2.5", nineX(0, "C"), 32, "Microsoft Windows 95 OSR2 "},
        {"98", nineX(10, ""), 32, "Microsoft Windows 98 "},
        {"98 SE", nineX(10, " A "), 32, "Microsoft Windows 98 Second Edition"},
        {"Me", nineX(90, ""), 32, "Microsoft Windows Millennium Edition "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(osNameFor(c.facts, c.bitness), c.expected) << c.name;
}

TEST(OsName, SystemWidthFromTheProcessAndWow64) {
    struct Case {
        bool process64;
        bool wow64;
        int expected;
    } cases[] = {
        {true, false, 64},  // 64-bit build: IsWow64Process says false
        {true, true, 64},   // not reported by Windows, still a 64-bit system
        {false, true, 64},  // 32-bit build on 64-bit Windows
        {false, false, 32}, // 32-bit build on 32-bit Windows
    };
    for (const Case& c : cases)
        EXPECT_EQ(osBitnessFor(c.process64, c.wow64), c.expected)
            << "process64=" << c.process64 << " wow64=" << c.wow64;
}

TEST(OsName, Win32s) {
    OsVersionFacts f;
    f.platformId = 0;
    EXPECT_EQ(osNameFor(f, 32), "Microsoft Win32s");
}

} // namespace
} // namespace tansy
