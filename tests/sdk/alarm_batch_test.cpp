// Alarm messages pushed in batches (TRSIM_PushAlarms): delivered as single
// pushes are, refused as a whole when a record is out of bounds, and the
// batch's payload on the way to devsim refused when it does not decode.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net_frame.h"
#include "sdk_fixture.h"
#include "sim_alarm_batch.h"

namespace sdk_test {
namespace {

// Pushes batches of alarms through TRSIM_PushAlarms and checks what each login hears. The fixture
// registers one static callback, which files every message under the login handle it came for, and
// the tests compare that record with the batch they pushed. Messages come in through the callback
// while the test goes on, so a mutex guards the record and a test calls TRSIM_WaitIdle before it
// reads. The last test works on the encoded payload alone: it encodes a batch, spoils it in
// different ways and expects the decoder to refuse each.
struct Heard {
    unsigned int command;
    std::vector<uint8_t> bytes;
    std::string address;
    int port;
};

class AlarmBatchTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // The fixture passes itself as the user pointer, which is the only way the static
        // OnMessage can reach the record of the running test.
        TR_SetDVRMessCallBack(&AlarmBatchTest::OnMessage, this);
    }

    static int TR_CALL OnMessage(unsigned int command, TR_HANDLE handle, char* buffer, unsigned int length,
                                 const char* address, int port, void* user) {
        auto* self = static_cast<AlarmBatchTest*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The bytes and the address are copied here, so the record does not depend on the SDK's
        // buffer after the callback returns. A length of 0 gives an empty vector. The entry for a
        // handle is created by its first message, so a login that hears nothing has no entry at
        // all.
        self->m_heard[handle].push_back({command, std::vector<uint8_t>(buffer, buffer + length), address, port});
        return 1;
    }

    // Returns a copy made under the lock, so a test can index it freely while the callback may
    // still be adding to the original.
    std::map<TR_HANDLE, std::vector<Heard>> HeardByLogin() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_heard;
    }

    // Builds one record for a batch. The caller keeps bytes within byBuffer, since the copy is as
    // long as the vector.
    static TRSIM_ALARM Alarm(const char* address, unsigned short port, unsigned int command,
                             const std::vector<uint8_t>& bytes) {
        TRSIM_ALARM alarm;
        std::memset(&alarm, 0, sizeof alarm);
        // Copies at most one byte less than the field holds. Together with the memset above this
        // leaves a NUL at the end even for an address that is too long.
        std::strncpy(alarm.szAddress, address, sizeof alarm.szAddress - 1);
        alarm.wPort = port;
        alarm.dwCommand = command;
        alarm.wLength = static_cast<uint16_t>(bytes.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(alarm.byBuffer, bytes.data(), bytes.size());
        return alarm;
    }

private:
    std::mutex m_mutex;
    std::map<TR_HANDLE, std::vector<Heard>> m_heard;
};

TEST_F(AlarmBatchTest, EachAlarmReachesTheListeningLoginsOfItsDeviceInOrder) {
    const TR_HANDLE admin = LoginRecorder();
    const TR_HANDLE viewer = LoginRecorder("viewer", kViewerPassword);
    const TR_HANDLE camera = LoginCamera();
    ASSERT_EQ(TR_StartListenEx(admin), 1);
    ASSERT_EQ(TR_StartListen(viewer), 1);
    ASSERT_EQ(TR_StartListen(camera), 1);

    const std::vector<uint8_t> motion = {1, 0, 1};
    const std::vector<uint8_t> input = {0, 1};
    std::vector<uint8_t> largest(TRSIM_ALARM_BYTES);
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<uint8_t>(i + 1);
    const std::vector<TRSIM_ALARM> batch = {
        Alarm(kRecorder, kPort, TR_MOTION_ALARM_EX, motion),
        Alarm(kCamera, kPort, TR_MOTION_ALARM_EX, {1}),
        Alarm("127.0.0.9", kPort, TR_MOTION_ALARM_EX, motion),  // no such device
        Alarm(kRecorder, 39001, TR_MOTION_ALARM_EX, motion),    // a device without listening logins
        Alarm(kRecorder, kPort, TR_ALARM_RECORD_FAILED, largest),
        Alarm(kRecorder, kPort, TR_ALARM_ALARM_EX, input),
        Alarm(kRecorder, kPort, TR_HEARTBEAT_ALARM_EX, {}),
    };
    EXPECT_EQ(TRSIM_PushAlarms(batch.data(), static_cast<int>(batch.size())), 2 + 1 + 0 + 0 + 2 + 2 + 2);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);

    std::map<TR_HANDLE, std::vector<Heard>> heard = HeardByLogin();
    ASSERT_EQ(heard.size(), 3u);
    for (TR_HANDLE login : {admin, viewer}) {
        const std::vector<Heard>& got = heard[login];
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].command, static_cast<unsigned>(TR_MOTION_ALARM_EX));
        EXPECT_EQ(got[0].bytes, motion);
        EXPECT_EQ(got[0].address, kRecorder);
        EXPECT_EQ(got[0].port, kPort);
        EXPECT_EQ(got[1].command, static_cast<unsigned>(TR_ALARM_RECORD_FAILED));
        EXPECT_EQ(got[1].bytes, largest);
        EXPECT_EQ(got[2].command, static_cast<unsigned>(TR_ALARM_ALARM_EX));
        EXPECT_EQ(got[3].command, static_cast<unsigned>(TR_HEARTBEAT_ALARM_EX));
        EXPECT_TRUE(got[3].bytes.empty());
    }
    ASSERT_EQ(heard[camera].size(), 1u);
    EXPECT_EQ(heard[camera][0].address, kCamera);
    EXPECT_EQ(heard[camera][0].bytes, std::vector<uint8_t>{1});

    // The device itself took note of the alarm input the batch raised.
    TR_ALARM_INPUT_STATE inputs = sdk_test::Sized<TR_ALARM_INPUT_STATE>();
    int returned = 0;
    ASSERT_EQ(TR_QueryDevState(admin, TR_DEVSTATE_ALARM, reinterpret_cast<char*>(&inputs), sizeof inputs,
                               &returned, 5000),
              1);
    EXPECT_EQ(inputs.nState[0], 0);
    EXPECT_EQ(inputs.nState[1], 1);
}

TEST_F(AlarmBatchTest, ABatchWithARecordOutOfBoundsIsRefusedWhole) {
    const TR_HANDLE admin = LoginRecorder();
    ASSERT_EQ(TR_StartListen(admin), 1);
    const TRSIM_ALARM good = Alarm(kRecorder, kPort, TR_MOTION_ALARM_EX, {1});
    TRSIM_ALARM unterminated = good;
    // Fills the whole field, its last byte included, so that no terminator is left.
    std::memset(unterminated.szAddress, '1', sizeof unterminated.szAddress);
    TRSIM_ALARM noPort = good;
    noPort.wPort = 0;
    TRSIM_ALARM tooLong = good;
    tooLong.wLength = TRSIM_ALARM_BYTES + 1;
    const std::vector<TRSIM_ALARM> many(TRSIM_MAX_PUSHED_ALARMS + 1, good);

    struct Case {
        const char* what;
        const TRSIM_ALARM* alarms;
        int count;
    };
    // The good record stands first in each pair. If records were delivered as they are checked, it
    // would already be out when the second one fails, and the check for an empty record below
    // would show it.
    const TRSIM_ALARM withUnterminated[] = {good, unterminated};
    const TRSIM_ALARM withNoPort[] = {good, noPort};
    const TRSIM_ALARM withTooLong[] = {good, tooLong};
    const Case cases[] = {
        {"null alarms", nullptr, 1},
        {"a negative count", &good, -1},
        {"more alarms than one call takes", many.data(), static_cast<int>(many.size())},
        {"an address without its NUL", withUnterminated, 2},
        {"port 0", withNoPort, 2},
        {"a length beyond the buffer", withTooLong, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TRSIM_PushAlarms(c.alarms, c.count), -1);
    }
    // Null is accepted when the count is 0: an empty batch delivers nothing and is no error,
    // unlike null with a count of 1 above.
    EXPECT_EQ(TRSIM_PushAlarms(nullptr, 0), 0);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    // One check covers all the refused batches, because any message from any of them would have
    // left an entry.
    EXPECT_TRUE(HeardByLogin().empty());

    // The most one call takes goes through.
    const std::vector<TRSIM_ALARM> most(TRSIM_MAX_PUSHED_ALARMS, good);
    // Only admin listens, so here the number of deliveries equals the number of alarms.
    EXPECT_EQ(TRSIM_PushAlarms(most.data(), static_cast<int>(most.size())), TRSIM_MAX_PUSHED_ALARMS);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    EXPECT_EQ(HeardByLogin()[admin].size(), static_cast<size_t>(TRSIM_MAX_PUSHED_ALARMS));
}

// The payload devsim decodes: every bound is checked before anything is
// read or reserved, and nothing is taken from a batch that fails.
TEST(AlarmBatchPayload, OnlyAnExactBatchWithinItsBoundsDecodes) {
    using trsdk::sim::AlarmPush;
    // The second alarm sits at the limits: a dotted address of 15 characters, the highest port and
    // an empty buffer.
    const std::vector<AlarmPush> pushes = {
        {"127.0.0.1", 39000, TR_MOTION_ALARM_EX, {1, 0, 1}},
        {"255.255.255.255", 65535, TR_HEARTBEAT_ALARM_EX, {}},
    };
    const std::vector<uint8_t> valid = trsdk::sim::EncodeAlarmBatch(pushes);
    std::vector<AlarmPush> decoded;
    ASSERT_TRUE(trsdk::sim::DecodeAlarmBatch(valid, &decoded));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].address, "127.0.0.1");
    EXPECT_EQ(decoded[0].buffer, pushes[0].buffer);
    EXPECT_EQ(decoded[1].port, 65535);
    // Encoding the decoded batch again must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(trsdk::sim::EncodeAlarmBatch(decoded), valid);

    auto encoded = [](const std::vector<AlarmPush>& batch) { return trsdk::sim::EncodeAlarmBatch(batch); };
    auto withCount = [&](uint32_t count) {
        std::vector<uint8_t> bytes = valid;
        // The count fills the first four bytes, lowest byte first: withCount(3) writes 3, 0, 0, 0
        // and leaves the alarms behind it as they were.
        for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
        return bytes;
    };
    std::vector<uint8_t> trailing = valid;
    trailing.push_back(0);
    std::vector<uint8_t> textPastTheEnd = encoded({pushes[0]});
    // Index 4 is the first byte after the count, where the length of the first alarm's address
    // begins.
    textPastTheEnd[4] = 0xFF;  // the address claims more bytes than follow
    // Bytes enough for that many alarms with an empty address and buffer.
    std::vector<uint8_t> countAboveMost = withCount(TRSIM_MAX_PUSHED_ALARMS + 1);
    // Four bytes for the count and 14 for each alarm make the payload as long as its count claims,
    // so this case does not depend on missing bytes.
    countAboveMost.resize(4 + 14 * (TRSIM_MAX_PUSHED_ALARMS + 1), 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    };
    // Some cases spoil the bytes of a valid batch, others encode a field that is out of bounds.
    // The address with a NUL is built with its length of 11, because a string made from the bare
    // literal would end at the NUL.
    const Case cases[] = {
        {"empty", {}},
        {"a count cut short", {2, 0}},
        {"a count above the alarms there", withCount(3)},
        {"a count of 2^32 - 1", withCount(0xFFFFFFFFu)},
        {"a count above the most one call takes", countAboveMost},
        {"a trailing byte", trailing},
        {"the last alarm cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
        {"a text past the end", textPastTheEnd},
        {"an address of 16 bytes", encoded({{"127.000.000.0001", 39000, 0, {}}})},
        {"an address with a NUL", encoded({{std::string("127.0.0.1\0x", 11), 39000, 0, {}}})},
        {"port 0", encoded({{"127.0.0.1", 0, 0, {}}})},
        {"a buffer beyond the most", encoded({{"127.0.0.1", 1, 0, std::vector<uint8_t>(TRSIM_ALARM_BYTES + 1)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with one stale entry, so an empty vector afterwards shows that the decoder
        // cleared it rather than left it alone.
        decoded.assign(1, AlarmPush());
        EXPECT_FALSE(trsdk::sim::DecodeAlarmBatch(c.payload, &decoded));
        EXPECT_TRUE(decoded.empty());
    }
}

}  // namespace
}  // namespace sdk_test
