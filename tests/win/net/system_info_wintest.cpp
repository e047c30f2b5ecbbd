#include "net/system_info.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace tansy {
namespace {

// What the test system reports, checked against its own answers: the name
// is the true version's (RtlGetVersion), named, and the widths agree with
// the process and the processor.
TEST(SystemInfo, DescribesTheRunningSystem) {
    std::string name = osName();
    EXPECT_EQ(name.rfind("Windows ", 0), 0u) << name;
    bool hasEdition = name.find(" Professional ") != std::string::npos ||
                      name.find(" Home Edition ") != std::string::npos ||
                      name.find("Server") != std::string::npos;
    EXPECT_TRUE(hasEdition) << name;
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    EXPECT_EQ(osBitness(), sizeof(void*) == 8 || wow64 ? 64 : 32);
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
    EXPECT_EQ(cpuBitness(), info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? 32 : 64);
    RecordProperty("osName", name);
    std::printf("system: %d-bit %s on a %d-bit architecture\n", osBitness(), name.c_str(),
                cpuBitness());
}

} // namespace
} // namespace tansy
