// Arming schedules through the host door on both device kinds: the JSON
// documents, their checks, the buffer rule, and the device's own view of the
// detector schedules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/config_support.h"

namespace hosttest {
namespace {

constexpr uint32_t kLoss = VEXIO_EVENT_VIDEO_LOST;
// The literal documents below write this type as 131330.
constexpr uint32_t kBlind = VEXIO_EVENT_VIDEO_SHELTER;
constexpr uint32_t kMotion = VEXIO_EVENT_MOTION;

// A read request needs nothing but the event type. A write document needs a TimeBlockList beside
// it.
std::string Request(uint32_t eventType) { return "{\"eventType\": " + std::to_string(eventType) + "}"; }

// The read's answer, or the result code when it fails.
struct Answer {
    uint32_t result;
    // Stays empty when the read fails, so a test that cares about the reason has to look at
    // result.
    std::string text;
};

// The call uses one buffer for both directions: the request goes in and the answer replaces it.
// The vector has one byte more than the size reported, so a zero still ends the text if the answer
// fills the whole size.
Answer ReadSchedule(VexioDevice dev, const char* physicalId, uint32_t eventType, uint32_t size = 4096) {
    std::vector<char> buffer(size + 1, 0);
    const std::string request = Request(eventType);
    // The copy is limited to the buffer, so a small size cuts the request short and does not write
    // past the end. With size 0 a single byte is copied.
    std::memcpy(buffer.data(), request.c_str(), std::min<size_t>(request.size() + 1, buffer.size()));
    uint32_t length = size;
    const uint32_t result = api().GetArmingSchedule(dev, physicalId, buffer.data(), &length);
    return Answer{result, result == 0 ? std::string(buffer.data()) : std::string()};
}

// The length passed is that of the text without its terminator.
uint32_t WriteSchedule(VexioDevice dev, const char* physicalId, const std::string& document) {
    return api().SetArmingSchedule(dev, physicalId, document.c_str(), static_cast<uint32_t>(document.size()));
}

// The detector's week as the device holds it, through the view of its kind.
std::vector<TR_TSECT> DeviceWeek(const KindDevice& d, uint32_t eventType, int channel) {
    // A flat week, day after day, in the order that At() indexes. The channel counts from 0 here,
    // so "cam_2" is channel 1.
    std::vector<TR_TSECT> week(TR_N_WEEKS * TR_N_REC_TSECT);
    if (d.structured) {
        const char* name = eventType == kLoss ? "LossDetect" : eventType == kBlind ? "BlindDetect" : "MotionDetect";
        std::vector<char> text(32768);
        // EXPECT and not ASSERT, because a fatal assertion can be used just in functions that
        // return void. After a failure the code continues and returns what it has.
        EXPECT_EQ(TRSIM_GetNewDevConfig(d.address, d.port, name, channel, text.data(), 32768), 0);
        // The three document structures differ in type, so plain bytes of the right size are used
        // and the schedule is found by its offset below.
        std::vector<uint8_t> structure(eventType == kLoss ? sizeof(TR_CFG_LOSS_DETECT)
                                       : eventType == kBlind ? sizeof(TR_CFG_BLIND_DETECT)
                                                             : sizeof(TR_CFG_MOTION_DETECT));
        EXPECT_EQ(TR_ParseData(name, text.data(), structure.data(), static_cast<unsigned int>(structure.size()),
                               nullptr),
                  1);
        const size_t at = eventType == kLoss    ? offsetof(TR_CFG_LOSS_DETECT, stuTimeSection)
                          : eventType == kBlind ? offsetof(TR_CFG_BLIND_DETECT, stuTimeSection)
                                                : offsetof(TR_CFG_MOTION_DETECT, stuTimeSection);
        // Copies the two-dimensional section array in one piece, which relies on it having the
        // same day and section counts as week.
        std::memcpy(week.data(), structure.data() + at, week.size() * sizeof(TR_TSECT));
    } else {
        // The binary device keeps the schedules of all detectors in one alarm structure, with one
        // entry per channel.
        const auto alarms = DeviceAlarms(d);
        const void* from = eventType == kLoss    ? static_cast<const void*>(alarms->stVideoLost[channel].stSect)
                           : eventType == kBlind ? static_cast<const void*>(alarms->stBlind[channel].stSect)
                                                 : static_cast<const void*>(alarms->stMotion[channel].stSect);
        std::memcpy(week.data(), from, week.size() * sizeof(TR_TSECT));
    }
    return week;
}

// sdkDay counts from Sunday as 0, and section is the slot within that day. The result refers into
// the vector, so a temporary week may be used within one expression but not kept.
const TR_TSECT& At(const std::vector<TR_TSECT>& week, int sdkDay, int section) {
    return week[static_cast<size_t>(sdkDay * TR_N_REC_TSECT + section)];
}

// Runs each schedule test on both kinds, true being the structured device. The answers must be the
// same, whichever way the device stores its week.
class ArmingSchedule : public KindFixture, public ::testing::WithParamInterface<bool> {
protected:
    const KindDevice& Device() const { return GetParam() ? kStructuredDevice : kBinaryDevice; }
};

// The blocks are given out of day order and with mixed zero padding, an empty minute field and an
// extra member, so that the answer shows the normalised form.
TEST_P(ArmingSchedule, WriteThenReadEveryDetectorInCompactForm) {
    VexioDevice dev = Open(Device());
    const std::string blocks =
        R"("TimeBlockList": [
            {"dayOfWeek": 1, "startTime": "08:00:00", "endTime": "12:00:00"},
            {"dayOfWeek": 1, "startTime": "13:30:15", "endTime": "18:00:00"},
            {"dayOfWeek": 7, "startTime": "1:2:3", "endTime": "4:5:6"},
            {"dayOfWeek": 6, "startTime": "8::0", "endTime": "23:59:59", "note": "ignored"}])";
    for (uint32_t type : {kLoss, kBlind, kMotion}) {
        SCOPED_TRACE(type);
        const std::string doc = "{\"eventType\": " + std::to_string(type) + ", " + blocks + "}";
        // Each round replaces the schedule of a different detector on the same channel, so one
        // type cannot pass on what another has stored.
        ASSERT_EQ(WriteSchedule(dev, "cam_2", doc), 0u);
        const Answer answer = ReadSchedule(dev, "cam_2", type);
        ASSERT_EQ(answer.result, 0u);
        // The answer follows the device's week, so day 7 comes first, ahead of days 1 and 6.
        // Numbers lose their padding, "8::0" reads as 8:0:0, the keys are in alphabetical order,
        // and the text ends with a newline.
        EXPECT_EQ(answer.text,
                  "{\"TimeBlockList\":[{\"dayOfWeek\":7,\"endTime\":\"4:5:6\",\"startTime\":\"1:2:3\"},"
                  "{\"dayOfWeek\":1,\"endTime\":\"12:0:0\",\"startTime\":\"8:0:0\"},"
                  "{\"dayOfWeek\":1,\"endTime\":\"18:0:0\",\"startTime\":\"13:30:15\"},"
                  "{\"dayOfWeek\":6,\"endTime\":\"23:59:59\",\"startTime\":\"8:0:0\"}]}\n");
        // The device's Sunday-first week; the rest of the week is cleared.
        const std::vector<TR_TSECT> week = DeviceWeek(Device(), type, 1);
        // Day 7 maps to index 0, and days 1 to 6 keep their number. Two blocks on one day take
        // sections 0 and 1 in the order given.
        EXPECT_TRUE(SameSection(At(week, 0, 0), {1, 1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(SameSection(At(week, 1, 0), {1, 8, 0, 0, 12, 0, 0}));
        EXPECT_TRUE(SameSection(At(week, 1, 1), {1, 13, 30, 15, 18, 0, 0}));
        EXPECT_TRUE(SameSection(At(week, 6, 0), {1, 8, 0, 0, 23, 59, 59}));
        EXPECT_TRUE(SameSection(At(week, 2, 0), {0, 0, 0, 0, 0, 0, 0}));
        // Other channels keep their schedules.
        EXPECT_TRUE(SameSection(At(DeviceWeek(Device(), kLoss, 0), 2, 0), {1, 0, 0, 0, 24, 0, 0}));
    }
}

// A week without a usable section is answered with null and not with an empty list, while a write
// accepts an empty list and refuses null.
TEST_P(ArmingSchedule, ReadAnswersNullListAndSkipsSectionsNotInUse) {
    VexioDevice dev = Open(Device());
    // Blocking detection has no section in use on a new device.
    EXPECT_EQ(ReadSchedule(dev, "cam_1", kBlind).text, "{\"TimeBlockList\":null}\n");
    // A section whose flag is not exactly 1 is not a block.
    ASSERT_EQ(WriteSchedule(dev, "cam_1", R"({"eventType": 131330, "TimeBlockList": [
        {"dayOfWeek": 2, "startTime": "8:0:0", "endTime": "9:0:0"},
        {"dayOfWeek": 2, "startTime": "10:0:0", "endTime": "11:0:0"}]})"),
              0u);
    auto alarms = DeviceAlarms(Device());  // the binary view holds the same fact on both kinds
    // Day 2 is index 2, and its first block, 8 to 9, gets the flag 2. It must vanish from the
    // answer while the 10 to 11 block in the next slot stays.
    alarms->stBlind[0].stSect[2][0].iEnable = 2;
    PutDeviceAlarms(Device(), *alarms);
    EXPECT_EQ(ReadSchedule(dev, "cam_1", kBlind).text,
              "{\"TimeBlockList\":[{\"dayOfWeek\":2,\"endTime\":\"11:0:0\",\"startTime\":\"10:0:0\"}]}\n");
    // An empty list clears the week.
    ASSERT_EQ(WriteSchedule(dev, "cam_1", R"({"eventType": 131330, "TimeBlockList": []})"), 0u);
    EXPECT_EQ(ReadSchedule(dev, "cam_1", kBlind).text, "{\"TimeBlockList\":null}\n");
}

// The size given has to cover the text and its terminating zero. A buffer that is one byte short
// must be left exactly as it was.
TEST_P(ArmingSchedule, AnswerOnlyWhenItFitsWithItsTerminator) {
    VexioDevice dev = Open(Device());
    const std::string full = ReadSchedule(dev, "cam_1", kMotion).text;
    ASSERT_FALSE(full.empty());
    // The terminator adds one byte to the length of the text, and the next check shows that this
    // exact size is enough.
    const uint32_t needed = static_cast<uint32_t>(full.size()) + 1;
    EXPECT_EQ(ReadSchedule(dev, "cam_1", kMotion, needed).text, full);
    for (uint32_t size : {needed - 1, 0u}) {
        SCOPED_TRACE(size);
        // Holds more bytes than are reported to the call, filled with a known letter, so a write
        // past the reported size would show up in the comparison.
        std::vector<char> buffer(needed + 8, 'x');
        const std::string request = Request(kMotion);
        std::memcpy(buffer.data(), request.c_str(), request.size() + 1);
        const std::vector<char> before = buffer;
        // Set again for each round, because the call receives the length by address.
        uint32_t length = size;
        Log().Clear();
        EXPECT_EQ(api().GetArmingSchedule(dev, "cam_1", buffer.data(), &length), 0x81900017u);
        // The request must still be there as well: a refused read does not blank the buffer,
        // unlike an unknown event type or a failed device call.
        EXPECT_EQ(buffer, before);
        // A buffer of 0 bytes holds no request either.
        if (size == 0) continue;
        EXPECT_GE(Log().Find("[InOutBufferSize=" + std::to_string(size) + ",needBufferSize=" +
                             std::to_string(needed) + "]nInOutBufferSize is insufficient"),
                  0);
    }
    // The request is not read past the size given: a text without its
    // terminator inside the buffer is cut there.
    const std::string request = Request(kMotion);
    std::vector<char> unterminated(request.begin(), request.end());
    // The closing brace is in memory but outside the length given. Reading one byte too far would
    // find a complete request and succeed, so the format error proves that the cut is respected.
    uint32_t cut = static_cast<uint32_t>(unterminated.size()) - 1;  // without the closing brace
    EXPECT_EQ(api().GetArmingSchedule(dev, "cam_1", unterminated.data(), &cut), 0x81900017u);
    EXPECT_EQ(ReadLastError().text, StoredText(static_cast<int32_t>(0x81900017u), "szConfigJson format is wrong"));
}

// A document is checked completely before anything is sent. The first fault found decides the
// stored text: the general format, the day, the time, or too many blocks on a day.
TEST_P(ArmingSchedule, MalformedDocumentsAreRefusedWithoutDeviceTraffic) {
    VexioDevice dev = Open(Device());
    // The first call on a device may cause traffic of its own, which would upset the counts taken
    // below.
    ReadSchedule(dev, "cam_1", kMotion);  // settles the device kind
    const std::string format = "szConfigJson format is wrong";
    struct Case {
        const char* document;
        std::string text;
    };
    // The early cases break the outer form, and even leading spaces are refused. The later ones
    // have a proper list with one faulty block: day 0, day 8, a day given as text, or a time
    // without exactly two colons.
    const Case cases[] = {
        {"not json", format},
        {"[1, 2]", format},
        {R"(  {"TimeBlockList": []})", format},
        {R"({"eventType": "131331", "TimeBlockList": []})", format},
        {R"({"eventType": 131331.5, "TimeBlockList": []})", format},
        {R"({"eventType": 131331})", format},
        {R"({"eventType": 131331, "TimeBlockList": null})", format},
        {R"({"eventType": 131331, "TimeBlockList": {"dayOfWeek": 1}})", format},
        {R"({"eventType": 131331, "TimeBlockList": "all day"})", format},
        {R"({"eventType": 131331, "TimeBlockList": [1]})", format},
        {R"({"eventType": 131331, "TimeBlockList": [[]]})", format},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 0, "startTime": "1:0:0", "endTime": "2:0:0"}]})",
         "dayOfWeek value is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 8, "startTime": "1:0:0", "endTime": "2:0:0"}]})",
         "dayOfWeek value is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": "1", "startTime": "1:0:0", "endTime": "2:0:0"}]})",
         "dayOfWeek value is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"startTime": "1:0:0", "endTime": "2:0:0"}]})",
         "dayOfWeek value is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": "08:00", "endTime": "2:0:0"}]})",
         "time format is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": "1:0:0", "endTime": "1:0:0:0"}]})",
         "time format is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": "", "endTime": "2:0:0"}]})",
         "time format is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": 8, "endTime": "2:0:0"}]})",
         "time format is wrong"},
        {R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": "1:0:0"}]})",
         "time format is wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // Counted anew for each case, so that a document that does reach the device is reported
        // under its own trace.
        const int traffic = ConfigTraffic();
        EXPECT_EQ(WriteSchedule(dev, "cam_1", c.document), 0x81900017u);
        const LastError last = ReadLastError();
        EXPECT_EQ(last.code, 0x81900017u);
        EXPECT_EQ(last.text, StoredText(static_cast<int32_t>(0x81900017u), c.text));
        EXPECT_EQ(ConfigTraffic(), traffic);
    }
    // Seven blocks on one day: the seventh is refused, and nothing is sent.
    std::string seven = R"({"eventType": 131331, "TimeBlockList": [)";
    // Builds blocks from 0:0:0 to 0:30:0 up to 6:0:0 to 6:30:0, each valid by itself. A day has
    // six sections, so the fault lies in the number of blocks.
    for (int i = 0; i < 7; ++i) {
        seven += std::string(i ? "," : "") + R"({"dayOfWeek": 1, "startTime": ")" + std::to_string(i) +
                 R"(:0:0", "endTime": ")" + std::to_string(i) + R"(:30:0"})";
    }
    seven += "]}";
    const int traffic = ConfigTraffic();
    Log().Clear();
    EXPECT_EQ(WriteSchedule(dev, "cam_1", seven), 0x81900017u);
    EXPECT_EQ(ReadLastError().text, StoredText(static_cast<int32_t>(0x81900017u), "weekday exceeds max seg"));
    EXPECT_GE(Log().Find("[weekday=1]exceeds max seg"), 0);
    EXPECT_EQ(ConfigTraffic(), traffic);
    // The read checks its request the same way.
    std::vector<char> buffer(256, 0);
    std::strcpy(buffer.data(), R"({"eventType": "131331"})");
    uint32_t length = 256;
    EXPECT_EQ(api().GetArmingSchedule(dev, "cam_1", buffer.data(), &length), 0x81900017u);
    // A missing length or a missing document gets the same code as a bad one, so neither pointer
    // may be used before it is checked.
    EXPECT_EQ(api().GetArmingSchedule(dev, "cam_1", buffer.data(), nullptr), 0x81900017u);
    EXPECT_EQ(api().SetArmingSchedule(dev, "cam_1", nullptr, 0), 0x81900017u);
}

// This document is well formed, so it passes the format checks and fails on the type alone, with a
// code of its own.
TEST_P(ArmingSchedule, UnknownEventTypeWritesNothing) {
    VexioDevice dev = Open(Device());
    // Both write calls are added up because the device kind decides which one is used, and neither
    // may happen.
    const int writes = TRSIM_CallCount("TR_SetDevConfig") + TRSIM_CallCount("TR_SetNewDevConfig");
    EXPECT_EQ(WriteSchedule(dev, "cam_1", R"({"eventType": 131332, "TimeBlockList": []})"), 0x81900015u);
    EXPECT_EQ(ReadLastError().text, StoredText(static_cast<int32_t>(0x81900015u), "alarm type not support"));
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig") + TRSIM_CallCount("TR_SetNewDevConfig"), writes);
    // The read answers the empty text with the same code.
    std::vector<char> buffer(64, 'x');
    std::strcpy(buffer.data(), R"({"eventType": 5})");
    uint32_t length = 64;
    EXPECT_EQ(api().GetArmingSchedule(dev, "cam_1", buffer.data(), &length), 0x81900015u);
    // The buffer began with the request's opening brace, so a zero here shows that the call itself
    // emptied the text.
    EXPECT_EQ(buffer[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ArmingSchedule, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("Structured") : std::string("Binary");
                         });

// These tests depend on one particular device kind, so they are not part of the parameterised
// suite.
class ArmingScheduleChannels : public KindFixture {};

TEST_F(ArmingScheduleChannels, BinaryPathTakesChannelsOneToSixteen) {
    VexioDevice dev = Open(kBinaryDevice);
    const int traffic = ConfigTraffic();
    // The number is one above the range. It is refused before any configuration traffic, and the
    // stored error has code 7 although the call returns 0x81900017.
    Answer answer = ReadSchedule(dev, "cam_17", kMotion);
    EXPECT_EQ(answer.result, 0x81900017u);
    EXPECT_EQ(ReadLastError().text, StoredText(7, "b3ProDev is false, ChannelNo should in [1-16]"));
    EXPECT_EQ(ConfigTraffic(), traffic);
    // The write checks its document first.
    EXPECT_EQ(WriteSchedule(dev, "cam_17", "{}"), 0x81900017u);
    EXPECT_EQ(ReadLastError().text, StoredText(static_cast<int32_t>(0x81900017u), "szConfigJson format is wrong"));
    // With a valid document the same channel reaches the range check, and the stored code changes
    // to 7.
    EXPECT_EQ(WriteSchedule(dev, "cam_17", R"({"eventType": 131331, "TimeBlockList": []})"), 0x81900017u);
    EXPECT_EQ(ReadLastError().code, 7u);
    EXPECT_EQ(ConfigTraffic(), traffic);
}

TEST_F(ArmingScheduleChannels, PhysicalIdsAndDeviceFailures) {
    VexioDevice dev = Open(kStructuredDevice);
    // The number is missing together with its underscore, missing after it, not a number, or 0,
    // which is below the first channel.
    for (const char* id : {"cam", "cam_", "cam_x", "cam_0"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ReadSchedule(dev, id, kMotion).result, 0x81900017u);
        EXPECT_EQ(WriteSchedule(dev, id, R"({"eventType": 131331, "TimeBlockList": []})"), 0x81900017u);
    }
    // A null device is answered before the document is looked at, since "{}" would otherwise give
    // the format error.
    EXPECT_EQ(WriteSchedule(nullptr, "cam_1", "{}"), 0xFFFFFFFFu);
    // The structured path has no range of its own: the device refuses a
    // channel it does not have.
    EXPECT_NE(ReadSchedule(dev, "cam_9", kMotion).result, 0u);
    // A failed device read answers the empty text with the converted error.
    ASSERT_EQ(TRSIM_FailNext("TR_GetNewDevConfig", TR_ERR_TIMEOUT, 1), 0);
    std::vector<char> buffer(64, 'x');
    std::strcpy(buffer.data(), R"({"eventType": 131331})");
    uint32_t length = 64;
    EXPECT_EQ(api().GetArmingSchedule(dev, "cam_1", buffer.data(), &length), 0x81900044u);
    // The buffer held the request before the call. A caller that ignores the result finds an empty
    // text and cannot mistake its own request for an answer.
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
    // The set call is made to fail this time, so the error of the final step must be converted in
    // the same way as that of a read.
    ASSERT_EQ(TRSIM_FailNext("TR_SetNewDevConfig", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(WriteSchedule(dev, "cam_1", R"({"eventType": 131331, "TimeBlockList": []})"), 0x81900044u);
}

}  // namespace
}  // namespace hosttest
