// The arming-schedule documents exchanged with the host: the request check,
// the time blocks of a write, and the compact answer of a read.
#pragma once

#include <cstdint>
#include <string>

#include "config/week_sections.h"

namespace vexio {
namespace config {

// The accepted request: its event type (any integer; the caller decides
// whether it names a detector) and, for a write, the week of its blocks.
struct ScheduleRequest {
    int64_t eventType = 0;
    WeekBuilder week;
};

// Checks the document: an object (the text, spaces trimmed, begins with
// "{") with an integer "eventType" and, when `withBlocks`, a "TimeBlockList"
// array of blocks that is turned into the week. 0, or 0x81900017 with the
// log line and last error of the fault. Never throws.
uint32_t ParseScheduleRequest(const char* text, bool withBlocks, ScheduleRequest* request);

// The read's answer: {"TimeBlockList":[...]} (null when no section is in
// use) in compact form with one newline at the end. Every section whose flag
// is exactly 1 is a block, Sunday's first.
std::string ScheduleAnswer(const WeekSections& week);

}  // namespace config
}  // namespace vexio
