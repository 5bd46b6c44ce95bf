// The arming-schedule documents without a device: inputs that the JSON
// library refuses by throwing, time pieces past the range of a number, and
// the order of the answer's blocks.
#include <gtest/gtest.h>

#include <string>

#include "config/arming_schedule_doc.h"

namespace {

using vexio::config::ParseScheduleRequest;
using vexio::config::ScheduleAnswer;
using vexio::config::ScheduleRequest;

TEST(ArmingScheduleDocument, DeepNestingIsAFormatErrorNotAnException) {
    const std::string deep =
        "{\"eventType\": 1, \"TimeBlockList\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    ScheduleRequest request;
    EXPECT_EQ(ParseScheduleRequest(deep.c_str(), true, &request), 0x81900017u);
}

TEST(ArmingScheduleDocument, TimePiecesAreReadAsLeadingNumbers) {
    ScheduleRequest request;
    ASSERT_EQ(ParseScheduleRequest(R"({"eventType": 131331, "TimeBlockList": [
        {"dayOfWeek": 3, "startTime": " 7x:+5:-2", "endTime": "99999999999999999999:abc:"}]})",
                                   true, &request),
              0u);
    const TR_TSECT& s = request.week.Week().day[3][0];
    EXPECT_EQ(s.iEnable, 1);
    EXPECT_EQ(s.iBeginHour, 7);
    EXPECT_EQ(s.iBeginMin, 5);
    EXPECT_EQ(s.iBeginSec, -2);
    EXPECT_EQ(s.iEndMin, 0);
    EXPECT_EQ(s.iEndSec, 0);
    // A large eventType is an integer all the same; the caller finds no detector for it.
    ASSERT_EQ(ParseScheduleRequest(R"({"eventType": 18446744073709551615})", false, &request), 0u);
}

TEST(ArmingScheduleDocument, AnswerListsSundayFirstAndOnlySectionsInUse) {
    vexio::config::WeekSections week{};
    week.day[6][0] = TR_TSECT{1, 1, 2, 3, 4, 5, 6};
    week.day[0][5] = TR_TSECT{1, 23, 0, 0, 24, 0, 0};
    week.day[1][0] = TR_TSECT{4, 1, 0, 0, 2, 0, 0};  // a record mask, not "in use"
    EXPECT_EQ(ScheduleAnswer(week),
              "{\"TimeBlockList\":[{\"dayOfWeek\":7,\"endTime\":\"24:0:0\",\"startTime\":\"23:0:0\"},"
              "{\"dayOfWeek\":6,\"endTime\":\"4:5:6\",\"startTime\":\"1:2:3\"}]}\n");
}

}  // namespace
