// schedule ADDRESS PORT USER PASSWORD get|set CHANNEL EVENT-TYPE [JSON]: a
// detector's arming schedule as the plugin's JSON document.
// record-schedule ADDRESS PORT USER PASSWORD get|set CHANNEL [DAY=SEGMENTS...]
// [off]: a channel's record schedule as a week. Every time, day and kind is
// checked before the login, and a write is read back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

// Event types by name or number.
bool EventType(const std::string& text, long* type) {
    if (text == "loss" || text == "video-loss") {
        *type = 0x20101;
    } else if (text == "blind" || text == "blocking") {
        *type = 0x20102;
    } else if (text == "motion") {
        *type = 0x20103;
    } else {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < 0 || value > 0x7FFFFFFF) return false;
        *type = value;
    }
    return true;
}

bool EventTypeShape(const std::string& text, std::string* why) {
    long type = 0;
    return EventType(text, &type);
}

// Reads one detector's schedule for one event type. The result code comes back through rc, and the
// returned text is empty when the call fails.
std::string ArmingRead(const PluginApi& api, VexioDevice dev, const std::string& physicalId, long type,
                       uint32_t* rc) {
    std::vector<char> buffer(8192, 0);
    // The same buffer carries the request in and the answer out, so the event type is written into
    // it before the call.
    std::snprintf(buffer.data(), buffer.size(), "{\"eventType\": %ld}", type);
    // This is the capacity of the buffer, not the length of the request, because the answer has to
    // fit as well.
    uint32_t length = static_cast<uint32_t>(buffer.size());
    *rc = api.DeviceObject_GetArmingSchedule(dev, physicalId.c_str(), buffer.data(), &length);
    // After a failure the buffer may still hold the request text, so it is not passed on as an
    // answer.
    return *rc == 0 ? std::string(buffer.data()) : std::string();
}

std::string ClockText(int seconds, bool withSeconds) {
    char text[16];
    if (withSeconds) {
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 3600, seconds / 60 % 60);
    }
    return text;
}

// The time blocks of a schedule document in one form: times "HH:MM:SS", in
// the device's order (Sunday's first, then Monday to Saturday, each day's in
// its order). False with the reason when a block is not one.
bool Blocks(const Json::Value& list, Json::Value* out, std::string* why) {
    Json::Value blocks(Json::arrayValue);
    if (list.isNull()) {
        *out = blocks;
        return true;
    }
    if (!list.isArray()) {
        *why = "TimeBlockList must be an array of time blocks";
        return false;
    }
    int perDay[8] = {};
    std::vector<std::pair<int, Json::Value>> ordered;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& b = list[i];
        const std::string at = "time block " + std::to_string(i + 1);
        if (!b.isObject() || !b["dayOfWeek"].isInt() || b["dayOfWeek"].asInt() < 1 || b["dayOfWeek"].asInt() > 7) {
            *why = at + ": dayOfWeek takes a number from 1 (Monday) to 7 (Sunday)";
            return false;
        }
        int start = 0;
        int end = 0;
        if (!b["startTime"].isString() || !b["endTime"].isString() ||
            !ParseClock(b["startTime"].asString(), true, &start) || !ParseClock(b["endTime"].asString(), true, &end)) {
            *why = at + ": startTime and endTime take a time of day \"HH:MM:SS\" (00:00:00 to 24:00:00)";
            return false;
        }
        if (start >= end) {
            *why = at + ": startTime must be before endTime";
            return false;
        }
        const int day = b["dayOfWeek"].asInt();
        if (++perDay[day] > 6) {
            *why = at + ": a day takes at most 6 time blocks";
            return false;
        }
        Json::Value block(Json::objectValue);
        block["dayOfWeek"] = day;
        block["startTime"] = ClockText(start, true);
        block["endTime"] = ClockText(end, true);
        ordered.emplace_back(day % 7, block);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::pair<int, Json::Value>& a, const std::pair<int, Json::Value>& b) {
                         return a.first < b.first;
                     });
    for (const auto& entry : ordered) blocks.append(entry.second);
    *out = blocks;
    return true;
}

// The document to write: JSON given whole or as its time-block list.
bool ScheduleDocument(const Arguments& args, Json::Value* document, std::string* why) {
    long type = 0;
    EventType(args.Text("EVENT-TYPE"), &type);
    Json::Value given;
    ParseJson(args.Text("JSON"), &given, nullptr);  // the parser has read it
    Json::Value doc(Json::objectValue);
    if (given.isArray()) {
        doc["TimeBlockList"] = given;
    } else if (given.isObject() && given.isMember("TimeBlockList")) {
        doc = given;
        if (doc.isMember("eventType") && !(doc["eventType"].isIntegral() && doc["eventType"].asLargestInt() == type)) {
            *why = "the document's eventType differs from EVENT-TYPE " + std::to_string(type);
            return false;
        }
    } else {
        *why = "JSON takes a schedule document {\"TimeBlockList\": [...]} or its time-block list";
        return false;
    }
    doc["eventType"] = static_cast<Json::Int64>(type);
    Json::Value blocks;
    if (!Blocks(doc["TimeBlockList"], &blocks, why)) return false;
    *document = doc;
    return true;
}

bool CheckSchedule(const Arguments& args, std::string* why) {
    Json::Value document;
    return ScheduleDocument(args, &document, why);
}

int RunSchedule(Probe& probe, const Arguments& args) {
    const bool set = args.form->action == "set";
    long type = 0;
    EventType(args.Text("EVENT-TYPE"), &type);
    const long long channel = args.Integer("CHANNEL");
    Json::Value document;
    std::string why;
    if (set) ScheduleDocument(args, &document, &why);
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        const std::string physicalId = "channel_" + std::to_string(channel);
        if (set) {
            const std::string text = JsonText(document, false);
            const uint32_t rc =
                api.DeviceObject_SetArmingSchedule(dev, physicalId.c_str(), text.c_str(), static_cast<uint32_t>(text.size()));
            Say("SetArmingSchedule %s -> %s", physicalId.c_str(), DescribeCode(rc).c_str());
            if (rc != 0) {
                const LastError last = ReadLastError(api);
                if (last.present) Say("last error %s: %s", DescribeCode(last.code).c_str(), last.text.c_str());
                return kExitFailed;
            }
        }
        uint32_t rc = 0;
        const std::string answer = ArmingRead(api, dev, physicalId, type, &rc);
        Say("GetArmingSchedule %s -> %s", physicalId.c_str(), DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
        Json::Value read;
        std::string error;
        if (!ParseJson(answer, &read, &error)) {
            Say("the schedule document is not JSON (%s): %s", error.c_str(), answer.c_str());
            return kExitFailed;
        }
        if (!set) {
            PrintRecord(read, args.json, HumanForm::Json);
            return kExitOk;
        }
        Json::Value asked(Json::objectValue);
        Json::Value stored(Json::objectValue);
        Blocks(document["TimeBlockList"], &asked["TimeBlockList"], &error);
        if (!Blocks(read["TimeBlockList"], &stored["TimeBlockList"], &error)) stored = read;
        Json::Value record = DeviceRecord(TargetOf(args));
        record["channel"] = static_cast<Json::Int64>(channel);
        record["eventType"] = static_cast<Json::Int64>(type);
        const Json::Value write = WriteRecord(asked, stored);
        for (const std::string& name : write.getMemberNames()) record[name] = write[name];
        PrintRecord(record, args.json, HumanForm::Json);
        return kExitOk;
    });
}

// The position in this list is the day index of stSegment, with Monday at 0. PrintWeek and
// ParseDay both rely on that order.
const char* const kDays[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// Names the values ParseDay takes after the slash. A value outside the list, such as 3, prints as
// "other".
const char* KindName(uint32_t kind) {
    switch (kind) {
        case 1: return "regular";
        case 2: return "motion";
        case 4: return "alarm";
        case 5: return "motion+alarm";
        default: return "other";
    }
}

// HH:MM-HH:MM[/KIND][,...] into a day's segments; KIND is 1 regular (the
// default), 2 motion, 4 alarm or 5 both. False with the reason.
bool ParseSegments(const std::string& text, VexioRecordSegment* segments, std::string* why) {
    size_t count = 0;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const size_t dash = item.find('-');
        const size_t slash = item.find('/');
        int begin = 0;
        int end = 0;
        if (dash == std::string::npos || !ParseClock(item.substr(0, dash), false, &begin) ||
            !ParseClock(item.substr(dash + 1, slash == std::string::npos ? std::string::npos : slash - dash - 1), false,
                        &end)) {
            *why = "'" + item + "' is not HH:MM-HH:MM (00:00 to 24:00)";
            return false;
        }
        if (begin >= end) {
            *why = "in '" + item + "' the start is not before the end";
            return false;
        }
        const std::string kind = slash == std::string::npos ? "1" : item.substr(slash + 1);
        if (kind != "1" && kind != "2" && kind != "4" && kind != "5") {
            *why = "KIND takes 1 (regular), 2 (motion), 4 (alarm) or 5 (motion and alarm), not '" + kind + "'";
            return false;
        }
        if (count >= VEXIO_RECORD_SEGMENTS) {
            *why = "a day takes at most " + std::to_string(VEXIO_RECORD_SEGMENTS) + " segments";
            return false;
        }
        if (segments != nullptr) {
            VexioRecordSegment& s = segments[count];
            s.byBeginHour = static_cast<uint8_t>(begin / 3600);
            s.byBeginMinute = static_cast<uint8_t>(begin / 60 % 60);
            s.byEndHour = static_cast<uint8_t>(end / 3600);
            s.byEndMinute = static_cast<uint8_t>(end / 60 % 60);
            s.dwKind = static_cast<uint32_t>(std::atoi(kind.c_str()));
        }
        ++count;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return true;
}

bool SegmentsShape(const std::string& text, std::string* why) { return ParseSegments(text, nullptr, why); }

Json::Value Week(const VexioRecordConfigEx& record) {
    Json::Value week(Json::arrayValue);
    for (int day = 0; day < 7; ++day) {
        Json::Value segments(Json::arrayValue);
        for (const VexioRecordSegment& s : record.stSegment[day]) {
            if (s.dwKind == 0) continue;
            Json::Value segment(Json::objectValue);
            segment["start"] = ClockText(s.byBeginHour * 3600 + s.byBeginMinute * 60, false);
            segment["end"] = ClockText(s.byEndHour * 3600 + s.byEndMinute * 60, false);
            segment["kind"] = s.dwKind;
            segment["kindName"] = KindName(s.dwKind);
            segments.append(segment);
        }
        Json::Value entry(Json::objectValue);
        entry["day"] = kDays[day];
        entry["segments"] = segments;
        week.append(entry);
    }
    return week;
}

bool CheckRecordSchedule(const Arguments& args, std::string* why) {
    const bool off = args.Has("off");
    const bool days = !args.OptionsGiven().empty();
    if (!off && !days) {
        *why = "set takes the days to record (mon=HH:MM-HH:MM[/KIND] ...) or off to clear the whole week; it "
               "clears nothing unasked";
        return false;
    }
    if (off && days) {
        *why = "off clears the whole week and takes no days";
        return false;
    }
    return true;
}

int RunRecordSchedule(Probe& probe, const Arguments& args) {
    const bool set = args.form->action == "set";
    const bool clear = args.Has("off");
    const long long channel = args.Integer("CHANNEL");
    VexioRecordConfigEx wanted{};
    wanted.iRecord = 1;
    std::string why;
    for (int day = 0; day < 7; ++day) {
        if (args.Has(kDays[day])) ParseSegments(args.Text(kDays[day]), wanted.stSegment[day], &why);
    }
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        const DeviceTarget t = TargetOf(args);
        VexioStreamRequest target;
        std::memset(&target, 0, sizeof(target));
        target.pszDevAddr = t.address.c_str();
        target.wDevPort = t.port;
        target.nChannel = static_cast<int32_t>(channel);
        if (set) {
            const uint32_t rc = api.DeviceObject_SetRecordConfigEx(dev, &wanted, &target, clear ? 2u : 0u);
            Say("SetRecordConfigEx channel %lld%s -> %s", channel, clear ? " (clear)" : "", DescribeCode(rc).c_str());
            if (rc != 0) return kExitFailed;
        }
        VexioRecordConfigEx record{};
        const uint32_t rc = api.DeviceObject_GetRecordConfigEx(dev, &target, &record, nullptr);
        Say("GetRecordConfigEx channel %lld -> %s", channel, DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
        Json::Value out = DeviceRecord(t);
        out["channel"] = static_cast<Json::Int64>(channel);
        Json::Value stored(Json::objectValue);
        stored["recording"] = record.iRecord != 0;
        stored["stream"] = record.dwStreamType;
        stored["redundancy"] = record.dwRedundancy;
        stored["week"] = Week(record);
        if (!set) {
            for (const std::string& name : stored.getMemberNames()) out[name] = stored[name];
        } else {
            Json::Value asked(Json::objectValue);
            VexioRecordConfigEx empty{};
            asked["week"] = Week(clear ? empty : wanted);
            const Json::Value write = WriteRecord(asked, stored);
            for (const std::string& name : write.getMemberNames()) out[name] = write[name];
        }
        PrintRecord(out, args.json);
        return kExitOk;
    });
}

ArgRow ScheduleChannel() { return IntegerArg("CHANNEL", 1, 256, "the channel, from 1"); }

std::vector<ArgRow> DayRows() {
    static const char* const kNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    std::vector<ArgRow> rows;
    for (int day = 0; day < 7; ++day) {
        rows.push_back(CustomArg(kDays[day], "HH:MM-HH:MM[/KIND][,...]", SegmentsShape,
                                 std::string(kNames[day]) + "'s segments (KIND 1 regular, the default, 2 motion, 4 "
                                                            "alarm, 5 motion and alarm)")
                           .As("SEGMENTS"));
    }
    return rows;
}

}  // namespace

const Subcommand kScheduleCommand{
    {"schedule",
     "read a detector's arming schedule as the plugin's JSON document, or write one and read it back",
     {
         Form{"get",
              true,
              {ScheduleChannel(), CustomArg("EVENT-TYPE", "loss, blind, motion or an event type number",
                                            EventTypeShape, "the detector")},
              {},
              {},
              "",
              nullptr},
         Form{"set",
              true,
              {ScheduleChannel(),
               CustomArg("EVENT-TYPE", "loss, blind, motion or an event type number", EventTypeShape, "the detector"),
               JsonArg("JSON", "the schedule document, or only its TimeBlockList array (dayOfWeek 1 Monday to 7 "
                               "Sunday; at most 6 blocks a day; [] clears the week)")},
              {},
              {},
              "",
              CheckSchedule},
     },
     "A time-block list, Monday from 8 to 18 o'clock:\n"
     "'[{\"dayOfWeek\":1,\"startTime\":\"08:00:00\",\"endTime\":\"18:00:00\"}]'"},
    RunSchedule};

const Subcommand kRecordScheduleCommand{
    {"record-schedule",
     "read a channel's record schedule, printed as a week, or write the days named (clearing the others) and "
     "read it back; off clears the whole week",
     {
         Form{"get", true, {ScheduleChannel()}, {}, {}, "", nullptr},
         Form{"set",
              true,
              {ScheduleChannel(), WordArg("off", {"off"}, "clear the whole week").Optional()},
              DayRows(),
              {},
              "the days named get their segments, the other days none",
              CheckRecordSchedule},
     },
     ""},
    RunRecordSchedule};

bool ScheduleTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, const std::function<bool(bool, const std::string&)>& check) {
    DeviceHandle dev(api);
    VexioDevLoginPara login;
    std::string error;
    if (!MakeLoginRecord(address, port, user, password, &login, &error)) return check(false, error);
    if (!check(dev.Open(login) == 0, "OpenDevice " + address + ":" + std::to_string(port))) return false;
    bool ok = true;
    const std::string document =
        R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": "08:00:00", "endTime": "12:00:00"}]})";
    uint32_t rc = api.DeviceObject_SetArmingSchedule(dev.get(), "channel_1", document.c_str(),
                                                     static_cast<uint32_t>(document.size()));
    ok = check(rc == 0, "motion schedule of channel 1 set to Monday 08:00-12:00 -> " + DescribeCode(rc)) && ok;
    const std::string answer = ArmingRead(api, dev.get(), "channel_1", 0x20103, &rc);
    ok = check(rc == 0 && answer == "{\"TimeBlockList\":[{\"dayOfWeek\":1,\"endTime\":\"12:0:0\","
                                     "\"startTime\":\"8:0:0\"}]}\n",
               "read back: " + answer.substr(0, answer.find('\n'))) &&
         ok;
    VexioStreamRequest target;
    std::memset(&target, 0, sizeof(target));
    target.pszDevAddr = address.c_str();
    target.wDevPort = port;
    target.nChannel = 1;
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    record.stSegment[0][0] = VexioRecordSegment{8, 0, 18, 0, 2, {}};
    rc = api.DeviceObject_SetRecordConfigEx(dev.get(), &record, &target, 0);
    VexioRecordConfigEx back{};
    const uint32_t read = api.DeviceObject_GetRecordConfigEx(dev.get(), &target, &back, nullptr);
    ok = check(rc == 0 && read == 0 && back.stSegment[0][0].dwKind == 2 && back.stSegment[0][0].byEndHour == 18,
               "record schedule of channel 1: Monday 08:00-18:00 motion, read back -> " + DescribeCode(rc) + ", " + DescribeCode(read)) &&
         ok;
    dev.Destroy();
    return ok;
}

}  // namespace probe
