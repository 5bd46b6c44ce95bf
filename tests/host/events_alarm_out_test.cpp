// Alarm outputs: DeviceObject_SetAlarmOut and DeviceObject_GetAlarmOut.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/events_support.h"

namespace hosttest {
namespace {

// Sets and reads alarm outputs through the host door against simulated devices, checking return
// code, last error, log line and SDK call counts together. Bad arguments must be refused before
// the SDK is reached, and a refused or failed read must leave the caller's value alone. SDK
// failures are armed with TRSIM_FailNext just before the call that has to meet them.
class AlarmOutputs : public EventsLibrary {};

// The older camera has two alarm outputs.
TEST_F(AlarmOutputs, OutputsAreCheckedSwitchedAndRead) {
    VexioDevice dev = LoggedIn(kOlderCamera);
    // Taken after login, so the SDK calls of the login itself do not disturb the comparison after
    // the loop.
    const std::map<std::string, int> before = SdkCallCounts();
    struct Refusal {
        uint32_t output;
        uint32_t value;
        bool get;
        const char* line;
    };
    // Outputs count from 1, so 0 and 3 lie just outside the camera's range. The row with value 2
    // uses a valid output, which leaves the value as the only ground for refusal.
    const Refusal refusals[] = {
        {0, 1, false, "[0x01900017] - [chan=0]The Chan Num erro."},
        {3, 1, false, "[0x01900017] - [chan=3]The Chan Num erro."},
        {0xFFFFFFFFu, 1, false, "[0x01900017] - [chan=-1]The Chan Num erro."},
        {2, 2, false, "] - [nContrlValue=2]The ContrlValue erro"},
        {0, 0, true, "[0x01900017] - [ChanNum=0]The Chan Num erro."},
        {3, 0, true, "[0x01900017] - [ChanNum=3]The Chan Num erro."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.line);
        // Without this step, the code left by the previous row could satisfy the last error check
        // below.
        ASSERT_EQ(api().GetAlarmOut(dev, 1, nullptr), 0x81900018u);  // another last error first
        uint32_t value = 7;
        const uint32_t rc = r.get ? api().GetAlarmOut(dev, r.output, &value) : api().SetAlarmOut(dev, r.output, r.value);
        EXPECT_EQ(rc, 0x81900017u);
        EXPECT_EQ(ReadLastError().code, 0x81900017u);
        EXPECT_EQ(value, 7u);
        EXPECT_GE(Log().Find(r.line), 0);
    }
    EXPECT_EQ(SdkCallCounts(), before);  // refused before any SDK call
    EXPECT_EQ(api().GetAlarmOut(dev, 1, nullptr), 0x81900018u);
    EXPECT_EQ(ReadLastError().code, 0x81900018u);
    EXPECT_GE(Log().Find("[0x01900018] - The ContrlValue is NULL"), 0);

    ASSERT_EQ(api().SetAlarmOut(dev, 2, 1), 0u);
    uint32_t value = 7;
    ASSERT_EQ(api().GetAlarmOut(dev, 2, &value), 0u);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(api().GetAlarmOut(dev, 1, &value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_IOControl"), 1);
    // Two successful reads at two queries each make 4; the refused reads added none.
    EXPECT_EQ(TRSIM_CallCount("TR_QueryIOControlState"), 4);  // the count, then the entries
    ASSERT_EQ(api().SetAlarmOut(dev, 2, 0), 0u);
    ASSERT_EQ(api().GetAlarmOut(dev, 2, &value), 0u);
    EXPECT_EQ(value, 0u);
}

TEST_F(AlarmOutputs, SdkFailuresAreConverted) {
    VexioDevice dev = LoggedIn(kOlderCamera);
    ASSERT_EQ(TRSIM_FailNext("TR_IOControl", 0x8000006Cu, 1), 0);
    // The injected 0x8000006C reaches the caller as 0x8190004A, while the last error keeps 0x6C,
    // written as 108 in the log.
    EXPECT_EQ(api().SetAlarmOut(dev, 1, 1), 0x8190004Au);
    EXPECT_EQ(ReadLastError().code, 0x6Cu);
    EXPECT_GE(Log().Find("[0x0190004a] - [trnetsdk.errorcode=108]VexioPlugin: TrSdk IOControl failed, "), 0);

    ASSERT_EQ(TRSIM_FailNext("TR_QueryIOControlState", 0x80000068u, 1), 0);
    uint32_t value = 7;
    EXPECT_EQ(api().GetAlarmOut(dev, 1, &value), 0x81900044u);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(ReadLastError().code, 0x68u);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryIOControlState"), 1);  // the entries are not asked for
    EXPECT_GE(Log().Find("[trnetsdk.errorcode=104]VexioPlugin: TrSdk QueryIOControlState failed,"), 0);
}

// The device answers for fewer outputs than it reported at login: the
// result keeps what it held.
TEST_F(AlarmOutputs, AnAnswerWithoutTheEntryLeavesTheResult) {
    VexioDevice dev = LoggedIn(kRecorder20);  // two outputs at login
    ASSERT_EQ(api().SetAlarmOut(dev, 2, 1), 0u);
    ASSERT_EQ(TRSIM_AddDevices(EventsFleetJson(1).c_str()), 0);  // now one; the login stays
    uint32_t value = 0xABCD;
    // Output 2 passes the range check because the count from login still applies, yet the device's
    // answer has only one entry.
    EXPECT_EQ(api().GetAlarmOut(dev, 2, &value), 0u);
    EXPECT_EQ(value, 0xABCDu);
    // Output 1 is in the answer, so here the 0xABCD is overwritten with 0.
    EXPECT_EQ(api().GetAlarmOut(dev, 1, &value), 0u);
    EXPECT_EQ(value, 0u);
}

}  // namespace
}  // namespace hosttest
