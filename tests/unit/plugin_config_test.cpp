// Plugin settings: the two settings files, the start-up order, the SDK log
// and the Plugin_SetConfig message.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "frame/error.h"
#include "frame/log.h"
#include "frame/platform.h"
#include "frame/plugin_config.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace fs = std::filesystem;

namespace {

// Checks how plugin settings reach the configuration object from the two settings files, the
// start-up sequence and the Plugin_SetConfig message. A log callback stores what the plugin
// reports as Line entries, and the tests compare return values, resulting settings and those lines
// together. PluginConfigTest gives each test a fresh temporary directory and a reset
// configuration, and SdkLogTest adds an initialised simulated SDK. Configuration and captured
// lines are shared by the whole process, so the table-driven tests put them back before each case.
struct Line {
    uint32_t level;
    std::string text;  // as the host receives it
};

// A function-local static is built on first use, so Capture can run at any time without depending
// on the order of static initialisation.
std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
}

// Copies the text into the entry, so nothing depends on how long the caller's buffer lives. The
// second argument is not used.
int Capture(uint32_t level, const char*, const char* line) {
    Lines().push_back({level, line});
    return 0;
}

// The lines that contain the fragment.
std::vector<Line> Find(const std::string& fragment) {
    // Returns copies, so a result stays usable after Lines() is cleared or grows.
    std::vector<Line> found;
    for (const Line& l : Lines()) {
        if (l.text.find(fragment) != std::string::npos) found.push_back(l);
    }
    return found;
}

class PluginConfigTest : public testing::Test {
protected:
    void SetUp() override {
        Lines().clear();
        vexio::SetLogCallback(&Capture);
        config()->ResetForTest();
        // create_directory returns false when the name is already there, so a taken name leads to
        // another random one, up to 100 tries. The test then owns a directory it made itself and
        // may delete it whole.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_dir.empty(); ++attempt) {
            const fs::path dir = fs::temp_directory_path() / ("vexio-config-" + std::to_string(random()));
            if (fs::create_directory(dir)) m_dir = dir;
        }
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        config()->ResetForTest();
        // Removed only after the reset, so anything the reset logs still goes to Capture.
        vexio::SetLogCallback(nullptr);
        // The error_code form does not throw when a file cannot be removed. The check for an empty
        // path covers a SetUp that found no directory.
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }

    static vexio::CTRPluginConfig* config() { return vexio::CTRPluginConfig::Instance(); }

    // The path is relative to the test's directory, missing parents are created and an earlier
    // file is replaced. The temporary stream closes at the end of its statement, so the file is
    // complete before its path is returned.
    std::string Write(const std::string& relative, const std::string& text) {
        const fs::path path = m_dir / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }

    fs::path m_dir;
};

std::string Switches(const std::string& body) { return "<?xml version=\"1.0\"?>\n<config>" + body + "</config>"; }

TEST_F(PluginConfigTest, PluginSettingsFile) {
    // The switches are looked up in the order playBack, preview, sdkLog, each one after the last
    // found. With preview written first, playBack is found as 0, preview is already passed and
    // keeps its default 1. A missing element does not stop the search for later ones. Text
    // converts as in C: " 7abc" gives 7, "abc" and empty text give 0, and 99999999999 is held at
    // INT32_MAX.
    const struct {
        const char* what;
        std::string xml;  // empty: no file
        int result;
        int32_t playBack, preview, sdkLog;
    } cases[] = {
        {"all three", Switches("<PlayBackHandleReuse>0</PlayBackHandleReuse><PreviewHandleReuse>2</PreviewHandleReuse>"
                               "<EnableSetTRSDKLog>0</EnableSetTRSDKLog>"),
         0, 0, 2, 0},
        {"out of order: only the first is seen",
         Switches("<PreviewHandleReuse>0</PreviewHandleReuse><PlayBackHandleReuse>0</PlayBackHandleReuse>"), 0, 0, 1,
         1},
        {"later ones after a skipped one",
         Switches("<PlayBackHandleReuse>3</PlayBackHandleReuse><EnableSetTRSDKLog>0</EnableSetTRSDKLog>"), 0, 3, 1, 0},
        {"C integer conversion",
         Switches("<PlayBackHandleReuse> 7abc</PlayBackHandleReuse><PreviewHandleReuse>abc</PreviewHandleReuse>"
                  "<EnableSetTRSDKLog></EnableSetTRSDKLog>"),
         0, 7, 0, 0},
        {"sign and overflow",
         Switches("<PlayBackHandleReuse>-3</PlayBackHandleReuse><PreviewHandleReuse>99999999999</PreviewHandleReuse>"),
         0, -3, INT32_MAX, 1},
        {"no config element", "<settings><PlayBackHandleReuse>0</PlayBackHandleReuse></settings>", 0, 1, 1, 1},
        {"not well-formed", "<config><PlayBackHandleReuse>0</config>", -1, 1, 1, 1},
        {"missing file", "", -1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset an expected 1 could be left from the case before and not be the
        // default.
        config()->ResetForTest();
        Lines().clear();
        const std::string path =
            c.xml.empty() ? (m_dir / "absent.xml").string() : Write("vexio_plugin_config.xml", c.xml);
        EXPECT_EQ(config()->LoadTRConfigFile(path), c.result);
        EXPECT_EQ(config()->PlayBackHandleReuse.load(), c.playBack);
        EXPECT_EQ(config()->PreviewHandleReuse.load(), c.preview);
        EXPECT_EQ(config()->EnableSetTRSDKLog.load(), c.sdkLog);
        if (c.result != 0) {
            // ASSERT and not EXPECT, because the next lines index the first entry.
            ASSERT_EQ(Lines().size(), 1u);
            EXPECT_EQ(Lines()[0].level, 5u);
            EXPECT_NE(Lines()[0].text.find("[0x01900017] - [path=" + path + "]load keymap xml failed!"),
                      std::string::npos)
                << Lines()[0].text;
        } else {
            EXPECT_TRUE(Lines().empty());
        }
    }
}

TEST_F(PluginConfigTest, ConversionTablesOfTheSampleFile) {
    // Reads the sample from the source tree, so a change to its switches or tables must be carried
    // over to the numbers below.
    ASSERT_EQ(config()->LoadTRConfigFile(std::string(VEXIO_SOURCE_DIR) + "/conf/vexio_plugin_config.xml"), 0);
    EXPECT_EQ(config()->PlayBackHandleReuse.load(), 1);
    EXPECT_EQ(config()->PreviewHandleReuse.load(), 1);
    EXPECT_EQ(config()->EnableSetTRSDKLog.load(), 1);
    ASSERT_EQ(config()->m_resolutions.size(), 3u);
    EXPECT_EQ(config()->m_resolutions[2].src, 2);
    EXPECT_EQ(config()->m_resolutions[2].dst, 6);
    EXPECT_EQ(config()->m_frameRates.size(), 2u);
    ASSERT_EQ(config()->m_bitRates.size(), 3u);
    EXPECT_EQ(config()->m_bitRates[1].dst, 1024);

    // A table before the switches is still found.
    const std::string path = Write("tables.xml", Switches("<BitRates><row src=\"4\" dst=\"8\"/></BitRates>"
                                                          "<PlayBackHandleReuse>0</PlayBackHandleReuse>"));
    // Starts from the defaults again, so that the one row and the switch checked below come from
    // tables.xml alone.
    config()->ResetForTest();
    ASSERT_EQ(config()->LoadTRConfigFile(path), 0);
    ASSERT_EQ(config()->m_bitRates.size(), 1u);
    EXPECT_EQ(config()->m_bitRates[0].src, 4);
    EXPECT_EQ(config()->m_bitRates[0].dst, 8);
}

TEST_F(PluginConfigTest, DriverSettingsFile) {
    const std::string range = "[0x01900017] - [newQueryWaittime=";
    // The accepted range is 1 to 10000 with both ends included, and a refused value leaves the old
    // one in place. Text such as "soon" and a missing value attribute both convert to 0, so they
    // are reported as out of range. A file without the item is no error: the result is 0 and the
    // 500 stays. Range errors are logged with 0x01900017, load failures with 0x81900017, though
    // both return 0x81900017.
    const struct {
        const char* what;
        std::string xml;  // empty: no file
        uint32_t result;
        int32_t waitTime;
        std::string line;  // expected fragment of the one level-5 line; empty: no line
    } cases[] = {
        {"lowest", "<config><item key=\"query_waittime\" value=\"1\"/></config>", 0, 1, ""},
        {"highest", "<config><item key=\"query_waittime\" value=\"10000\"/></config>", 0, 10000, ""},
        {"zero", "<config><item key=\"query_waittime\" value=\"0\"/></config>", 0x81900017u, 500,
         range + "0]The range of values is [1,10000](unit:ms)"},
        {"too high", "<config><item key=\"query_waittime\" value=\"10001\"/></config>", 0x81900017u, 500,
         range + "10001]The range of values is [1,10000](unit:ms)"},
        {"not a number", "<config><item key=\"query_waittime\" value=\"soon\"/></config>", 0x81900017u, 500,
         range + "0]"},
        {"no value", "<config><item key=\"query_waittime\"/></config>", 0x81900017u, 500, range + "0]"},
        {"first matching item only",
         "<config><item key=\"other\" value=\"7\"/><item key=\"query_waittime\" value=\"2000\"/>"
         "<item key=\"query_waittime\" value=\"3000\"/></config>",
         0, 2000, ""},
        {"key compared exactly", "<config><item key=\"Query_waittime\" value=\"2000\"/></config>", 0, 500, ""},
        {"no config element", "<items><item key=\"query_waittime\" value=\"2000\"/></items>", 0, 500, ""},
        {"not well-formed", "<config><item key=\"query_waittime\" value=\"2000\"></config>", 0x81900017u, 500,
         "] [0x81900017] - [path="},
        {"missing file", "", 0x81900017u, 500, "] [0x81900017] - [path="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 500 is not the default of 1000, so a value that was kept can be told from one that was
        // reset.
        config()->SetQueryWaitTime(500);
        Lines().clear();
        const std::string path = c.xml.empty() ? (m_dir / "absent.xml").string() : Write("drv.xml", c.xml);
        EXPECT_EQ(config()->LoadDrvConfigItem(path), c.result);
        EXPECT_EQ(config()->GetQueryWaitTime(), c.waitTime);
        if (c.line.empty()) {
            EXPECT_TRUE(Lines().empty());
        } else {
            ASSERT_EQ(Lines().size(), 1u);
            EXPECT_EQ(Lines()[0].level, 5u);
            EXPECT_NE(Lines()[0].text.find(c.line), std::string::npos) << Lines()[0].text;
        }
        // The path is known only at run time, so the table holds just the start of the message and
        // the full text is checked here.
        if (c.line.find("[path=") != std::string::npos) {
            EXPECT_NE(Lines()[0].text.find("[path=" + path + "]load drv_config_item xml failed!"), std::string::npos);
        }
    }
}

// Tears down in the reverse order of its set-up: the log is closed while the SDK is still
// initialised, and the base class goes last, so lines logged by the SDK's shutdown still find the
// callback.
class SdkLogTest : public PluginConfigTest {
protected:
    void SetUp() override {
        PluginConfigTest::SetUp();
        ASSERT_NE(TR_Init(nullptr, nullptr), 0);
        // Comes after TR_Init, so that the call counts of the test start clean.
        TRSIM_Reset();
    }
    void TearDown() override {
        TR_LogClose();
        TRSIM_Reset();
        TR_Cleanup();
        PluginConfigTest::TearDown();
    }
};

TEST_F(SdkLogTest, OpensTheSdkLogWhenAskedFor) {
    // Switched off, the call reports success without touching the SDK, and the opened flag stays
    // 0.
    config()->EnableSetTRSDKLog = 0;
    EXPECT_EQ(config()->SetTRSdkLog(), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_LogOpen"), 0);
    EXPECT_EQ(config()->m_bSdkLogOpened.load(), 0u);

    config()->EnableSetTRSDKLog = 1;
    EXPECT_EQ(config()->SetTRSdkLog(), 0);  // the SDK checks the block's size
    EXPECT_EQ(config()->m_bSdkLogOpened.load(), 1u);
    ASSERT_EQ(Find("VexioPlugin TR_LogOpen succ!").size(), 1u);
    EXPECT_EQ(Find("VexioPlugin TR_LogOpen succ!")[0].level, 3u);
}

TEST_F(SdkLogTest, RefusedSdkLogIsReportedWithoutLastError) {
    // A marker error planted beforehand: code 1 must still be there at the end, which shows that
    // the refusal was logged without being stored as the last error.
    vexio::SetLastError(1, "before");
    // The log shows the code without its top bit: 0x80000068 becomes 0x68, which is 104.
    ASSERT_EQ(TRSIM_FailNext("TR_LogOpen", 0x80000068u, 1), 0);
    EXPECT_EQ(config()->SetTRSdkLog(), -1);
    EXPECT_EQ(config()->m_bSdkLogOpened.load(), 0u);
    const std::vector<Line> fail = Find("VexioPlugin TR_LogOpen Fail");
    ASSERT_EQ(fail.size(), 1u);
    EXPECT_EQ(fail[0].level, 4u);
    EXPECT_NE(fail[0].text.find("] [0x01900044] - [trnetsdk.errorcode=104]VexioPlugin TR_LogOpen Fail"),
              std::string::npos)
        << fail[0].text;
    uint32_t code = 0;
    char text[128] = {};
    vexio::CDeviceObjectTRError::Instance()->GetLastErrorInfo(&code, text, sizeof(text));
    EXPECT_EQ(code, 1u);
}

// Module directory <tmp>/gw/plugins/bin, driver settings in <tmp>/gw/conf.
TEST_F(SdkLogTest, InitReadsBothFilesInOrder) {
    // The driver settings are found two levels above the module directory, in conf: from
    // gw/plugins/bin up to gw, then gw/conf.
    const std::string bin = (m_dir / "gw" / "plugins" / "bin").string();
    fs::create_directories(bin);
    const std::string plugin = Switches("<PreviewHandleReuse>0</PreviewHandleReuse>");
    const std::string drv = "<config><item key=\"query_waittime\" value=\"2500\"/></config>";
    // The plugin settings come first and decide the rest. Without them the call returns -1, the
    // wait time stays 1000 although the driver file with 2500 is present, and the SDK log is not
    // opened. Missing driver settings only cost a log line: the result is 0 and the SDK log is
    // still opened.
    const struct {
        const char* what;
        bool pluginFile;
        bool drvFile;
        int result;
        int32_t waitTime;
        uint32_t sdkLogOpened;
        const char* line;  // expected level-5 line; nullptr: none
    } cases[] = {
        {"both files", true, true, 0, 2500, 1, nullptr},
        {"no plugin settings: nothing else is done", false, true, -1, 1000, 0, "] [0x01900017] - load keymap xml failed!"},
        {"no driver settings", true, false, 0, 1000, 1,
         "] [0x01900017] - load drv_config_item xml failed(MediaVexioPlugin don't need drv_config_item.xml)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        config()->ResetForTest();
        // Resetting the configuration clears only the plugin's side, so the SDK's log from the
        // pass before is closed here as well.
        TR_LogClose();
        Lines().clear();
        // Both files go first, so a case sees only what it writes itself. Removing a file that is
        // not there returns false and does not throw.
        fs::remove(m_dir / "gw" / "plugins" / "bin" / "vexio_plugin_config.xml");
        fs::remove(m_dir / "gw" / "conf" / "drv_config_item.xml");
        if (c.pluginFile) Write("gw/plugins/bin/vexio_plugin_config.xml", plugin);
        if (c.drvFile) Write("gw/conf/drv_config_item.xml", drv);

        EXPECT_EQ(config()->InitFrom(bin), c.result);
        EXPECT_EQ(config()->m_strModuleDir, bin);
        EXPECT_EQ(config()->GetQueryWaitTime(), c.waitTime);
        EXPECT_EQ(config()->PreviewHandleReuse.load(), c.pluginFile ? 0 : 1);
        EXPECT_EQ(config()->m_bSdkLogOpened.load(), c.sdkLogOpened);
        if (c.line != nullptr) {
            EXPECT_EQ(Find(c.line).size(), 1u);
        }
    }
    // A refused SDK log is the one failure that follows both files.
    config()->ResetForTest();
    Lines().clear();
    Write("gw/plugins/bin/vexio_plugin_config.xml", plugin);
    ASSERT_EQ(TRSIM_FailNext("TR_LogOpen", 0x80000002u, 1), 0);
    // Still 0: a refused SDK log is reported in a line and by the flag, but does not make the
    // start-up fail.
    EXPECT_EQ(config()->InitFrom(bin), 0);
    EXPECT_EQ(Find("] [0x0190005c] - Set TRSDKLog failed!").size(), 1u);
    EXPECT_EQ(config()->m_bSdkLogOpened.load(), 0u);
}

#if !defined(_WIN32)
// Without the plugin module loaded the directory of the executable is used.
TEST_F(PluginConfigTest, InitFindsTheSettingsBesideTheExecutable) {
    // One byte longer than readlink may fill and zeroed, since readlink adds no terminator.
    char exe[PATH_MAX + 1] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, PATH_MAX), 0);
    const std::string dir = fs::path(exe).parent_path().string();
    // This fixture does not call TR_Init, so the SDK log is left switched off.
    config()->EnableSetTRSDKLog = 0;
    config()->Init();
    EXPECT_EQ(config()->m_strModuleDir, dir);
    const std::vector<Line> lines = Find("] [0x01900016] - GetModuleHandle failed");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 5u);
}
#endif  // !_WIN32

TEST_F(PluginConfigTest, SetConfigMessages) {
    const char* kCmd = "ConfigChangeNotify";
    // 5000 brackets that are not closed: the parser has to report a failure and not run out of
    // stack. The table keeps only a pointer to this text, so the string must outlive it.
    const std::string deep = "{\"drvConfig\":" + std::string(5000, '[');
    // Elements are applied in order and nothing is rolled back: 2000 takes effect, then -5 is
    // refused, so the call fails with the wait time at 2000. Values must be JSON strings and
    // convert as in C, so "250ms" gives 250 while the number 3000 is refused. Foreign keys, an
    // entry without a value and a message without drvConfig are passed over with result 0. Logged
    // codes lack the top bit of the returned ones: 0x01900017 against 0x81900017.
    const struct {
        const char* what;
        const char* command;
        const char* message;
        uint32_t result;
        int32_t waitTime;          // after the call, starting from 1000
        const char* line;          // fragment of an expected line; nullptr: none
    } cases[] = {
        {"valid", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":"3000"}]})", 0, 3000, "[newQueryWaittime=3000]"},
        {"lowest", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":"1"}]})", 0, 1, nullptr},
        {"highest", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":"10000"}]})", 0, 10000, nullptr},
        {"too high", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":"20000"}]})", 0x81900017u, 1000,
         "] [0x01900017] - [newQueryWaittime=20000]The range of values is [1,10000](unit:ms)"},
        {"zero", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":"0"}]})", 0x81900017u, 1000,
         "[newQueryWaittime=0]The range"},
        {"leading digits", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":"250ms"}]})", 0, 250, nullptr},
        {"earlier change stays", kCmd,
         R"({"drvConfig":[{"key":"query_waittime","value":"2000"},{"key":"query_waittime","value":"-5"}]})",
         0x81900017u, 2000, "[newQueryWaittime=-5]The range"},
        {"no drvConfig", kCmd, R"({"other":1})", 0, 1000, nullptr},
        {"other keys skipped", kCmd, R"({"drvConfig":[{"key":"max_links","value":"9"},{"key":"query_waittime"}]})", 0,
         1000, nullptr},
        {"not JSON", kCmd, "{\"drvConfig\":[", 0x81900017u, 1000, "] [0x01900017] - [msg={\"drvConfig\":[]json parse fail"},
        {"root not an object", kCmd, "[1]", 0x81900017u, 1000, "] [0x01900017] - "},
        {"nested too deep", kCmd, deep.c_str(), 0x81900017u, 1000, "]json parse fail"},
        {"drvConfig not an array", kCmd, R"({"drvConfig":{"key":"query_waittime","value":"3000"}})", 0x81900017u, 1000,
         "] [0x01900017] - "},
        {"element not an object", kCmd, R"({"drvConfig":["query_waittime"]})", 0x81900017u, 1000, "] [0x01900017] - "},
        {"key not a string", kCmd, R"({"drvConfig":[{"key":7,"value":"3000"}]})", 0x81900017u, 1000,
         "] [0x01900017] - "},
        {"value not a string", kCmd, R"({"drvConfig":[{"key":"query_waittime","value":3000}]})", 0x81900017u, 1000,
         "] [0x01900017] - "},
        {"unknown command", "ConfigChange", "{}", 0x81900015u, 1000, "] [0x01900015] - [cmd=ConfigChange]Not support!"},
        {"command compared exactly", "configchangenotify", "{}", 0x81900015u, 1000, "Not support!"},
        {"null command", nullptr, "{}", 0x81900017u, 1000, nullptr},
        {"null message", kCmd, nullptr, 0x81900017u, 1000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the wait time back to 1000, the value the table expects wherever a message changes
        // nothing.
        config()->SetQueryWaitTime(1000);
        Lines().clear();
        EXPECT_EQ(vexio::SetConfigProcess(c.command, c.message), c.result);
        EXPECT_EQ(config()->GetQueryWaitTime(), c.waitTime);
        if (c.line != nullptr) {
            EXPECT_EQ(Find(c.line).size(), 1u);
        }
        // Null arguments are refused before anything is logged.
        if (c.command == nullptr || c.message == nullptr) {
            EXPECT_TRUE(Lines().empty());
        }
        // A known command is logged with its whole message before the message is parsed, so this
        // line appears even for broken JSON and for the 5000 brackets, uncut.
        if (c.command != nullptr && c.message != nullptr && c.result != 0x81900015u) {
            const std::string head = std::string("[head=") + c.command + ",msg=" + c.message + "]set plugin config, find process";
            ASSERT_EQ(Find(head).size(), 1u);
            EXPECT_EQ(Find(head)[0].level, 2u);
        }
    }
}

}  // namespace
