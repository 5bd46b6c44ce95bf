/*
 * Turns the host's arming-schedule JSON into a ScheduleRequest, and a week of SDK sections back
 * into JSON. A request passes the top-level checks and then, for a write, a block-by-block pass
 * that stops at the first fault, setting the last error and returning KOR_INVALID_PARAM. Blocks
 * added before a fault are not taken back, so the week counts only after a result of 0. Documents
 * number the days 1 to 7 with Sunday as 7, while the SDK side has Sunday as 0.
 */
#include "config/arming_schedule_doc.h"

#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "frame/error.h"
#include "frame/log.h"

namespace vexio {
namespace config {
namespace {

constexpr const char* kFormatWrong = "szConfigJson format is wrong";

uint32_t Refuse(const LogSite& site, const char* text) {
    LogWrite(5, LogForm::Code, site, KOR_INVALID_PARAM, nullptr, nullptr, "%s", text);
    SetLastError(KOR_INVALID_PARAM, text);
    return KOR_INVALID_PARAM;
}

// An integer as JSON writes it: a number without fraction.
bool IsInteger(const Json::Value& value) {
    // The stored type is compared because jsoncpp's isInt() also accepts a real without a
    // fraction, such as 2.0.
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// The reader accepts comments, so a text that opens with one would parse; this look at the raw
// text refuses it.
bool BeginsWithBrace(const char* text) {
    const char* at = text;
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n' || *at == '\f' || *at == '\v') ++at;
    return *at == '{';
}

// The C library's text-to-integer rule (white space, a sign, leading
// digits; 0 when there are none), without its undefined overflow: a value
// past the range of long is clamped as strtol does, then taken to 32 bits.
int32_t TextToInt(const std::string& text) {
    // With a 64-bit long, "4294967297" is in range and the cast keeps its low 32 bits, giving 1; a
    // 32-bit long clamps it to 2147483647 first.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
}

// "h:m:s" into three numbers; false unless the text has exactly three
// pieces.
bool SplitTime(const Json::Value& value, int32_t out[3]) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    if (text.empty()) return false;
    // Starting with one piece makes the count one more than the colons: "8:30" has two and is
    // refused, "8::0" has three and its empty middle reads as 0.
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == ':') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    if (pieces.size() != 3) return false;
    for (int i = 0; i < 3; ++i) out[i] = TextToInt(pieces[static_cast<size_t>(i)]);
    return true;
}

uint32_t ParseBlocks(const Json::Value& list, WeekBuilder* week) {
    if (!list.isArray()) return Refuse(VX_SITE, kFormatWrong);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& block = list[i];
        if (!block.isObject()) return Refuse(VX_SITE, kFormatWrong);
        const Json::Value& day = block["dayOfWeek"];
        // The order matters: isInt() rules out values beyond 32 bits, for which asInt() would
        // throw.
        if (!IsInteger(day) || !day.isInt() || day.asInt() < 1 || day.asInt() > 7) {
            return Refuse(VX_SITE, "dayOfWeek value is wrong");
        }
        const int dayOfWeek = day.asInt();
        const int sdkDay = dayOfWeek % kWeekDays;  // 7 (Sunday) is SDK day 0
        // Tested before the times are split, so a surplus block is reported as such even when its
        // times are malformed too.
        if (week->Count(sdkDay) >= kDaySections) {
            VX_LOGC(5, KOR_INVALID_PARAM, "[weekday=%d]exceeds max seg", dayOfWeek);
            SetLastError(KOR_INVALID_PARAM, "weekday exceeds max seg");
            return KOR_INVALID_PARAM;
        }
        int32_t begin[3];
        int32_t end[3];
        if (!SplitTime(block["startTime"], begin) || !SplitTime(block["endTime"], end)) {
            VX_LOGC(5, KOR_INVALID_PARAM, "[weekday=%d]time format is wrong", dayOfWeek);
            SetLastError(KOR_INVALID_PARAM, "time format is wrong");
            return KOR_INVALID_PARAM;
        }
        week->Add(sdkDay, Section(1, begin[0], begin[1], begin[2], end[0], end[1], end[2]));
    }
    return 0;
}

// Numbers are not padded: 8, 5, 0 gives "8:5:0", which SplitTime reads back to the same values.
std::string Clock(int32_t hour, int32_t minute, int32_t second) {
    return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

}  // namespace

uint32_t ParseScheduleRequest(const char* text, bool withBlocks, ScheduleRequest* request) {
    try {
        Json::Value root;
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        const char* end = text + std::strlen(text);
        std::string errors;
        // isObject() must come before the lookup, since jsoncpp throws when an array or scalar is
        // indexed by name. A missing eventType is found as null and fails the integer test.
        if (!reader->parse(text, end, &root, &errors) || root.isNull() || !BeginsWithBrace(text) ||
            !root.isObject() || !IsInteger(root["eventType"])) {
            return Refuse(VX_SITE, kFormatWrong);
        }
        const Json::Value& eventType = root["eventType"];
        // Only an unsigned value above INT64_MAX fails isInt64(); it is clamped instead of letting
        // asInt64() throw.
        request->eventType = eventType.isInt64() ? eventType.asInt64() : INT64_MAX;
        if (!withBlocks) return 0;
        const Json::Value& list = root["TimeBlockList"];
        if (list.isNull()) return Refuse(VX_SITE, kFormatWrong);
        return ParseBlocks(list, &request->week);
    } catch (const std::exception&) {
        // Exceptions from jsoncpp, for example on nesting that is too deep, end as an ordinary
        // refusal.
        return Refuse(VX_SITE, kFormatWrong);
    }
}

std::string ScheduleAnswer(const WeekSections& week) {
    Json::Value root(Json::objectValue);
    // This reference points into root and starts as null; the first append turns it into an array.
    Json::Value& list = root["TimeBlockList"];
    for (int day = 0; day < kWeekDays; ++day) {
        for (int s = 0; s < kDaySections; ++s) {
            const TR_TSECT& section = week.day[day][s];
            if (section.iEnable != 1) continue;
            Json::Value block(Json::objectValue);
            block["dayOfWeek"] = day == 0 ? 7 : day;
            block["startTime"] = Clock(section.iBeginHour, section.iBeginMin, section.iBeginSec);
            block["endTime"] = Clock(section.iEndHour, section.iEndMin, section.iEndSec);
            list.append(block);
        }
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root) + "\n";
}

}  // namespace config
}  // namespace vexio
