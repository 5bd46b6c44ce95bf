// Code-page helpers against the Windows ANSI code page (1252 under wine's
// default locale): device texts in that code page reach the host in UTF-8
// and host texts go back the other way.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/codepage.h"

namespace {

// A skip in SetUp keeps the test body from running, so on another ANSI code page the byte tables
// below are not compared at all.
class AnsiCodePage : public testing::Test {
protected:
    void SetUp() override {
        if (::GetACP() != 1252) GTEST_SKIP() << "ANSI code page is " << ::GetACP() << ", the texts below are 1252";
    }
};

struct Case {
    const char* what;
    bool toUtf8;      // AnsiToUtf8, else Utf8ToAnsi
    const char* src;
    const char* expected;  // nullptr: refused with -1
};

TEST_F(AnsiCodePage, ConvertsBothWays) {
    // Byte 0x80 is the euro sign in 1252 and takes three bytes in UTF-8. The second row therefore
    // grows from 5 bytes to 4 * 2 + 3 = 11, and 12 is returned with the NUL.
    const Case cases[] = {
        {"channel name from the device", true, "Entr\xe9" "e", "Entr\xc3\xa9" "e"},
        {"every byte maps", true, "\xc4\xd6\xdc\xdf\x80", "\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f\xe2\x82\xac"},
        {"name from the host", false, "Entr\xc3\xa9" "e", "Entr\xe9" "e"},
        {"euro sign", false, "\xe2\x82\xac 5", "\x80 5"},
        {"not in the code page", false, "\xe6\x97\xa5", nullptr},
        {"not UTF-8", false, "Entr\xe9" "e", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char dst[64];
        std::memset(dst, 'x', sizeof(dst));
        // Length 1 stands for texts of several bytes; the conversion still runs to the NUL.
        const int n = c.toUtf8 ? vexio::AnsiToUtf8(c.src, 1, dst, sizeof(dst))
                               : vexio::Utf8ToAnsi(c.src, 1, dst, sizeof(dst));
        if (c.expected == nullptr) {
            EXPECT_EQ(n, -1);
            EXPECT_EQ(dst[0], 'x') << "destination written on failure";
        } else {
            EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)) + 1);
            EXPECT_STREQ(dst, c.expected);
        }
    }
}

TEST_F(AnsiCodePage, DestinationMustHoldTheWholeUtf8Text) {
    const char* src = "Entr\xe9" "e";  // 6 bytes, 7 in UTF-8, 8 with the NUL
    char dst[8];
    std::memset(dst, 'x', sizeof(dst));
    // One byte short of the NUL is refused before anything is written; the same call with 8 bytes
    // succeeds.
    EXPECT_EQ(vexio::AnsiToUtf8(src, 6, dst, 7), -1);
    EXPECT_EQ(std::string(dst, sizeof(dst)), std::string(8, 'x'));
    EXPECT_EQ(vexio::AnsiToUtf8(src, 6, dst, 8), 8);
    EXPECT_STREQ(dst, "Entr\xc3\xa9" "e");
}

TEST_F(AnsiCodePage, RoundTripKeepsTheDeviceText) {
    std::string ansi;
    for (int c = 0x20; c <= 0xff; ++c) {
        // These five bytes have no character in 1252, so no round trip is asked of them. 224 - 5 =
        // 219 bytes remain.
        if (c == 0x81 || c == 0x8d || c == 0x8f || c == 0x90 || c == 0x9d) continue;  // unassigned
        ansi.push_back(static_cast<char>(c));
    }
    char utf8[1024];
    char back[512];
    // Here the true length is passed. At no more than three bytes a character the result needs at
    // most 658 bytes, well within the buffer.
    const int n = vexio::AnsiToUtf8(ansi.c_str(), static_cast<int32_t>(ansi.size()), utf8, sizeof(utf8));
    ASSERT_GT(n, 0);
    // n includes the NUL. The way back must give 219 bytes plus the NUL, 220.
    ASSERT_EQ(vexio::Utf8ToAnsi(utf8, n, back, sizeof(back)), static_cast<int>(ansi.size()) + 1);
    EXPECT_EQ(std::string(back), ansi);
}

}  // namespace

#endif  // _WIN32
