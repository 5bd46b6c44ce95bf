// SDK alarm messages reaching the host as event records: the command table
// through the SDK's message callback, the record itself, and which of the
// subscribed objects receives a login's events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/events_support.h"

namespace hosttest {
namespace {

// Pushes raw SDK alarm messages at a subscribed device object and compares the event records that
// reach the host callback. Small builders make both sides: message bytes, which can be cut short
// to imitate damaged messages, and the expected records. Flag positions and channel numbers in the
// messages count from 0, those in the events from 1. The table test runs its rows over one
// subscription and clears the shared recorder before each push. The other tests cover the fixed
// fields of a record, two objects sharing a login, and an object destroyed during delivery.
struct Expected {
    uint32_t code;
    int32_t channel;
    uint32_t type;
    std::string text;
};

// The whole value is copied first and the vector resized afterwards, so a short length cuts the
// tail and a longer one appends zero bytes without reading past the value.
template <typename T>
std::vector<uint8_t> Bytes(const T& value, size_t length = sizeof(T)) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    bytes.resize(length);
    return bytes;
}

// On a little-endian host, Word(7, 3) still holds the 7, so the three-byte rows can fail only
// because of their length.
std::vector<uint8_t> Word(uint32_t value, size_t length = 4) { return Bytes(value, length); }

const std::string kMotionText = "TrSdk MotionDetection Alarm Happen";
const std::string kVideoLostText = "TrSdk VideoLost Alarm Happen";
const std::string kShelterText = "TrSdk VideoShelter Alarm Happen";
const std::string kIoText = "TrSdk IO Alarm Happen";
const std::string kDiskFullText = "TrSdk TR_DISK_FULL_ALARM EVENT_DEV_DISKFULL";
// The intrusion event and the enter or leave event after it carry this same text, so only the type
// tells them apart.
const std::string kRegionText = "TrSdk TR_EVENT_CROSSREGION_DETECTION EVENT_TYPE_VCA_INTRUSION";
const std::string kIvsRegionText = "TrSdk EVENT_IVS_CROSSREGIONDETECTION EVENT_TYPE_VCA_INTRUSION";

Expected Motion(int32_t ch) { return {VEXIO_EVENT_CODE_VIDEO, ch, VEXIO_EVENT_MOTION, kMotionText}; }
Expected VideoLost(int32_t ch) { return {VEXIO_EVENT_CODE_VIDEO, ch, VEXIO_EVENT_VIDEO_LOST, kVideoLostText}; }
Expected Shelter(int32_t ch) { return {VEXIO_EVENT_CODE_VIDEO, ch, VEXIO_EVENT_VIDEO_SHELTER, kShelterText}; }
// The channel field carries the number of the alarm input here, not a video channel.
Expected Io(int32_t input) { return {VEXIO_EVENT_CODE_IO, input, VEXIO_EVENT_IO_ALARM, kIoText}; }
Expected DiskFull() { return {VEXIO_EVENT_CODE_DISK, 0, VEXIO_EVENT_DISK_FULL, kDiskFullText}; }
// The disk number travels in the text alone and the channel stays 0. In the word form each bit is
// a disk: 0x00000005 has bits 0 and 2 set and gives disks 1 and 3, and 0x80000000 gives disk 32.
// The second form has one byte per disk and accepts only the value 1, so {1, 0, 1, 1, 2} gives
// disks 1, 3 and 4.
Expected DiskError(int disk) {
    return {VEXIO_EVENT_CODE_DISK, 0, VEXIO_EVENT_DISK_ERROR, "DiskNo:" + std::to_string(disk)};
}
Expected Video(int32_t ch, uint32_t type, const std::string& text) { return {VEXIO_EVENT_CODE_VIDEO, ch, type, text}; }

// Mixes flags that must raise events with flags that must not. The expected result is inputs 1 and
// 3, video loss on channel 1 and motion on channel 2. The block is accepted only at its exact
// size: one byte less or more yields no event.
TR_CLIENT_STATE ClientState() {
    TR_CLIENT_STATE s{};
    s.byAlarmIn[0] = 1;
    s.byAlarmIn[2] = 1;
    s.byAlarmIn[3] = 1;    // the recorder has three inputs
    s.byMotion[1] = 1;
    // The recorder has 20 channels, so a motion loop bounded by the channel count alone would run
    // past the 16 motion flags.
    s.byVideoLost[0] = 1;  // not motion of channel 17: each array holds 16 flags
    s.byVideoLost[4] = 2;  // only 1 raises an alarm
    return s;
}

// The channel is the SDK's, counted from 0, so 4 is expected as event channel 5. A cut to 7 bytes
// falls inside the channel field, and the message then gives no event.
TR_RECORD_FAILED_INFO RecordFailed(int32_t channel) {
    TR_RECORD_FAILED_INFO info{};
    info.dwSize = sizeof(info);
    info.nChannelID = channel;
    return info;
}

TR_CROSSLINE_INFO CrossLine(int32_t channel) {
    TR_CROSSLINE_INFO info{};
    info.dwSize = sizeof(info);
    info.nChannelID = channel;
    return info;
}

// A region message raises an intrusion event first, then a second event if the action is enter or
// leave. Cut to 63 bytes, the message keeps its channel but loses the action, so only the
// intrusion remains; cut to 4 bytes, it has no channel and raises nothing.
TR_CROSSREGION_INFO CrossRegion(int32_t channel, uint32_t action) {
    TR_CROSSREGION_INFO info{};
    info.dwSize = sizeof(info);
    info.nChannelID = channel;
    info.dwAction = action;
    return info;
}

// This structure is filled without a size field, and a cut to 3 bytes is already enough to lose
// the channel.
TR_IVS_CROSSLINE_INFO IvsCrossLine(int32_t channel) {
    TR_IVS_CROSSLINE_INFO info{};
    info.nChannelID = channel;
    return info;
}

// The direction plays the part of the action in the other region form: with the message cut to
// 1089 bytes it is missing, and the intrusion event comes alone.
TR_IVS_CROSSREGION_INFO IvsCrossRegion(int32_t channel, uint8_t direction) {
    TR_IVS_CROSSREGION_INFO info{};
    info.nChannelID = channel;
    info.bDirection = direction;
    return info;
}

// Positions count from 0 and must be below length, as nothing checks them. Flags({0, 15, 16}, 18)
// sets a seventeenth flag that the panorama row expects to be ignored, leaving channels 1 and 16.
std::vector<uint8_t> Flags(std::initializer_list<int> set, size_t length) {
    std::vector<uint8_t> flags(length, 0);
    for (int i : set) flags[static_cast<size_t>(i)] = 1;
    return flags;
}

// Both ends are included, so Channels(Io, 1, 3) gives three events in ascending order, the order
// in which the table test compares them.
std::vector<Expected> Channels(Expected (*kind)(int32_t), int32_t first, int32_t last) {
    std::vector<Expected> list;
    for (int32_t ch = first; ch <= last; ++ch) list.push_back(kind(ch));
    return list;
}

class EventTranslation : public EventsLibrary {};

// The 20-channel recorder has three alarm inputs.
TEST_F(EventTranslation, CommandTable) {
    VexioDevice dev = Subscribed(kRecorder20);
    // More flags than the recorder has channels or inputs: motion must stop at 20 and the alarm
    // inputs at 3.
    const std::vector<uint8_t> allSet(24, 1);
    struct Case {
        const char* what;
        unsigned int command;
        std::vector<uint8_t> bytes;
        std::vector<Expected> expected;
    };
    // An empty expected list means the message must be dropped without any event. Where several
    // events are listed, their order is part of the check.
    const Case cases[] = {
        {"motion", TR_MOTION_ALARM_EX, {1, 0, 1}, {Motion(1), Motion(3)}},
        {"motion, flags beyond the channel count", TR_MOTION_ALARM_EX, allSet, Channels(Motion, 1, 20)},
        {"video loss", TR_VIDEOLOST_ALARM_EX, {0, 1}, {VideoLost(2)}},
        {"shelter", TR_SHELTER_ALARM_EX, {1}, {Shelter(1)}},
        {"shelter, first form", TR_SHELTER_ALARM, {0, 0, 1}, {Shelter(3)}},
        {"alarm inputs", TR_ALARM_ALARM_EX, allSet, Channels(Io, 1, 3)},
        {"alarm state block", TR_COMM_ALARM, Bytes(ClientState()), {Io(1), Io(3), VideoLost(1), Motion(2)}},
        {"alarm state block of 55 bytes", TR_COMM_ALARM, Bytes(ClientState(), 55), {}},
        {"alarm state block of 57 bytes", TR_COMM_ALARM, Bytes(ClientState(), 57), {}},
        {"disk full", TR_DISK_FULL_ALARM, Word(7), {DiskFull()}},
        {"disk not full", TR_DISK_FULL_ALARM, Word(0), {}},
        {"disk full, 3 bytes", TR_DISK_FULL_ALARM, Word(7, 3), {}},
        {"disk errors", TR_DISK_ERROR_ALARM, Word(0x00000005), {DiskError(1), DiskError(3)}},
        {"disk error 32", TR_DISK_ERROR_ALARM, Word(0x80000000u), {DiskError(32)}},
        {"disk errors, 3 bytes", TR_DISK_ERROR_ALARM, Word(0x00000005, 3), {}},
        {"disk full, second form", TR_DISKFULL_ALARM_EX, {1}, {DiskFull()}},
        {"disk full, second form, value 2", TR_DISKFULL_ALARM_EX, {2}, {}},
        {"disk errors, second form", TR_DISKERROR_ALARM_EX, {1, 0, 1, 1, 2}, {DiskError(1), DiskError(3), DiskError(4)}},
        {"panorama switch, 16 flags", TR_PANORAMA_SWITCH_ALARM_EX, Flags({0, 15, 16}, 18),
         {Video(1, VEXIO_EVENT_PANORAMA_SWITCH, "TrSdk TR_PANORAMA_SWITCH_ALARM_EX TR_PANORAMA_SWITCH_ALARM_EX"),
          Video(16, VEXIO_EVENT_PANORAMA_SWITCH, "TrSdk TR_PANORAMA_SWITCH_ALARM_EX TR_PANORAMA_SWITCH_ALARM_EX")}},
        {"lost focus", TR_LOSTFOCUS_ALARM_EX, Flags({0}, 16),
         {Video(1, VEXIO_EVENT_LOST_FOCUS, "TrSdk TR_LOSTFOCUS_ALARM_EX EVENT_TYPE_LOSTFOCUS_ALARM")}},
        {"record failed", TR_ALARM_RECORD_FAILED, Bytes(RecordFailed(4)),
         {Video(5, VEXIO_EVENT_RECORD_FAILED, "TrSdk TR_ALARM_RECORD_FAILED EVENT_TYPE_RECORD_FAILED")}},
        {"record failed, channel cut off", TR_ALARM_RECORD_FAILED, Bytes(RecordFailed(4), 7), {}},
        {"line crossing", TR_EVENT_CROSSLINE_DETECTION, Bytes(CrossLine(0)),
         {Video(1, VEXIO_EVENT_LINE_CROSSING, "TrSdk TR_EVENT_CROSSLINE_DETECTION EVENT_TYPE_VCA_TRAVERSE_PLANE")}},
        {"region, leaving", TR_EVENT_CROSSREGION_DETECTION, Bytes(CrossRegion(2, TR_CROSSREGION_LEAVE)),
         {Video(3, VEXIO_EVENT_REGION_INTRUSION, kRegionText), Video(3, VEXIO_EVENT_REGION_LEAVE, kRegionText)}},
        {"region, entering", TR_EVENT_CROSSREGION_DETECTION, Bytes(CrossRegion(2, TR_CROSSREGION_ENTER)),
         {Video(3, VEXIO_EVENT_REGION_INTRUSION, kRegionText), Video(3, VEXIO_EVENT_REGION_ENTER, kRegionText)}},
        {"region, no action", TR_EVENT_CROSSREGION_DETECTION, Bytes(CrossRegion(2, 0)),
         {Video(3, VEXIO_EVENT_REGION_INTRUSION, kRegionText)}},
        {"region, action cut off", TR_EVENT_CROSSREGION_DETECTION, Bytes(CrossRegion(2, TR_CROSSREGION_LEAVE), 63),
         {Video(3, VEXIO_EVENT_REGION_INTRUSION, kRegionText)}},
        {"region, channel cut off", TR_EVENT_CROSSREGION_DETECTION, Bytes(CrossRegion(2, 1), 4), {}},
        {"line crossing, intelligent form", TR_EVENT_IVS_CROSSLINEDETECTION, Bytes(IvsCrossLine(7)),
         {Video(8, VEXIO_EVENT_LINE_CROSSING, "TrSdk EVENT_IVS_CROSSLINEDETECTION EVENT_TYPE_VCA_TRAVERSE_PLANE")}},
        {"line crossing, intelligent form, 3 bytes", TR_EVENT_IVS_CROSSLINEDETECTION, Bytes(IvsCrossLine(7), 3), {}},
        {"region, intelligent form, entering", TR_EVENT_IVS_CROSSREGIONDETECTION,
         Bytes(IvsCrossRegion(0, TR_IVS_DIRECTION_ENTER)),
         {Video(1, VEXIO_EVENT_REGION_INTRUSION, kIvsRegionText), Video(1, VEXIO_EVENT_REGION_ENTER, kIvsRegionText)}},
        {"region, intelligent form, leaving", TR_EVENT_IVS_CROSSREGIONDETECTION,
         Bytes(IvsCrossRegion(0, TR_IVS_DIRECTION_LEAVE)),
         {Video(1, VEXIO_EVENT_REGION_INTRUSION, kIvsRegionText), Video(1, VEXIO_EVENT_REGION_LEAVE, kIvsRegionText)}},
        {"region, intelligent form, direction cut off", TR_EVENT_IVS_CROSSREGIONDETECTION,
         Bytes(IvsCrossRegion(0, TR_IVS_DIRECTION_ENTER), 1089),
         {Video(1, VEXIO_EVENT_REGION_INTRUSION, kIvsRegionText)}},
        {"heartbeat", TR_HEARTBEAT_ALARM_EX, {1, 1, 1, 1}, {}},
        {"unknown command", 0x7777, {1, 1, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.Clear();
        Push(kRecorder20, c.command, c.bytes);
        const std::vector<HostEvent> got = events.Events();
        // Has to stop the test on a mismatch, because the loop below indexes the expected list by
        // the number of events received.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i));
            EXPECT_EQ(got[i].dev, dev);
            EXPECT_EQ(got[i].code, c.expected[i].code);
            EXPECT_EQ(got[i].channel, c.expected[i].channel);
            EXPECT_EQ(got[i].type, c.expected[i].type);
            EXPECT_EQ(got[i].text, c.expected[i].text);
        }
    }
    // The lines naming the SDK channel, and the refused disk messages.
    EXPECT_GE(Log().Find("EventMsgCb TR_ALARM_RECORD_FAILED: pInfo->nChannelID=4."), 0);
    // The log keeps the SDK's number: 15 here belongs to the event for channel 16.
    EXPECT_GE(Log().Find("EventMsgCb TR_PANORAMA_SWITCH_ALARM_EX: pInfo->nChannelID=15."), 0);
    EXPECT_GE(Log().Find("EventMsgCb EVENT_IVS_CROSSREGIONDETECTION: pInfo->nChannelID=0."), 0);
    // These are the three-byte disk full and disk error rows; the other messages of a wrong length
    // are dropped without this line.
    EXPECT_EQ(Log().Count("] - dwbufles is too small "), 2);
}

TEST_F(EventTranslation, RecordCarriesTimeAndConstantsAndRepeatsPersistingAlarms) {
    VexioDevice dev = Subscribed(kOlderCamera);
    const std::string where = std::string("[ip=") + kOlderCamera.address + ",port=39000,loginId=";
    // Each identical message raises channels 1 and 3, so two rounds make four events.
    for (int round = 0; round < 2; ++round) Push(kOlderCamera, TR_MOTION_ALARM_EX, {1, 0, 1});
    const std::vector<HostEvent> got = events.Events();
    ASSERT_EQ(got.size(), 4u);  // nothing is remembered between messages
    for (const HostEvent& e : got) {
        EXPECT_EQ(e.dev, dev);
        EXPECT_EQ(e.reserved, nullptr);
        EXPECT_EQ(e.user, &events);
        EXPECT_EQ(e.record.dwEventSource, 3u);
        EXPECT_EQ(e.record.dwEventLevel, 5u);
        // The time of delivery cannot be known in advance, so the date and time fields are checked
        // for plausible ranges only.
        EXPECT_GE(e.record.nYear, 2020);
        EXPECT_TRUE(e.record.nMonth >= 1 && e.record.nMonth <= 12);
        EXPECT_TRUE(e.record.nDay >= 1 && e.record.nDay <= 31);
        EXPECT_TRUE(e.record.nHour >= 0 && e.record.nHour <= 23);
        EXPECT_TRUE(e.record.nMicrosecond >= 0 && e.record.nMicrosecond < 1000000);
        // Starts at the terminator and runs to the end of the field, so leftover bytes behind the
        // text would fail the test.
        const size_t used = e.text.size();
        for (size_t i = used; i < sizeof(e.record.szEventText); ++i) {
            ASSERT_EQ(e.record.szEventText[i], '\0') << "text field byte " << i;
        }
    }
    // Two lines for four events: this line is logged once per message, not once per event.
    EXPECT_EQ(Log().Count(where), 2);
    EXPECT_GE(Log().Find(",AlarmT=0x2102]Event.Deliver"), 0);
}

TEST_F(EventTranslation, OnlyTheFirstSubscriberOfALoginReceivesItsEvents) {
    VexioDevice first = Subscribed(kRecorder20);
    EventRecorder secondEvents;
    VexioDevice second = LoggedIn(kRecorder20);  // the same login, shared
    // Both objects register the same callback function; the user pointer is what leads to separate
    // recorders.
    ASSERT_EQ(api().SetEventCallBack(second, &EventRecorder::Callback, &secondEvents), 0u);
    Push(kRecorder20, TR_MOTION_ALARM_EX, {1});
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].dev, first);
    EXPECT_TRUE(secondEvents.Events().empty());

    // Once the first cancels, the second receives them; the login still
    // listens for it.
    ASSERT_EQ(api().SetEventCallBack(first, nullptr, nullptr), 0u);
    Push(kRecorder20, TR_MOTION_ALARM_EX, {1});
    // The recorder was not cleared, so a count still at 1 is the event from the first push and
    // shows that nothing was added.
    EXPECT_EQ(events.Events().size(), 1u);
    ASSERT_EQ(secondEvents.Events().size(), 1u);
    EXPECT_EQ(secondEvents.Events()[0].dev, second);
}

// An object opened again on another device keeps its place in the list: as
// the earlier subscriber of the login it now shares, it receives that
// login's events.
TEST_F(EventTranslation, AnObjectOpenedAgainReceivesTheEventsOfItsNewLogin) {
    VexioDevice moved = Subscribed(kRecorder20);
    EventRecorder cameraEvents;
    VexioDevice camera = LoggedIn(kOlderCamera);
    ASSERT_EQ(api().SetEventCallBack(camera, &EventRecorder::Callback, &cameraEvents), 0u);
    const VexioDevLoginPara login = LoginRecord(kOlderCamera);
    ASSERT_EQ(api().OpenDevice(moved, &login), 0u);

    Push(kOlderCamera, TR_MOTION_ALARM_EX, {1});
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].dev, moved);
    EXPECT_TRUE(cameraEvents.Events().empty());
    // Its earlier login was given back, and with it the listening.
    Push(kRecorder20, TR_MOTION_ALARM_EX, {1}, 0);
    EXPECT_EQ(events.Events().size(), 1u);
}

// A host that destroys the object from inside its event callback receives
// no further events of that message, and nothing touches the object again.
TEST_F(EventTranslation, DestroyingTheObjectInsideItsCallbackEndsTheMessage) {
    // The test destroys this instance itself, from the hook below, so dev must not be used after
    // the first push.
    VexioDevice dev = api().CreateInstance();
    const VexioDevLoginPara login = LoginRecord(kRecorder20);
    ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
    ASSERT_EQ(api().SetEventCallBack(dev, &EventRecorder::Callback, &events), 0u);
    // The hook runs while the first of three motion events is being delivered. Channels 2 and 3 of
    // the same message must then be dropped, which is why one event is expected instead of three.
    events.SetHook([](const HostEvent& e) { api().DestroyInstance(e.dev); });
    Push(kRecorder20, TR_MOTION_ALARM_EX, {1, 1, 1});
    EXPECT_EQ(events.Events().size(), 1u);
    // Removed before the second push, so that a stray event would show up in the count and not
    // destroy the same object twice.
    events.SetHook(nullptr);
    Push(kRecorder20, TR_MOTION_ALARM_EX, {1, 1, 1});  // still listening, nobody subscribed
    EXPECT_EQ(events.Events().size(), 1u);
}

}  // namespace
}  // namespace hosttest
