// foldAccents through the system's FoldStringA, against the table the native
// build's code page 1252 stand-in is tested with.
#include "project/names.h"

#include "fold_cases.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace tansy {
namespace {

TEST(ProjectFoldWin, SystemFoldingMatchesTheSharedTable) {
    ASSERT_EQ(GetACP(), 1252u) << "the table is for code page 1252";
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(foldAccents(one), foldcases::kFoldedByte[b]) << "byte " << b;
    }
    for (const foldcases::FoldCase& c : foldcases::kFoldNames) {
        EXPECT_EQ(foldAccents(c.text), c.folded) << c.folded;
        EXPECT_EQ(keepAlphanumerics(foldAccents(c.text)), c.baseName) << c.folded;
    }
}

} // namespace
} // namespace tansy
