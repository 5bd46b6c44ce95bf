// Log lines: the name in the prefix, the five prefix forms, the module tag
// and the 10239-character cut.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/log.h"

namespace {

// Checks how a log line is built, from the function signature the compiler supplies to the
// finished text handed to the callback. The name tests call the shortening function directly and
// need no callback. The others use a fixture that empties a shared list and installs a capturing
// callback before each test, then removes it, since the callback is global to the process. Each
// write should append one entry with its level, module tag and line, which the tests compare with
// literal text.
struct Captured {
    uint32_t level;
    std::string module;
    std::string line;
};

std::vector<Captured>& Lines() {
    static std::vector<Captured> lines;
    return lines;
}

int Capture(uint32_t level, const char* module, const char* line) {
    Lines().push_back({level, module, line});
    return 0;
}

// Removing the callback in TearDown keeps later tests in the same process from writing into this
// list.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        Lines().clear();
        vexio::SetLogCallback(&Capture);
    }
    void TearDown() override { vexio::SetLogCallback(nullptr); }
};

// At most the last two parts of the name survive, and a leading vexio, anonymous namespaces and
// lambda markers are dropped: "vexio::platform::{anonymous}::Probe" becomes "platform::Probe". The
// harder rows have spaces or parentheses that do not mark the start of the name or of the
// parameters, as in "std::function<void(int)>" or "operator()".
TEST(QualifiedName, KeepsClassAndMemberOrThePlainFunction) {
    const struct {
        const char* pretty;
        const char* name;
    } cases[] = {
        {"uint32_t CToriaDeviceObjectImplement::OpenDevice(const VexioDevLoginPara*)",
         "CToriaDeviceObjectImplement::OpenDevice"},
        {"uint32_t DeviceObject_Init(void*)", "DeviceObject_Init"},
        {"int vexio::CTRHandleMgr::QueryLoginId(const vexio::trInfo&, int64_t*)", "CTRHandleMgr::QueryLoginId"},
        {"static void vexio::CToriaEventMgr::ProcDevReconnect(TR_HANDLE, const char*, int, void*)",
         "CToriaEventMgr::ProcDevReconnect"},
        {"uint32_t vexio::SdkError2KorError(uint32_t*)", "SdkError2KorError"},
        {"const std::map<unsigned int, std::basic_string<char> >& vexio::CStore::Texts() const", "CStore::Texts"},
        {"std::function<void(int)> vexio::CPool::Handler(int)", "CPool::Handler"},
        {"T* vexio::singleton<T>::Instance() [with T = vexio::CTRPluginConfig]", "singleton<T>::Instance"},
        {"void {anonymous}::Worker(void*)", "Worker"},
        {"int vexio::platform::{anonymous}::Probe(const char*)", "platform::Probe"},
        {"vexio::CPool::Start()::<lambda(int)>", "CPool::Start"},
        {"bool vexio::Less::operator()(int, int) const", "Less::operator()"},
        {"virtual void LogTest_Macro_Test::TestBody()", "LogTest_Macro_Test::TestBody"},
        {"main", "main"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pretty);
        char out[256];
        EXPECT_STREQ(vexio::QualifiedName(c.pretty, out, sizeof(out)), c.name);
    }
}

TEST(QualifiedName, CutsToTheOutputAndToleratesNull) {
    char out[8];
    // Filling the buffer first shows that the terminating NUL is written by the call. Eight bytes
    // leave room for seven characters, hence "CToriaE".
    std::memset(out, 'x', sizeof(out));
    vexio::QualifiedName("void vexio::CToriaEventMgr::Run()", out, sizeof(out));
    EXPECT_STREQ(out, "CToriaE");
    // A null signature must still overwrite the earlier result with an empty string.
    vexio::QualifiedName(nullptr, out, sizeof(out));
    EXPECT_STREQ(out, "");
}

// Codes are printed without their top bit in lower-case hex, so 0x81900017 and the already cleared
// 0x01900017 give the same text. Bare is the one form without a dash before the message, and
// TracedCode puts the code after the trace pair instead of before it.
TEST_F(LogTest, PrefixForms) {
    const vexio::LogSite site{"uint32_t vexio::CFoo::Bar(int)", 42};
    vexio::LogWrite(3, vexio::LogForm::Plain, site, 0, nullptr, nullptr, "id %d", 7);
    vexio::LogWrite(5, vexio::LogForm::Code, site, 0x81900017u, nullptr, nullptr, "bad %s", "param");
    vexio::LogWrite(2, vexio::LogForm::Bare, site, 0, nullptr, nullptr, "detail");
    vexio::LogWrite(2, vexio::LogForm::Traced, site, 0, "trace-a", "trace-b", "call");
    vexio::LogWrite(5, vexio::LogForm::TracedCode, site, 0x8190005Cu, "trace-a", "trace-b", "fail");
    vexio::LogWrite(5, vexio::LogForm::Code, site, 0x01900017u, nullptr, nullptr, "cleared");
    const struct {
        uint32_t level;
        const char* line;
    } expected[] = {
        {3, "[CFoo::Bar(42)] - id 7"},
        {5, "[CFoo::Bar(42)] [0x01900017] - bad param"},
        {2, "[CFoo::Bar(42)] detail"},
        {2, "[CFoo::Bar(42)] <trace-a,trace-b> - call"},
        {5, "[CFoo::Bar(42)] <trace-a,trace-b> - [0x0190005c] - fail"},
        {5, "[CFoo::Bar(42)] [0x01900017] - cleared"},
    };
    // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(Lines().size(), std::size(expected));
    for (size_t i = 0; i < Lines().size(); ++i) {
        EXPECT_EQ(Lines()[i].level, expected[i].level);
        EXPECT_EQ(Lines()[i].module, "TNQ");
        EXPECT_EQ(Lines()[i].line, expected[i].line);
    }
}

TEST_F(LogTest, Macro) {
    // Must stay directly above the macro call, since the expected line number is this line plus
    // one.
    const int line = __LINE__ + 1;
    VX_LOGC(4, 0x81900015u, "[cmd=%s]Not support!", "x");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].line,
              "[LogTest_Macro_Test::TestBody(" + std::to_string(line) + ")] [0x01900015] - [cmd=x]Not support!");
}

TEST_F(LogTest, LinesAreCutAt10239Characters) {
    const vexio::LogSite site{"void F()", 1};
    const std::string prefix = "[F(1)] - ";
    // The prefix takes 9 characters, so a body of 10230 fills the limit of 10239 exactly, 10231 is
    // one too many, and 20000 is far beyond it.
    const size_t bodies[] = {10239 - prefix.size(), 10240 - prefix.size(), 20000};
    for (size_t body : bodies) {
        SCOPED_TRACE(body);
        Lines().clear();
        const std::string text(body, 'a');
        vexio::LogWrite(2, vexio::LogForm::Plain, site, 0, nullptr, nullptr, "%s", text.c_str());
        ASSERT_EQ(Lines().size(), 1u);
        const std::string& got = Lines()[0].line;
        EXPECT_EQ(got.size(), std::min<size_t>(prefix.size() + body, 10239));
        EXPECT_EQ(got.compare(0, prefix.size(), prefix), 0);
        // Only body characters follow the prefix, so a cut line ends without any mark that it was
        // shortened.
        EXPECT_EQ(got.find_first_not_of('a', prefix.size()), std::string::npos);
    }
}

TEST_F(LogTest, WithoutCallbackLinesAreDropped) {
    vexio::SetLogCallback(nullptr);
    EXPECT_EQ(vexio::GetLogCallback(), nullptr);
    VX_LOG(5, "dropped %s", "line");
    // Installing the callback again before looking at the list shows that the earlier line was
    // discarded, not held back for the next callback.
    vexio::SetLogCallback(&Capture);
    EXPECT_EQ(vexio::GetLogCallback(), &Capture);
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
