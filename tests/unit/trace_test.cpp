// The tracing library path, against the fake tracing library of the tests
// and without any library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/log.h"
#include "frame/platform.h"
#include "frame/trace.h"

namespace {

// The traced calls are checked from two sides: what they log, and what reaches the fake library.
// Capture is a plain function without a user pointer, so the lines it receives go into this one
// shared list, which the fixture clears before each test. Enable names the library, loads it
// through the code under test and clears the list again. FakeTrace loads the same library a second
// time to set failures and read back the arguments.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

// Puts the level in front of the text, so a line logged at level 2 starts with "2 ".
int Capture(uint32_t level, const char*, const char* line) {
    Lines().push_back(std::to_string(level) + " " + line);
    return 0;
}

// Steering functions of the fake library, reached through a load of its own.
class FakeTrace {
public:
    // A second load of the same library shares its state with the first, so what is set here acts
    // on the copy that the traced calls use.
    FakeTrace() : m_lib(vexio::platform::LoadLibrary(VEXIO_FAKE_TRACE_LIB)) {}
    ~FakeTrace() { vexio::platform::FreeLibrary(m_lib); }
    bool Loaded() const { return m_lib != nullptr; }
    void Reset() { Fn<void (*)()>("ztrace_fake_reset")(); }
    void SetFail(int step) { Fn<void (*)(int)>("ztrace_fake_set_fail")(step); }
    void SetIds(const char* a, const char* b) { Fn<void (*)(const char*, const char*)>("ztrace_fake_set_ids")(a, b); }
    std::string Last(const char* what) { return Fn<const char* (*)(const char*)>("ztrace_fake_last")(what); }
    int LastOutcome() { return Fn<int (*)()>("ztrace_fake_last_outcome")(); }
    int Count(const char* what) { return Fn<int (*)(const char*)>("ztrace_fake_count")(what); }

private:
    // F must match the real signature of the named function, since the cast checks nothing. The
    // tests assert Loaded() before they steer the library.
    template <typename F>
    F Fn(const char* name) {
        return reinterpret_cast<F>(vexio::platform::FindSymbol(m_lib, name));
    }
    void* m_lib;
};

class TraceTest : public testing::Test {
protected:
    void SetUp() override {
        Lines().clear();
        vexio::SetLogCallback(&Capture);
    }
    void TearDown() override {
        // Library, name and callback are global to the process, so each is put back for the next
        // test.
        vexio::LogTraceDisable();
        vexio::platform::SetTraceLibraryNameForTest(nullptr);
        vexio::SetLogCallback(nullptr);
    }
    void Enable(const char* library, int expected) {
        // The name has to be set first, because enabling loads the library. Lines logged while
        // enabling are dropped, so tests count only those of their own calls.
        vexio::platform::SetTraceLibraryNameForTest(library);
        EXPECT_EQ(vexio::ZelkLogTraceEnable(), expected);
        Lines().clear();
    }
};

TEST_F(TraceTest, MissingOrEmptyLibraryFailsQuietly) {
    // A missing file, and a library that has none of the entry points.
#if defined(_WIN32)
    const char* withoutEntries = "kernel32.dll";
#else
    const char* withoutEntries = "libm.so.6";
#endif
    for (const char* library : {"/nonexistent/libztrace.so", withoutEntries}) {
        SCOPED_TRACE(library);
        Enable(library, -1);
        char a[33];
        char b[33];
        // The fill shows below that a failed send leaves both buffers alone.
        std::memset(a, 'x', sizeof(a));
        std::memset(b, 'x', sizeof(b));
        EXPECT_EQ(vexio::LogClientSendInfo("call toria sdk", a, b), -1);
        EXPECT_EQ(vexio::LogClientReceiveInfo("a", "b", 1, 0, "call toria sdk success"), -1);
        // One line for two failed calls: the send logs its failure, the receive does not.
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Lines()[0].rfind("2 [LogClientSendInfo(", 0), 0u) << Lines()[0];
        EXPECT_NE(Lines()[0].find(")] - g_pfnZTraceClientSend null"), std::string::npos) << Lines()[0];
        EXPECT_EQ(a[0], 'x');
        EXPECT_EQ(b[0], 'x');
        vexio::LogTraceDisable();
    }
}

TEST_F(TraceTest, TracedCallRoundTrip) {
    FakeTrace fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Reset();
    Enable(VEXIO_FAKE_TRACE_LIB, 0);

    char a[33];
    char b[33];
    ASSERT_EQ(vexio::LogClientSendInfo("call toria sdk", a, b), 0);
    EXPECT_EQ(fake.Last("operation"), "call toria sdk");
    // 32 characters and the closing NUL fill the 33 bytes exactly.
    EXPECT_STREQ(a, "0123456789abcdef0123456789abcdef");
    EXPECT_STREQ(b, "span-1");

    ASSERT_EQ(vexio::LogClientReceiveInfo(a, b, 0, 0x81900017u, "call toria sdk fail"), 0);
    EXPECT_EQ(fake.Last("contextA"), a);
    EXPECT_EQ(fake.Last("contextB"), b);
    EXPECT_EQ(fake.LastOutcome(), 0);
    // The error code is passed on as signed decimal text: 0x81900017 is 2173698071, and less 2^32
    // that is -2121269225.
    EXPECT_EQ(fake.Last("error"), "-2121269225");
    EXPECT_EQ(fake.Last("message"), "call toria sdk fail");

    // Identifiers longer than 32 characters reach the library cut.
    const std::string longId(40, 'z');
    ASSERT_EQ(vexio::LogClientReceiveInfo(longId.c_str(), "b", 1, 100, "call toria sdk success"), 0);
    EXPECT_EQ(fake.Last("contextA"), std::string(32, 'z'));
    EXPECT_EQ(fake.LastOutcome(), 1);
    EXPECT_EQ(fake.Last("error"), "100");
    EXPECT_TRUE(Lines().empty());

    // Disabling forgets every entry point.
    vexio::LogTraceDisable();
    EXPECT_EQ(vexio::LogClientSendInfo("call toria sdk", a, b), -1);
    EXPECT_EQ(vexio::LogClientReceiveInfo(a, b, 1, 0, "x"), -1);
    // The counts hold just the calls made before disabling, one send and two receives; the two
    // after it did not reach the library.
    EXPECT_EQ(fake.Count("send"), 1);
    EXPECT_EQ(fake.Count("receive"), 2);
}

TEST_F(TraceTest, FailingLibraryAnswers) {
    FakeTrace fake;
    ASSERT_TRUE(fake.Loaded());
    Enable(VEXIO_FAKE_TRACE_LIB, 0);
    // Steps 1 and 2 break the send, which then logs one line; the receive still succeeds, as it is
    // given identifiers of its own. Steps 3 and 4 break the receive, which gives -1 without a
    // line.
    const struct {
        int failStep;
        int send;
        const char* sendLine;  // nullptr: no line
        int receive;
    } cases[] = {
        {1, -1, "g_pfnZTraceClientSend fail", 0},
        {2, -1, "g_pfnZTraceClientConvertContectintlsToMsgstring fail", 0},
        {3, 0, nullptr, -1},
        {4, 0, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failStep);
        fake.Reset();
        fake.SetFail(c.failStep);
        Lines().clear();
        char a[33] = "untouched";
        char b[33] = "untouched";
        EXPECT_EQ(vexio::LogClientSendInfo("call toria sdk", a, b), c.send);
        if (c.send != 0) {
            EXPECT_STREQ(a, "untouched");
        }
        EXPECT_EQ(vexio::LogClientReceiveInfo("a", "b", 1, 0, "m"), c.receive);
        if (c.sendLine == nullptr) {
            EXPECT_TRUE(Lines().empty());
        } else {
            ASSERT_EQ(Lines().size(), 1u);
            EXPECT_EQ(Lines()[0].substr(0, 2), "2 ");
            EXPECT_NE(Lines()[0].find(std::string("] - ") + c.sendLine), std::string::npos) << Lines()[0];
        }
    }
}

TEST_F(TraceTest, EmptyIdentifiersAreHandedBackEmpty) {
    FakeTrace fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Reset();
    fake.SetIds("", "");
    Enable(VEXIO_FAKE_TRACE_LIB, 0);
    char a[33] = "old";
    char b[33] = "old";
    // Empty identifiers count as success, so the old contents are overwritten, unlike after a
    // failed send.
    EXPECT_EQ(vexio::LogClientSendInfo("call toria sdk", a, b), 0);
    EXPECT_STREQ(a, "");
    EXPECT_STREQ(b, "");
}

}  // namespace
