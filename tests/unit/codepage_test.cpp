// Code-page helpers: argument checks, the exact-size rule, and conversions
// with the process locale's character set and with a single-byte one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/codepage.h"
#include "frame/platform.h"

#if !defined(_WIN32)
#include <langinfo.h>
#endif

namespace {

using Converter = int (*)(const char*, int32_t, char*, uint32_t);

// Both converters share one signature, so a single table drives them. Apart from the row for the
// short destination, which is about size alone, a row spoils one argument and keeps the others
// valid, so a wrong answer points at one check. A refusal has to be -1.
TEST(CodePage, RefusesBadArgumentsAndLeavesTheDestination) {
    for (Converter convert : {&vexio::AnsiToUtf8, &vexio::Utf8ToAnsi}) {
        const struct {
            const char* what;
            const char* src;
            int32_t srcLen;
            bool nullDst;
            uint32_t dstSize;
        } cases[] = {
            {"null source", nullptr, 3, false, 16},
            {"null destination", "abc", 3, true, 16},
            {"source length 0", "abc", 0, false, 16},
            {"destination size 0", "abc", 3, false, 0},
            {"destination one byte short", "abc", 3, false, 3},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            char dst[16];
            std::memset(dst, 'x', sizeof(dst));
            EXPECT_EQ(convert(c.src, c.srcLen, c.nullDst ? nullptr : dst, c.dstSize), -1);
            // The whole buffer is compared, not just its first byte, so a converter that wrote
            // part of the text before refusing would be noticed.
            EXPECT_EQ(std::string(dst, sizeof(dst)), std::string(sizeof(dst), 'x'));
        }
        // Four bytes fit "abc" and its NUL exactly; the table's last row offers three for the same
        // text and is refused.
        char dst[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(convert("", 1, dst, sizeof(dst)), 1) << "empty text is just the NUL";
        EXPECT_EQ(dst[0], '\0');
        // The length does not limit how much is read: -5 still converts up to the NUL and returns
        // 4, the three letters plus the terminator.
        EXPECT_EQ(convert("abc", -5, dst, sizeof(dst)), 4) << "only a zero length is refused";
        EXPECT_STREQ(dst, "abc");
    }
}

#if !defined(_WIN32)

// A default system (plain C locale) means UTF-8 texts on both sides.
TEST(CodePage, DefaultLocaleIsUtf8) {
    // The expected bytes below hold only when the locale's character set is ASCII or UTF-8, so
    // another locale skips the test rather than failing it.
    const std::string codeset = nl_langinfo(CODESET);
    if (codeset != "ANSI_X3.4-1968" && codeset != "ASCII" && codeset != "UTF-8") {
        GTEST_SKIP() << "process locale uses " << codeset;
    }
    // The literal is split before the "e" because a hex escape takes in following hex digits. The
    // text mixes one-, two- and three-byte sequences, 11 bytes in total.
    const char* text = "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5";
    char dst[32];
    // Length 1 is passed for an 11-byte text and the result is still 12, text plus NUL.
    EXPECT_EQ(vexio::AnsiToUtf8(text, 1, dst, sizeof(dst)), static_cast<int>(std::strlen(text)) + 1);
    EXPECT_STREQ(dst, text);
    EXPECT_EQ(vexio::Utf8ToAnsi(text, 1, dst, sizeof(dst)), static_cast<int>(std::strlen(text)) + 1);
    EXPECT_STREQ(dst, text);
    // Bytes that are not UTF-8 are refused, not passed on.
    std::memset(dst, 'x', sizeof(dst));
    // \xe9 opens a three-byte sequence but a plain letter follows; the lone \xc3 below is cut off
    // by the end of the text.
    EXPECT_EQ(vexio::AnsiToUtf8("Entr\xe9" "e", 1, dst, sizeof(dst)), -1);
    EXPECT_EQ(vexio::Utf8ToAnsi("\xc3", 1, dst, sizeof(dst)), -1);
    EXPECT_EQ(dst[0], 'x');
}

// TearDown runs even after a fatal assertion in the test body, so the character set chosen in
// SetUp does not carry over into later tests.
class Latin1CodePage : public testing::Test {
protected:
    void SetUp() override { vexio::platform::SetSystemCodePageForTest("ISO-8859-1"); }
    void TearDown() override { vexio::platform::SetSystemCodePageForTest(nullptr); }
};

TEST_F(Latin1CodePage, ConvertsBothWays) {
    // A character without a Latin-1 counterpart must be refused, not replaced by a substitute, and
    // the destination must stay as it was.
    const struct {
        const char* what;
        bool toUtf8;
        const char* src;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"device text", true, "Entr\xe9" "e", "Entr\xc3\xa9" "e"},
        {"host text", false, "Entr\xc3\xa9" "e", "Entr\xe9" "e"},
        {"not in the code page", false, "\xe6\x97\xa5", nullptr},
        {"not UTF-8", false, "Entr\xe9" "e", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char dst[32];
        std::memset(dst, 'x', sizeof(dst));
        const int n = c.toUtf8 ? vexio::AnsiToUtf8(c.src, 1, dst, sizeof(dst))
                               : vexio::Utf8ToAnsi(c.src, 1, dst, sizeof(dst));
        if (c.expected == nullptr) {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(dst[0], 'x');
        } else {
            // The result counts the NUL: the device text grows from 6 to 7 bytes, so 8 is
            // returned.
            EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)) + 1);
            EXPECT_STREQ(dst, c.expected);
        }
    }
}

TEST_F(Latin1CodePage, DestinationMustHoldTheWholeUtf8Text) {
    const char* src = "Entr\xe9" "e";  // 6 bytes, 7 in UTF-8, 8 with the NUL
    char dst[8];
    std::memset(dst, 'x', sizeof(dst));
    // Seven bytes would hold the converted letters but not the NUL, and that already counts as too
    // small.
    EXPECT_EQ(vexio::AnsiToUtf8(src, 6, dst, 7), -1);
    EXPECT_EQ(std::string(dst, sizeof(dst)), std::string(8, 'x'));
    EXPECT_EQ(vexio::AnsiToUtf8(src, 6, dst, 8), 8);
    EXPECT_STREQ(dst, "Entr\xc3\xa9" "e");
}

TEST_F(Latin1CodePage, RoundTripKeepsEveryCharacter) {
    std::string latin1;
    // Starts at 1 because a zero byte would end the text early.
    for (int c = 1; c <= 0xff; ++c) latin1.push_back(static_cast<char>(c));
    char utf8[1024];
    char back[512];
    const int n = vexio::AnsiToUtf8(latin1.c_str(), 1, utf8, sizeof(utf8));
    // 127 ASCII characters take one byte and the 128 above them two, so 127 + 256 + 1 for the NUL
    // makes 384.
    ASSERT_EQ(n, 0x7f + 2 * 0x80 + 1);
    ASSERT_EQ(vexio::Utf8ToAnsi(utf8, n, back, sizeof(back)), static_cast<int>(latin1.size()) + 1);
    EXPECT_EQ(std::string(back), latin1);
}

TEST(CodePage, UnknownCharacterSetIsRefused) {
    vexio::platform::SetSystemCodePageForTest("NO-SUCH-CHARSET-X");
    char dst[8] = "keep";
    EXPECT_EQ(vexio::AnsiToUtf8("abc", 1, dst, sizeof(dst)), -1);
    EXPECT_EQ(vexio::Utf8ToAnsi("abc", 1, dst, sizeof(dst)), -1);
    // There is no fixture to undo the setting here. The checks above are EXPECTs, which do not
    // leave the test, so this line is reached even when one fails; an ASSERT could skip it.
    vexio::platform::SetSystemCodePageForTest(nullptr);
    EXPECT_STREQ(dst, "keep");
}

#endif  // !_WIN32

}  // namespace
