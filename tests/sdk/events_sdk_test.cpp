// The SDK's alarm side: listening and alarm messages, the device state
// query, alarm outputs and fleet alarm scenarios.
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

constexpr auto kGuard = std::chrono::seconds(30);  // only against a hang

// One delivered message with everything copied, so it stays valid after the callback returns. The
// thread id is that of the delivering thread, which lets a test check that it is not its own.
struct Message {
    unsigned int command;
    TR_HANDLE handle;
    std::vector<uint8_t> bytes;
    std::string address;
    int port;
    void* user;
    std::thread::id thread;
};

// Records every message the SDK hands to the message callback.
class MessageRecorder {
public:
    static int TR_CALL Callback(unsigned int command, TR_HANDLE handle, char* buffer, unsigned int length,
                                const char* address, int port, void* user) {
        auto* self = static_cast<MessageRecorder*>(user);
        // The bytes are copied before the write below, so the record shows what the SDK delivered.
        Message m{command, handle, std::vector<uint8_t>(buffer, buffer + length), address, port, user,
                  std::this_thread::get_id()};
        // This write also happens for a message of length 0, so the SDK has to pass a writable
        // buffer even then. It also shows whether two logins share one buffer: the second would
        // then see an X in its first byte.
        buffer[0] = 'X';  // the application may write into its copy
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_messages.push_back(std::move(m));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        self->m_cv.notify_all();
        return 1;
    }

    std::vector<Message> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

    // Returns at once if enough messages have already come, and false if the guard time runs out.
    // It suits alarms a device sends by itself; pushed alarms are waited for with TRSIM_WaitIdle.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, kGuard, [&] { return m_messages.size() >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Message> m_messages;
};

// Adds a message recorder to the shared SDK fixture and registers it once the base SetUp is done.
// The tests drive the simulated devices through TRSIM_ calls, let the deliveries finish, and then
// compare the recorded messages with the return values of the SDK.
class EventsSdkTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        TR_SetDVRMessCallBack(&MessageRecorder::Callback, &messages);
    }

    MessageRecorder messages;
};

// One byte per channel: the first and third are in alarm. Pushes to the camera pass a length of 1
// and so use only the first byte.
const std::vector<uint8_t> kMotion = {1, 0, 1};

TEST_F(EventsSdkTest, AlarmsReachEveryListeningLoginOfTheDeviceOnAnSdkThread) {
    const TR_HANDLE admin = LoginRecorder();
    const TR_HANDLE viewer = LoginRecorder("viewer", kViewerPassword);
    const TR_HANDLE quiet = LoginRecorder();  // logged in, never listens
    const TR_HANDLE camera = LoginCamera();
    ASSERT_NE(quiet, 0);
    ASSERT_EQ(TR_StartListenEx(admin), 1);
    ASSERT_EQ(TR_StartListen(viewer), 1);
    ASSERT_EQ(TR_StartListen(viewer), 1);  // counted: two stops end it
    ASSERT_EQ(TR_StartListen(camera), 1);

    // The result counts listening logins, not starts: admin and viewer make 2, although viewer has
    // started twice. The login that never listens and the camera, a different device, are left
    // out.
    EXPECT_EQ(TRSIM_PushAlarm(kRecorder, kPort, TR_MOTION_ALARM_EX, kMotion.data(), 3), 2);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    std::vector<Message> got = messages.Messages();
    ASSERT_EQ(got.size(), 2u);
    // Collected in a set because the order in which the two logins are served is not fixed.
    std::set<TR_HANDLE> reached;
    for (const Message& m : got) {
        reached.insert(m.handle);
        EXPECT_EQ(m.command, static_cast<unsigned>(TR_MOTION_ALARM_EX));
        EXPECT_EQ(m.bytes, kMotion);  // the other delivery's write does not show
        EXPECT_EQ(m.address, kRecorder);
        EXPECT_EQ(m.port, kPort);
        EXPECT_EQ(m.user, &messages);
        EXPECT_NE(m.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(reached, (std::set<TR_HANDLE>{admin, viewer}));

    // Stopped, logged out or dropped logins hear nothing more; an empty
    // message still comes with a buffer.
    EXPECT_EQ(TR_StopListen(viewer), 1);
    // Still 2, as the viewer started listening twice and has stopped once. After the next stop
    // only admin is left and the same push reaches 1.
    EXPECT_EQ(TRSIM_PushAlarm(kRecorder, kPort, TR_HEARTBEAT_ALARM_EX, nullptr, 0), 2);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    EXPECT_EQ(TR_StopListen(viewer), 1);
    EXPECT_EQ(TR_StopListen(viewer), 1);  // one stop more than starts is harmless
    EXPECT_EQ(TRSIM_PushAlarm(kRecorder, kPort, TR_HEARTBEAT_ALARM_EX, nullptr, 0), 1);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    EXPECT_EQ(TR_Logout(admin), 1);
    EXPECT_EQ(TRSIM_PushAlarm(kRecorder, kPort, TR_MOTION_ALARM_EX, kMotion.data(), 3), 0);
    EXPECT_EQ(TRSIM_Disconnect(kCamera, kPort), 1);
    EXPECT_EQ(TRSIM_PushAlarm(kCamera, kPort, TR_MOTION_ALARM_EX, kMotion.data(), 1), 0);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    got = messages.Messages();
    // Two motion alarms, two heartbeats, then one heartbeat for admin alone make five; the pushes
    // after that reached nobody. Index 4 is therefore that last, empty message.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[4].handle, admin);
    EXPECT_TRUE(got[4].bytes.empty());

    // An unknown device is no error and simply reaches 0 logins. A null address, or null data with
    // a length above 0, is a misuse and gives -1, whereas null data with length 0 was accepted
    // above.
    EXPECT_EQ(TRSIM_PushAlarm("127.0.0.9", kPort, TR_MOTION_ALARM_EX, kMotion.data(), 3), 0);
    EXPECT_EQ(TRSIM_PushAlarm(nullptr, kPort, TR_MOTION_ALARM_EX, kMotion.data(), 3), -1);
    EXPECT_EQ(TRSIM_PushAlarm(kRecorder, kPort, TR_MOTION_ALARM_EX, nullptr, 3), -1);
}

TEST_F(EventsSdkTest, ListenCallsAndTheirRefusals) {
    const TR_HANDLE camera = LoginCamera();  // software version 4
    ASSERT_NE(camera, 0);
    // The camera's software version 4 lacks the extended listen call, which the recorder with
    // version 5 accepts. The refused call must not leave the login half listening, so the push
    // after it reaches nobody until the plain call succeeds.
    EXPECT_EQ(TR_StartListenEx(camera), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    EXPECT_EQ(TRSIM_PushAlarm(kCamera, kPort, TR_MOTION_ALARM_EX, kMotion.data(), 1), 0);
    EXPECT_EQ(TR_StartListen(camera), 1);
    EXPECT_EQ(TRSIM_PushAlarm(kCamera, kPort, TR_MOTION_ALARM_EX, kMotion.data(), 1), 1);

    for (auto call : {&TR_StartListen, &TR_StartListenEx, &TR_StopListen}) {
        EXPECT_EQ(call(424242), 0);
        EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    }
    ASSERT_EQ(TRSIM_FailNext("TR_StartListen", TR_ERR_NETWORK, 1), 0);
    EXPECT_EQ(TR_StartListen(camera), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NETWORK);
    // The three are the successful call, the one with the unknown handle and the injected failure.
    // The extended call was made twice, on the camera and on the unknown handle.
    EXPECT_EQ(TRSIM_CallCount("TR_StartListen"), 3);  // failed calls count too
    EXPECT_EQ(TRSIM_CallCount("TR_StartListenEx"), 2);
}

TEST_F(EventsSdkTest, DeviceStateQueries) {
    const TR_HANDLE recorder = LoginRecorder();
    const TR_HANDLE camera = LoginCamera();
    struct Case {
        TR_HANDLE handle;
        int type;
        int length;
        int returnedLength;  // 0: the query fails
        unsigned int error;
    };
    const Case cases[] = {
        {recorder, TR_DEVSTATE_SOFTWARE, 4, 4, 0},
        {camera, TR_DEVSTATE_SOFTWARE, 8, 4, 0},
        {recorder, TR_DEVSTATE_ONLINE, 4, 4, 0},
        {recorder, TR_DEVSTATE_TYPE, 1004, 1004, 0},
        {recorder, TR_DEVSTATE_SOFTWARE, 3, 0, TR_ERR_PARAM},
        {recorder, TR_DEVSTATE_TYPE, 1003, 0, TR_ERR_PARAM},
        {recorder, 4242, 1024, 0, TR_ERR_NOT_SUPPORTED},
        {424242, TR_DEVSTATE_ONLINE, 4, 0, TR_ERR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", length " + std::to_string(c.length));
        // The buffer is larger than the longest answer, 1004 bytes, and filled with a pattern, so
        // the byte just after an answer shows any overrun. For the camera, 8 bytes are offered and
        // 4 answered, so byte 4 must still hold the pattern. The odd start value of returned shows
        // that a failed query leaves it alone.
        std::vector<char> buffer(2048, 0x5A);
        int returned = -7;
        const TR_BOOL ok = TR_QueryDevState(c.handle, c.type, buffer.data(), c.length, &returned, 1000);
        ASSERT_EQ(ok != 0, c.returnedLength != 0);
        if (!ok) {
            EXPECT_EQ(TR_GetLastError(), c.error);
            EXPECT_EQ(returned, -7);
            continue;
        }
        EXPECT_EQ(returned, c.returnedLength);
        EXPECT_EQ(buffer[static_cast<size_t>(c.returnedLength)], 0x5A);  // nothing beyond the answer
        int32_t word = 0;
        std::memcpy(&word, buffer.data(), sizeof(word));
        if (c.type == TR_DEVSTATE_SOFTWARE) {
            EXPECT_EQ(word, c.handle == camera ? 4 : 5);
        } else if (c.type == TR_DEVSTATE_ONLINE) {
            EXPECT_EQ(word, 1);
        } else {
            TR_DEV_TYPE_INFO info;
            std::memcpy(&info, buffer.data(), sizeof(info));
            EXPECT_STREQ(info.szDevType, "NVR-8");
            for (uint8_t b : info.byReserved) EXPECT_EQ(b, 0);
        }
    }
}

// The recorder has two alarm outputs.
TEST_F(EventsSdkTest, AlarmOutputsAreSwitchedAndKeptByTheDevice) {
    TR_HANDLE recorder = LoginRecorder();
    // Uses the recorder variable by reference, so after the second login below it queries through
    // the new handle. Entries start as 0xEEEE, which shows the ones the SDK did not fill, and the
    // limit is turned from entries into bytes.
    auto states = [&](int maxEntries, int* count) {
        std::vector<TR_ALARM_CONTROL> entries(4, TR_ALARM_CONTROL{0xEEEE, 0xEEEE});
        EXPECT_EQ(TR_QueryIOControlState(recorder, TR_IO_ALARM_OUT, entries.data(),
                                         maxEntries * static_cast<int>(sizeof(TR_ALARM_CONTROL)), count, 1000),
                  1);
        return entries;
    };
    int count = -1;
    // A query without a buffer only asks how many outputs there are.
    ASSERT_EQ(TR_QueryIOControlState(recorder, TR_IO_ALARM_OUT, nullptr, 0, &count, 1000), 1);
    EXPECT_EQ(count, 2);

    TR_ALARM_CONTROL on{1, 1};
    ASSERT_EQ(TR_IOControl(recorder, TR_IO_ALARM_OUT, &on, sizeof(on)), 1);
    std::vector<TR_ALARM_CONTROL> got = states(4, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(got[0].index, 0);
    EXPECT_EQ(got[0].state, 0);
    EXPECT_EQ(got[1].index, 1);
    EXPECT_EQ(got[1].state, 1);
    EXPECT_EQ(got[2].index, 0xEEEE);
    got = states(1, &count);  // as many as fit
    EXPECT_EQ(count, 1);
    EXPECT_EQ(got[1].index, 0xEEEE);

    // Refused requests change nothing.
    const TR_ALARM_CONTROL badIndex[] = {{0, 1}, {2, 1}};
    const TR_ALARM_CONTROL badState[] = {{0, 2}};
    struct Refusal {
        int type;
        const void* state;
        int length;
        unsigned int error;
    };
    const Refusal refusals[] = {
        {TR_IO_ALARM_OUT, badIndex, sizeof(badIndex), TR_ERR_PARAM},
        {TR_IO_ALARM_OUT, badState, sizeof(badState), TR_ERR_PARAM},
        {TR_IO_ALARM_OUT, &on, 3, TR_ERR_PARAM},
        {TR_IO_ALARM_OUT, nullptr, 4, TR_ERR_PARAM},
        {1, &on, sizeof(on), TR_ERR_NOT_SUPPORTED},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(TR_IOControl(recorder, r.type, const_cast<void*>(r.state), r.length), 0);
        EXPECT_EQ(TR_GetLastError(), r.error);
    }
    EXPECT_EQ(TR_QueryIOControlState(recorder, 1, nullptr, 0, &count, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);

    // The states belong to the device, not to the login.
    EXPECT_EQ(TR_Logout(recorder), 1);
    // A different user on a new login sees output 1 still on.
    recorder = LoginRecorder("viewer", kViewerPassword);
    got = states(2, &count);
    EXPECT_EQ(got[0].state, 0);
    EXPECT_EQ(got[1].state, 1);
}

TEST_F(EventsSdkTest, ScenarioDeviceSendsItsAlarmsOnItsOwn) {
    ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [{"address": "127.0.0.5", "port": 39000, "channels": 4,
        "users": [{"name": "admin", "password": "scn"}],
        "alarmScenario": [{"alarm": "motion", "channel": 3, "everyMs": 10}]}]})"),
              0);
    const TR_HANDLE handle = TR_Login("127.0.0.5", kPort, "admin", "scn", nullptr, nullptr);
    ASSERT_EQ(TR_StartListen(handle), 1);
    // Two messages show that the alarm repeats. More may have arrived by the time the list is
    // read, so only the first is examined: channel 3 of 4 sets the byte at index 2.
    ASSERT_TRUE(messages.WaitFor(2));
    EXPECT_EQ(TR_StopListen(handle), 1);
    const Message m = messages.Messages()[0];
    EXPECT_EQ(m.handle, handle);
    EXPECT_EQ(m.command, static_cast<unsigned>(TR_MOTION_ALARM_EX));
    EXPECT_EQ(m.bytes, (std::vector<uint8_t>{0, 0, 1, 0}));
}

TEST(EventsFleetDocument, MalformedAlarmScenariosAreRefused) {
    // The text stops inside the device object, so that each scenario can be appended and closed
    // with the same ending. Its four channels and two alarm inputs are the limits the cases
    // overstep, with channel 5 and input 3.
    const std::string head = R"({"devices": [{"address": "127.0.0.6", "port": 1, "channels": 4, "alarmInputs": 2, )";
    const char* const bad[] = {
        R"("alarmScenario": {"alarm": "motion"})",
        R"("alarmScenario": [{"alarm": "smoke", "channel": 1, "everyMs": 100}])",
        R"("alarmScenario": [{"alarm": "motion", "channel": 5, "everyMs": 100}])",
        R"("alarmScenario": [{"alarm": "alarmInput", "channel": 3, "everyMs": 100}])",
        R"("alarmScenario": [{"alarm": "motion", "everyMs": 100}])",
        R"("alarmScenario": [{"alarm": "motion", "channel": 1, "everyMs": 9}])",
        R"("alarmScenario": [{"alarm": "motion", "channel": 1}])",
    };
    for (const char* scenario : bad) {
        SCOPED_TRACE(scenario);
        EXPECT_EQ(TRSIM_AddDevices((head + scenario + "}]}").c_str()), -1);
    }
    // A disk alarm needs no channel, unlike motion. With an interval of 3600000 ms, one hour,
    // neither alarm falls due while the test runs.
    EXPECT_EQ(TRSIM_AddDevices((head + R"("alarmScenario": [{"alarm": "diskFull", "everyMs": 3600000},
        {"alarm": "alarmInput", "channel": 2, "everyMs": 3600000}]}]})").c_str()),
              0);
    TRSIM_Reset();
}

}  // namespace
}  // namespace sdk_test
