// Library start and stop, device login through the door, the log callback,
// and the disconnect pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__linux__)
#include <dirent.h>
#endif

#include "host/host_support.h"

namespace hosttest {
namespace {

// Lines containing each needle appear in this order.
void ExpectInOrder(const std::vector<std::string>& needles) {
    int at = 0;
    for (const std::string& needle : needles) {
        const int found = Log().Find(needle, at);
        EXPECT_GE(found, 0) << "missing, or out of order: " << needle;
        if (found >= 0) at = found + 1;
    }
}

#if defined(__linux__)
int ThreadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir)) n += e->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
    }
    return n;
}
#endif

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        Log();
        ASSERT_EQ(TRSIM_Reset(), 0);
        Log().Clear();
    }
};

TEST_F(Lifecycle, InitAndFiniRunTheirStepsInOrder) {
#if defined(__linux__)
    const int threadsBefore = ThreadCount();
#endif
    ASSERT_EQ(api().Init(nullptr), 0u);
    ExpectInOrder({"VexioPlugin:DeviceObject_Init begin", "start disconnect pool", "start disconnect pool ok",
                   "VexioPlugin:DeviceObject_Init end"});
    EXPECT_EQ(TRSIM_CallCount("TR_Init"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_SetDVRMessCallBack"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_SetAutoReconnect"), 1);
#if defined(__linux__)
    EXPECT_GE(ThreadCount(), threadsBefore + 8);  // the eight disconnect workers
#endif
    const bool sdkLogOpened = Log().Find("VexioPlugin TR_LogOpen succ!") >= 0;

    Log().Clear();
    api().Fini();
    ExpectInOrder({"VexioPlugin:DeviceObject_Fini begin", "stop disconnect pool", "stop disconnect pool ok",
                   "VexioPlugin:DeviceObject_Fini end"});
    EXPECT_EQ(TRSIM_CallCount("TR_Cleanup"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_LogClose"), sdkLogOpened ? 1 : 0);
#if defined(__linux__)
    EXPECT_EQ(ThreadCount(), threadsBefore);  // no worker outlives Fini
#endif
}

TEST_F(Lifecycle, RefusedSdkStartFailsInitAndFiniStillStopsThePool) {
#if defined(__linux__)
    const int threadsBefore = ThreadCount();
#endif
    ASSERT_EQ(TRSIM_FailNext("TR_Init", 0x80000002u, 1), 0);
    EXPECT_EQ(api().Init(nullptr), 0xFFFFFFFFu);

    const LastError last = ReadLastError();
    EXPECT_EQ(last.code, 2u);  // the SDK number with bit 31 cleared
    EXPECT_EQ(last.text, StoredText(2, ""));
    const int failed = Log().Find("[0x0190004d] - [trnetsdk.errorcode=2]VexioPlugin DeviceObject_Init Fail: TR_Init Fail");
    ASSERT_GE(failed, 0);
    EXPECT_EQ(Log().Lines()[static_cast<size_t>(failed)].level, 5u);
    ExpectInOrder({"start disconnect pool ok", "TR_Init Fail", "VexioPlugin:DeviceObject_Init end"});
    // Nothing after the SDK start ran.
    EXPECT_EQ(TRSIM_CallCount("TR_SetDVRMessCallBack"), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_SetAutoReconnect"), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_LogOpen"), 0);

    api().Fini();
    EXPECT_GE(Log().Find("stop disconnect pool ok"), 0);
#if defined(__linux__)
    EXPECT_EQ(ThreadCount(), threadsBefore);
#endif
}

TEST_F(Lifecycle, EveryLineCarriesTheModuleTagAndThePrefix) {
    ASSERT_EQ(api().Init(nullptr), 0u);
    api().Fini();
    const std::vector<LogLine> lines = Log().Lines();
    ASSERT_FALSE(lines.empty());
    for (const LogLine& l : lines) {
        EXPECT_EQ(l.module, "TNQ") << l.text;
        EXPECT_EQ(l.text.rfind('[', 0), 0u) << l.text;
    }
    const std::regex begin(R"(^\[DeviceObject_Init\(\d+\)\] - VexioPlugin:DeviceObject_Init begin$)");
    const std::regex pool(R"(^\[CToriaEventMgr::StartDisconnectPool\(\d+\)\] - start disconnect pool$)");
    bool sawBegin = false;
    bool sawPool = false;
    for (const LogLine& l : lines) {
        sawBegin = sawBegin || (std::regex_match(l.text, begin) && l.level == 3);
        sawPool = sawPool || (std::regex_match(l.text, pool) && l.level == 3);
    }
    EXPECT_TRUE(sawBegin);
    EXPECT_TRUE(sawPool);
}

class Devices : public StartedLibrary {};

TEST_F(Devices, OpenAndCloseThroughTheDoor) {
    const Api& a = api();
    VexioDevice dev = Create();
    const VexioDevLoginPara good = LoginRecord(kDevices[1]);
    ASSERT_EQ(a.OpenDevice(dev, &good), 0u);
    EXPECT_NE(LoggedLoginHandle(kDevices[1]), 0);
    EXPECT_EQ(a.CloseDevice(dev), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(a.CloseDevice(dev), 0u);  // no login left: nothing more
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);

    VexioDevLoginPara absent = LoginRecord(kDevices[1]);
    absent.nPort = 1;  // no device there
    EXPECT_EQ(a.OpenDevice(dev, &absent), 0x8190004Au);
    EXPECT_EQ(ReadLastError().code, 0x6Bu);

    const VexioDevLoginPara wrong = LoginRecord(kDevices[3], "not-the-password");
    EXPECT_EQ(a.OpenDevice(dev, &wrong), 0x8190003Fu);
}

// A disconnect report is taken off the SDK's thread, queued, and handled by
// a worker; no object is subscribed to the login, so each report ends with
// the "get toria implement failed" line.
TEST_F(Devices, DisconnectReportsAreQueuedAndHandledByTheWorkers) {
    const std::vector<SimDevice> devices(kDevices, kDevices + 3);
    std::vector<int64_t> handles;
    for (const SimDevice& d : devices) {
        LoggedIn(d);
        handles.push_back(LoggedLoginHandle(d));
        ASSERT_NE(handles.back(), 0) << d.address;
    }
    Log().Clear();
    for (const SimDevice& d : devices) EXPECT_EQ(TRSIM_Disconnect(d.address, d.port), 1) << d.address;
    ASSERT_EQ(TRSIM_WaitIdle(10000), 0);
    ASSERT_TRUE(Log().WaitFor("VexioPlugin: get toria implement failed ", 3));

    for (size_t i = 0; i < handles.size(); ++i) {
        const std::string id = std::to_string(handles[i]);
        const std::string where = std::string(" ip ") + devices[i].address + " port " +
                                  std::to_string(devices[i].port);
        SCOPED_TRACE(where);
        ExpectInOrder({"id " + id + where + " DisConnectFunc",
                       "VexioPlugin: toria ProcDisconnect callback!" + where + " handle " + id,
                       "id " + id + where + " Start Disconnect",
                       "[0x0190005c] - [loginid=" + id + "]VexioPlugin: get toria implement failed "});
        EXPECT_EQ(Log().Count("[loginid=" + id + "]"), 1);  // each report handled once
    }
}

}  // namespace
}  // namespace hosttest
