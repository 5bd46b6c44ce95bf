// The arming-schedule document of a write (and the request of a read): any
// text is either refused with 0x81900017 or accepted with at most six
// sections a day, each in use; an accepted week answers a document that is
// accepted again and gives the same week.
#include <cstring>
#include <string>

#include "config/arming_schedule_doc.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool withBlocks : {false, true}) {
        vexio::config::ScheduleRequest request;
        const uint32_t result = vexio::config::ParseScheduleRequest(text.c_str(), withBlocks, &request);
        fuzz::Require(result == 0 || result == 0x81900017u, "accepted or refused as a format error");
        if (result != 0 || !withBlocks) continue;
        const vexio::config::WeekSections& week = request.week.Week();
        for (int day = 0; day < vexio::config::kWeekDays; ++day) {
            fuzz::Require(request.week.Count(day) <= vexio::config::kDaySections, "six sections a day at most");
            for (int s = 0; s < request.week.Count(day); ++s) {
                fuzz::Require(week.day[day][s].iEnable == 1, "every section taken is in use");
            }
        }
        // The answer of that week, with the event type, is a document of the same week.
        std::string answer = vexio::config::ScheduleAnswer(week);
        answer = "{\"eventType\":1," + answer.substr(1);
        vexio::config::ScheduleRequest again;
        const uint32_t reparsed = vexio::config::ParseScheduleRequest(answer.c_str(), true, &again);
        const bool empty = answer.find("\"TimeBlockList\":null") != std::string::npos;
        fuzz::Require(empty ? reparsed != 0 : reparsed == 0, "the answer reads back");
        if (!empty) {
            fuzz::Require(std::memcmp(&again.week.Week(), &week, sizeof(week)) == 0, "the same week");
        }
    }
    return 0;
}
