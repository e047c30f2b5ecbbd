// DER: the writers give the encodings X.690 fixes, the reader walks them back
// and refuses malformed input with the offset of the fault.
#include "apkweld_crypto_support.h"

#include "crypto/der.h"

#include <climits>

using namespace apkweld;
using namespace apkweld_crypto_test;

namespace {

TEST(ApkweldDer, IntegersAreMinimalTwosComplement) {
    const struct {
        long long value;
        std::string der;
    } cases[] = {
        {0, "020100"},         {1, "020101"},           {127, "02017f"},
        {128, "02020080"},     {255, "020200ff"},       {256, "02020100"},
        {-1, "0201ff"},        {-128, "020180"},        {-129, "0202ff7f"},
        {65535, "020300ffff"}, {LLONG_MAX, "02087fffffffffffffff"},
        {LLONG_MIN, "02088000000000000000"},
    };
    for (const auto &c : cases) {
        const Bytes b = der::integer(c.value);
        EXPECT_EQ(hex(b), c.der) << c.value;
        der::Reader r(b);
        der::Element e;
        long long back = 0;
        ASSERT_TRUE(r.expect(der::kInteger, e));
        ASSERT_TRUE(der::smallInteger(e, back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(ApkweldDer, UnsignedIntegersGainAndLoseTheirZeroByte) {
    const struct {
        std::string in, der, back;
    } cases[] = {
        {"", "020100", "00"},
        {"0000", "020100", "00"},
        {"7f", "02017f", "7f"},
        {"80", "02020080", "80"},
        {"000001ff", "020201ff", "01ff"},
        {"ff00", "020300ff00", "ff00"},
    };
    for (const auto &c : cases) {
        const Bytes b = der::integer(unhex(c.in));
        EXPECT_EQ(hex(b), c.der) << c.in;
        der::Reader r(b);
        der::Element e;
        Bytes back;
        ASSERT_TRUE(r.next(e));
        ASSERT_TRUE(der::unsignedInteger(e, back));
        EXPECT_EQ(hex(back), c.back);
    }
    // A negative INTEGER is no modulus or serial we can use unsigned.
    const Bytes negative = unhex("0201ff");
    der::Reader r(negative);
    der::Element e;
    Bytes back;
    ASSERT_TRUE(r.next(e));
    EXPECT_FALSE(der::unsignedInteger(e, back));
}

TEST(ApkweldDer, ObjectIdentifiersBothWays) {
    const struct {
        std::string dotted, der;
    } cases[] = {
        {"1.2.840.113549.1.1.1", "06092a864886f70d010101"},
        {"2.5.4.3", "0603550403"},
        {"1.3.14.3.2.26", "06052b0e03021a"},
        {"2.16.840.1.101.3.4.2.1", "0609608648016503040201"},
        {"2.999.3", "0603883703"},
        {"0.9.2342.19200300.100.1.25", "060a0992268993f22c640119"},
    };
    for (const auto &c : cases) {
        const Bytes b = der::oid(c.dotted.c_str());
        EXPECT_EQ(hex(b), c.der) << c.dotted;
        der::Reader r(b);
        der::Element e;
        ASSERT_TRUE(r.expect(der::kOid, e));
        EXPECT_EQ(der::oidText(e), c.dotted);
    }
    for (const char *bad : {"", "1", "1.", "1..2", "3.1", "1.40", "1.2a", ".1.2"})
        EXPECT_TRUE(der::oid(bad).empty()) << bad;
    // Padded or cut sub-identifiers are no OID.
    for (const char *bad : {"06022a80", "0603808001", "0600"}) {
        const Bytes b = unhex(bad);
        der::Reader r(b);
        der::Element e;
        ASSERT_TRUE(r.next(e));
        EXPECT_EQ(der::oidText(e), "") << bad;
    }
}

TEST(ApkweldDer, LengthsUseTheShortestForm) {
    const struct {
        std::size_t size;
        std::string header;
    } cases[] = {
        {0, "0400"}, {127, "047f"}, {128, "048180"}, {255, "0481ff"}, {256, "04820100"},
        {65536, "0483010000"},
    };
    for (const auto &c : cases) {
        const Bytes b = der::octetString(Bytes(c.size, 0x5a));
        const auto headerEnd = b.begin() + static_cast<std::ptrdiff_t>(c.header.size() / 2);
        EXPECT_EQ(hex(Bytes(b.begin(), headerEnd)), c.header);
        der::Reader r(b);
        der::Element e;
        ASSERT_TRUE(r.next(e));
        EXPECT_EQ(e.length, c.size);
        EXPECT_EQ(e.headerSize, c.header.size() / 2);
        EXPECT_EQ(e.encoded(), b);
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(ApkweldDer, SetOfIsSortedAndSequenceKeepsOrder) {
    const Bytes a = der::integer(2), b = der::integer(1), c = der::octetString({1});
    EXPECT_EQ(hex(der::set({c, a, b})), "310902010102010204010" "1");
    EXPECT_EQ(hex(der::sequence({c, a, b})), "3009040101020102020101");
    EXPECT_EQ(hex(der::explicitContext(0, der::integer(2))), "a003020102");
    EXPECT_EQ(hex(der::implicitContext(1, {0xab}, false)), "8101ab");
    EXPECT_EQ(hex(der::implicitContext(0, a, true)), "a003020102");
    EXPECT_EQ(hex(der::null()), "0500");
    EXPECT_EQ(hex(der::bitString({0xff})), "030200ff");
    EXPECT_EQ(hex(der::utf8String("Tansy")), "0c0554616e7379");
}

TEST(ApkweldDer, CertificateTimesSwitchToGeneralizedIn2050) {
    const struct {
        long long time;
        std::string der;
    } cases[] = {
        {0, "170d3730303130313030303030305a"},                  // 700101000000Z
        {951782400, "170d3030303232393030303030305a"},          // 2000-02-29
        {2524607999, "170d3439313233313233353935395a"},         // 2049-12-31 23:59:59
        {2524608000, "180f32303530303130313030303030305a"},     // 2050-01-01
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(der::certificateTime(static_cast<std::time_t>(c.time))), c.der) << c.time;
}

TEST(ApkweldDer, ReaderWalksNestedElementsWithTheirOffsets) {
    const Bytes inner = der::sequence({der::integer(5), der::octetString({1, 2, 3})});
    const Bytes outer = der::sequence({der::null(), inner});
    der::Reader top(outer.data(), outer.size(), 1000);
    der::Element seq, n, s, i, o;
    ASSERT_TRUE(top.expect(der::kSequence, seq));
    EXPECT_EQ(seq.offset, 1000u);
    der::Reader in(seq);
    EXPECT_TRUE(in.nextIs(der::kNull));
    ASSERT_TRUE(in.expect(der::kNull, n));
    EXPECT_EQ(n.offset, 1002u);
    ASSERT_TRUE(in.expect(der::kSequence, s));
    EXPECT_EQ(s.offset, 1004u);
    EXPECT_TRUE(in.atEnd());
    der::Reader deeper(s);
    ASSERT_TRUE(deeper.expect(der::kInteger, i));
    ASSERT_TRUE(deeper.expect(der::kOctetString, o));
    EXPECT_EQ(o.offset, 1009u);
    EXPECT_EQ(hex(o.bytes()), "010203");
    EXPECT_FALSE(deeper.next(o));
    EXPECT_EQ(deeper.error(), "an element is missing");
    EXPECT_EQ(deeper.errorOffset(), 1014u);
}

TEST(ApkweldDer, ReaderRefusesMalformedInput) {
    const struct {
        std::string what, bytes, error;
        std::size_t offset;
    } cases[] = {
        {"nothing", "", "an element is missing", 0},
        {"a tag alone", "30", "the element is cut short", 0},
        {"an indefinite length", "3080000000", "an indefinite length", 1},
        {"a multi-byte tag", "1f8101", "a multi-byte tag", 0},
        {"a length past the end", "0405010203", "the element runs past its end", 0},
        {"a cut long length", "048201", "the element is cut short", 0},
        {"a length of five bytes", "04850000000001", "a length too large", 1},
        {"a huge length", "0484ffffffff00", "the element runs past its end", 0},
    };
    for (const auto &c : cases) {
        const Bytes b = unhex(c.bytes);
        der::Reader r(b);
        der::Element e;
        EXPECT_FALSE(r.next(e)) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
        EXPECT_EQ(r.errorOffset(), c.offset) << c.what;
        // The first fault sticks.
        EXPECT_FALSE(r.next(e));
        EXPECT_EQ(r.error(), c.error);
    }
    const Bytes null = unhex("0500");
    der::Reader r(null);
    der::Element e;
    EXPECT_FALSE(r.expect(der::kSequence, e));
    EXPECT_EQ(r.error(), "tag 0x05 where 0x30 was expected");
}

TEST(ApkweldDer, StringsOfEveryKindReadAsUtf8) {
    const struct {
        std::string der, text;
    } cases[] = {
        {"0c03c3a961", "\xc3\xa9" "a"},   // UTF8String
        {"130141", "A"},                 // PrintableString
        {"1402e961", "\xc3\xa9" "a"},     // T61String as Latin-1
        {"1e0400e90061", "\xc3\xa9" "a"}, // BMPString
        {"1c040001f600", "\xf0\x9f\x98\x80"},
    };
    for (const auto &c : cases) {
        const Bytes b = unhex(c.der);
        der::Reader r(b);
        der::Element e;
        std::string text;
        ASSERT_TRUE(r.next(e));
        ASSERT_TRUE(der::stringText(e, text)) << c.der;
        EXPECT_EQ(text, c.text) << c.der;
    }
}

} // namespace
