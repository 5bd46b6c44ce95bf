// Bounded copies of texts: a cut ends with the last whole character of the
// text's code page, UTF-8 or the system's (multi-byte code pages through the
// platform layer), and the rest of the field is cleared.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/platform.h"
#include "frame/text_copy.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using vexio::TextCode;

// bound is the limit in bytes and kept the bytes that must remain. "Caf\xC3\xA9" has 5 bytes, so a
// bound of 4 falls between the two bytes of its last character and kept is 3.
struct Case {
    const char* what;
    std::string text;
    size_t bound;
    size_t kept;
};

// Runs the rows through WholeCharacters with EXPECT rather than ASSERT, so a row that fails does
// not hide the ones after it.
void ExpectPrefixes(const Case* cases, size_t count, TextCode code) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        // A failure in the loop shows the same source line for each row; the trace names the row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vexio::WholeCharacters(c.text.data(), c.text.size(), c.bound, code), c.kept);
    }
}

TEST(TextCopy, Utf8CutsEndWithAWholeCharacter) {
    const Case cases[] = {
        {"short enough", "Tor", 15, 3},
        {"exactly the bound", "Caf\xC3\xA9", 5, 5},
        {"inside a two-byte character", "Caf\xC3\xA9", 4, 3},
        {"inside a three-byte character", "ab\xE2\x82\xAC", 3, 2},
        {"inside a three-byte character, later", "ab\xE2\x82\xAC", 4, 2},
        {"inside a four-byte character", "a\xF0\x9F\x93\xB7", 4, 1},
        {"after a whole character", "\xC3\xA9\xC3\xA9", 2, 2},
        {"at the start", "\xE2\x82\xAC", 1, 0},
        {"stray continuation bytes stay bytes", "a\x80\x80\x80\x80\x80", 3, 3},
        {"a whole lead before a stray byte", "a\xC3\xA9\x80z", 3, 3},
        {"nothing", "", 0, 0},
    };
    ExpectPrefixes(cases, sizeof(cases) / sizeof(cases[0]), TextCode::Utf8);
}

TEST(TextCopy, TheFieldHoldsTheWholeCharactersAndIsClearedBehind) {
    char field[8];
    // Filled with a visible byte first: in a field of zeros, bytes that were not cleared would go
    // unnoticed.
    std::memset(field, 'x', sizeof(field));
    vexio::CopyBoundedText("Caf\xC3\xA9s", field, sizeof(field), 4, TextCode::Utf8);
    EXPECT_EQ(std::string(field, 3), "Caf");
    for (size_t i = 3; i < sizeof(field); ++i) EXPECT_EQ(field[i], '\0') << i;
    // The field's width bounds it as well.
    vexio::CopyBoundedText("0123456789", field, sizeof(field), 255, TextCode::Utf8);
    // All eight bytes hold text and no terminator follows, so the string is made with an explicit
    // length.
    EXPECT_EQ(std::string(field, sizeof(field)), "01234567");
}

#if !defined(_WIN32)

class SystemCodePage : public testing::Test {
protected:
    // The code page set by a test outlives its body, so it is put back here, after a failed
    // expectation too.
    void TearDown() override { vexio::platform::SetSystemCodePageForTest(nullptr); }
};

TEST_F(SystemCodePage, DoubleByteCodePagesKeepTheirPairs) {
    vexio::platform::SetSystemCodePageForTest("GBK");
    // "a" then two GBK characters (two bytes each).
    const Case cases[] = {
        {"inside the first pair", "a\xC4\xE3\xBA\xC3", 2, 1},
        {"after it", "a\xC4\xE3\xBA\xC3", 3, 3},
        {"inside the second", "a\xC4\xE3\xBA\xC3", 4, 3},
        {"a byte that starts no character", "a\xFF\xC4\xE3", 3, 2},
    };
    ExpectPrefixes(cases, sizeof(cases) / sizeof(cases[0]), TextCode::System);
}

TEST_F(SystemCodePage, SingleByteAndUtf8SystemCodePages) {
    vexio::platform::SetSystemCodePageForTest("ISO-8859-1");
    // In a single-byte code page \xE9 is a whole character, so all 4 bytes stay.
    EXPECT_EQ(vexio::WholeCharacters("Caf\xE9s", 5, 4, TextCode::System), 4u);
    vexio::platform::SetSystemCodePageForTest("UTF-8");
    // In UTF-8 the bound of 4 parts \xC3 from \xA9, so 3 bytes stay.
    EXPECT_EQ(vexio::WholeCharacters("Caf\xC3\xA9", 5, 4, TextCode::System), 3u);
}

#else

TEST(TextCopyWindows, CodePagesByNumber) {
    // Double-byte: GBK (936), and the UTF-8 code page.
    if (::IsValidCodePage(936)) {
        // Two bytes would end after \xC4, the first half of a pair, so the "a" alone is kept.
        EXPECT_EQ(vexio::platform::CodePageCharacterPrefix(936, "a\xC4\xE3\xBA\xC3", 5, 2), 1u);
        EXPECT_EQ(vexio::platform::CodePageCharacterPrefix(936, "a\xC4\xE3\xBA\xC3", 5, 4), 3u);
    }
    EXPECT_EQ(vexio::platform::CodePageCharacterPrefix(CP_UTF8, "Caf\xC3\xA9", 5, 4), 3u);
    // In a single-byte code page a cut can fall after any byte, so the bound itself comes back.
    EXPECT_EQ(vexio::platform::CodePageCharacterPrefix(1252, "Caf\xE9s", 5, 4), 4u);
}

#endif

}  // namespace
