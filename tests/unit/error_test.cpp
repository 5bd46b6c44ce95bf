// SDK error conversion, the per-thread last-error store and the capture of
// a failed SDK call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace {

// Checks how an SDK error number becomes a plugin code, how the last error is kept per thread, and
// how a failed SDK call feeds both. Log lines reach the tests through a callback that appends to
// one shared list, so a test clears that list before it installs the callback and removes the
// callback before it compares. The store is read back through one helper that can tell "nothing
// recorded" from a real entry. The capture tests arm the simulator to fail the next TR_LogOpen,
// make that call, and only then ask for the error.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

// Keeps the level and the message but drops everything up to the first "] - ", because the prefix
// holds a function name and a line number that change with unrelated edits. It suits only lines
// that contain that separator.
int Capture(uint32_t level, const char*, const char* line) {
    const std::string text = line;
    Lines().push_back(std::to_string(level) + " " + text.substr(text.find("] - ") + 4));
    return 0;
}

struct LastError {
    bool recorded = false;
    uint32_t code = 0;
    std::string text;
};

// The code starts at a marker value and the store leaves it alone when the thread has no entry, so
// a changed code means something was recorded. An entry whose code equals the marker would read as
// absent.
LastError ReadLastError() {
    LastError out;
    uint32_t code = 0xDEADBEEFu;
    char text[512] = {};
    vexio::CDeviceObjectTRError::Instance()->GetLastErrorInfo(&code, text, sizeof(text));
    out.recorded = code != 0xDEADBEEFu;
    out.code = code;
    out.text = text;
    return out;
}

// The lookup uses the full number with its top bit: 0x80000064 gives 0x8190003F, while plain 0x64
// falls back to 0x8190005C. Numbers outside the table, zero included, get that same fallback. The
// argument is rewritten in place with only the top bit cleared, so 0x80000064 becomes 100 and
// 0xFFFFFFFF becomes 0x7FFFFFFF.
TEST(SdkError2KorError, ConversionTable) {
    const struct {
        uint32_t sdk;
        uint32_t code;
        uint32_t cleared;
    } cases[] = {
        {0x80000002u, 0x8190004Du, 2},     {0x80000064u, 0x8190003Fu, 100},  {0x80000065u, 0x8190003Fu, 101},
        {0x80000066u, 0x8190005Cu, 102},   {0x80000067u, 0x8190005Cu, 103},  {0x80000068u, 0x81900044u, 104},
        {0x80000069u, 0x819000AEu, 105},   {0x8000006Au, 0x8190005Cu, 106},  {0x8000006Bu, 0x8190004Au, 107},
        {0x8000006Cu, 0x8190004Au, 108},   {0x8000006Du, 0x8190005Cu, 109},  {0x8000006Eu, 0x81900045u, 110},
        {0x80000166u, 0x81900045u, 358},   {0x80000167u, 0x81900045u, 359},  {0x80000168u, 0x8190005Cu, 360},
        {0x80000001u, 0x8190005Cu, 1},     {0x00000064u, 0x8190005Cu, 100},  {5u, 0x8190005Cu, 5},
        {0u, 0x8190005Cu, 0},              {0xFFFFFFFFu, 0x8190005Cu, 0x7FFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sdk);
        uint32_t err = c.sdk;
        EXPECT_EQ(vexio::SdkError2KorError(&err), c.code);
        EXPECT_EQ(err, c.cleared);
    }
}

TEST(SdkError2KorError, LogsBothValues) {
    Lines().clear();
    vexio::SetLogCallback(&Capture);
    uint32_t err = 0x80000064u;
    vexio::SdkError2KorError(&err);
    vexio::SetLogCallback(nullptr);
    // The first line shows the number as it came in, in hex; the second shows it in decimal after
    // the top bit was cleared, 0x80000064 being 100.
    const std::vector<std::string> expected = {"2 to convert toriasdk err: 80000064 to KorError",
                                               "2 toriasdk err ToStandardErrCode: 100"};
    EXPECT_EQ(Lines(), expected);
}

// The text prints the code as a signed number, so 0x81900017 appears as -2121269225, while the
// code read back stays unsigned. An empty description is replaced by "toriasdk err".
TEST(LastErrorStore, StoredTextAndCode) {
    const struct {
        uint32_t code;
        const char* desc;
        const char* text;
    } cases[] = {
        {4012, "", "name:vexioplugin,code:4012,desc:toriasdk err"},
        {0x81900017u, "", "name:vexioplugin,code:-2121269225,desc:toriasdk err"},
        {0xFFFFFFFFu, "toria not support", "name:vexioplugin,code:-1,desc:toria not support"},
        {4021, "device not login!", "name:vexioplugin,code:4021,desc:device not login!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vexio::SetLastError(c.code, c.desc);
        const LastError got = ReadLastError();
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.text, c.text);
    }
}

TEST(LastErrorStore, EachThreadSeesOnlyItsOwnEntry) {
    vexio::SetLastError(4012);
    LastError other;
    LastError otherAfterOwn;
    // Joined at once, so the two results are complete before they are checked. The thread reads
    // before it writes: first it must not see 4012, and afterwards its own 4050 must not replace
    // the main thread's entry.
    std::thread([&] {
        other = ReadLastError();
        vexio::SetLastError(4050);
        otherAfterOwn = ReadLastError();
    }).join();
    EXPECT_FALSE(other.recorded);
    EXPECT_EQ(otherAfterOwn.code, 4050u);
    const LastError own = ReadLastError();
    EXPECT_EQ(own.code, 4012u);
    EXPECT_EQ(own.text, "name:vexioplugin,code:4012,desc:toriasdk err");
}

// The text has 44 characters and the buffer 48, so the bytes past each given length still hold 'x'
// and reveal any write too far.
TEST(LastErrorStore, BoundedCopy) {
    vexio::SetLastError(4012);
    const std::string text = "name:vexioplugin,code:4012,desc:toriasdk err";
    const int32_t len = static_cast<int32_t>(text.size());
    auto* store = vexio::CDeviceObjectTRError::Instance();

    // Exactly the text length: the text without a NUL, nothing beyond.
    std::vector<char> buf(text.size() + 4, 'x');
    uint32_t code = 0;
    EXPECT_EQ(store->GetLastErrorInfo(&code, buf.data(), len), 0);
    EXPECT_EQ(std::string(buf.data(), text.size()), text);
    EXPECT_EQ(buf[text.size()], 'x');

    // Shorter than the buffer: the rest is NUL-filled.
    std::fill(buf.begin(), buf.end(), 'x');
    EXPECT_EQ(store->GetLastErrorInfo(&code, buf.data(), len + 3), 0);
    // Reading up to the NUL is valid here only because the length of 47 leaves room for three fill
    // bytes after the 44 characters.
    EXPECT_EQ(std::string(buf.data()), text);
    EXPECT_EQ(std::string(buf.data() + text.size(), 3), std::string(3, '\0'));
    EXPECT_EQ(buf[text.size() + 3], 'x');

    // Cut buffer.
    std::fill(buf.begin(), buf.end(), 'x');
    EXPECT_EQ(store->GetLastErrorInfo(&code, buf.data(), 4), 0);
    EXPECT_EQ(std::string(buf.data(), 5), "namex");

    // Bad arguments touch nothing.
    const struct {
        bool nullCode;
        bool nullBuffer;
        int32_t length;
    } bad[] = {{false, false, 0}, {false, false, -1}, {true, false, 64}, {false, true, 64}};
    for (const auto& b : bad) {
        std::fill(buf.begin(), buf.end(), 'x');
        // A marker again: the return value is 0 for good and bad arguments alike, so only the
        // untouched code and buffer show that the call was refused.
        code = 77;
        EXPECT_EQ(store->GetLastErrorInfo(b.nullCode ? nullptr : &code, b.nullBuffer ? nullptr : buf.data(), b.length),
                  0);
        EXPECT_EQ(code, 77u);
        EXPECT_EQ(buf[0], 'x');
    }
}

TEST(CaptureSdkFailure, ReadsConvertsAndRecords) {
    ASSERT_NE(TR_Init(nullptr, nullptr), 0);
    const struct {
        uint32_t sdk;
        bool record;
        uint32_t code;
        int32_t cleared;
    } cases[] = {
        {0x8000006Bu, true, 0x8190004Au, 107},
        {0x80000064u, false, 0x8190003Fu, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sdk);
        // A known entry is put in place before the failure, so the case that does not record can
        // prove that it survived.
        vexio::SetLastError(1, "before");
        // Arms exactly one failure of TR_LogOpen, so each pass of the loop has to arm its own.
        ASSERT_EQ(TRSIM_FailNext("TR_LogOpen", c.sdk, 1), 0);
        ASSERT_EQ(TR_LogOpen(nullptr), 0);
        const vexio::SdkFailure f = vexio::CaptureSdkFailure(c.record);
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.sdkErr, c.cleared);
        const LastError got = ReadLastError();
        if (c.record) {
            // What gets recorded is the SDK number without its top bit, not the converted code:
            // 0x8000006B is stored as 107, although the result carries 0x8190004A.
            EXPECT_EQ(got.code, static_cast<uint32_t>(c.cleared));
            EXPECT_EQ(got.text, "name:vexioplugin,code:" + std::to_string(c.cleared) + ",desc:toriasdk err");
        } else {
            EXPECT_EQ(got.code, 1u);
        }
    }
    TRSIM_Reset();
    TR_Cleanup();
}

// The macro returns the converted code from this function, so the final return is reached only
// when the open succeeds. VX_SDKERR supplies the cleared SDK number for the message.
uint32_t FailingCall() {
    if (TR_LogOpen(nullptr) == 0) VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin TR_LogOpen Fail", VX_SDKERR);
    return 0;
}

TEST(CaptureSdkFailure, ReturnMacroLogsTheCodeAndTheNumber) {
    ASSERT_NE(TR_Init(nullptr, nullptr), 0);
    ASSERT_EQ(TRSIM_FailNext("TR_LogOpen", 0x80000068u, 1), 0);
    std::vector<std::string> lines;
    // A lambda converts to a plain function pointer only if it captures nothing, so it reaches the
    // local list through this static pointer. The callback is removed before the list goes out of
    // scope.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    vexio::SetLogCallback([](uint32_t level, const char*, const char* line) {
        sink->push_back(std::to_string(level) + " " + line);
        return 0;
    });
    EXPECT_EQ(FailingCall(), 0x81900044u);
    vexio::SetLogCallback(nullptr);
    // Conversion writes two lines of its own first, so the failure line is the third.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("5 [FailingCall("), std::string::npos) << lines[2];
    // The prefix shows the code without its top bit, 0x81900044 as 0x01900044, though the caller
    // receives it whole.
    EXPECT_NE(lines[2].find(")] [0x01900044] - [trnetsdk.errorcode=104]VexioPlugin TR_LogOpen Fail"), std::string::npos)
        << lines[2];
    EXPECT_EQ(ReadLastError().code, 104u);
    TRSIM_Reset();
    TR_Cleanup();
}

}  // namespace
