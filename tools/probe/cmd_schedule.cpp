// schedule ADDRESS PORT USER PASSWORD get|set CHANNEL EVENT-TYPE [JSON]: a
// detector's arming schedule as the plugin's JSON document.
// record-schedule ADDRESS PORT USER PASSWORD get|set CHANNEL [DAY=SEGMENTS...]:
// a channel's record schedule, printed as a readable week.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

// Requires the whole text to be a decimal number within lo and hi, both included. Base 10 is
// fixed, so "010" is ten and "0x10" is refused at the x. On failure *out is left alone.
bool Number(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || value < lo || value > hi) return false;
    *out = value;
    return true;
}

// The common head: ADDRESS PORT USER PASSWORD get|set CHANNEL.
struct ScheduleArgs {
    // Filled by ParseDeviceTarget from the connection arguments; the record commands also borrow
    // its address string for their request.
    DeviceTarget target;
    bool set = false;
    // Counted from 1, as typed; both commands pass it on without shifting it to 0.
    long channel = 0;
};

// Checks the part both commands share and prints a message of its own for a bad count, action or
// channel, so the callers just return the usage code. least must be 6 or more, because args[4] and
// args[5] are read after the size check.
bool ParseHead(const char* command, const std::vector<std::string>& args, size_t least, ScheduleArgs* out) {
    if (args.size() < least) {
        std::fprintf(stderr, "vexio-probe: %s takes at least %u arguments, %u given (see --help)\n", command,
                     static_cast<unsigned>(least), static_cast<unsigned>(args.size()));
        return false;
    }
    if (!ParseDeviceTarget(args, &out->target)) return false;
    if (args[4] != "get" && args[4] != "set") {
        std::fprintf(stderr, "vexio-probe: %s needs get or set, not '%s'\n", command, args[4].c_str());
        return false;
    }
    out->set = args[4] == "set";
    if (!Number(args[5], 1, 256, &out->channel)) {
        std::fprintf(stderr, "vexio-probe: CHANNEL must be a channel number from 1, not '%s'\n", args[5].c_str());
        return false;
    }
    return true;
}

// Event types by name or number.
bool EventType(const std::string& text, long* type) {
    if (text == "loss" || text == "video-loss") {
        *type = 0x20101;
    } else if (text == "blind" || text == "blocking") {
        *type = 0x20102;
    } else if (text == "motion") {
        *type = 0x20103;
    } else {
        // Other types are given in decimal: "131331" means the same as "motion", since 0x20103 is
        // 131331.
        return Number(text, 0, 0x7FFFFFFF, type);
    }
    return true;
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

// Prints one line for each day, for example "mon  08:00-12:00 regular, 14:00-18:00 motion".
void PrintWeek(const VexioRecordConfigEx& record) {
    std::printf("recording %s, stream %u, redundancy %u\n", record.iRecord != 0 ? "on" : "off",
                record.dwStreamType, record.dwRedundancy);
    for (int day = 0; day < 7; ++day) {
        std::string line;
        for (const VexioRecordSegment& s : record.stSegment[day]) {
            // Kind 0 marks an unused slot, so its times are ignored.
            if (s.dwKind == 0) continue;
            char segment[64];
            // The separator depends on whether the line already has text, so skipped slots leave
            // no stray commas.
            std::snprintf(segment, sizeof(segment), "%s%02u:%02u-%02u:%02u %s", line.empty() ? "" : ", ",
                          s.byBeginHour, s.byBeginMinute, s.byEndHour, s.byEndMinute, KindName(s.dwKind));
            line += segment;
        }
        std::printf("  %s  %s\n", kDays[day], line.empty() ? "-" : line.c_str());
    }
}

// DAY=HH:MM-HH:MM[/KIND][,HH:MM-HH:MM[/KIND]...] into the day's segments;
// KIND is 1 regular (default), 2 motion, 4 alarm, 5 both.
bool ParseDay(const std::string& arg, VexioRecordConfigEx* record) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = arg.substr(0, eq);
    // Stays -1 for a name outside kDays, which is refused before it can be used as an index.
    int day = -1;
    for (int d = 0; d < 7; ++d) {
        if (name == kDays[d]) day = d;
    }
    if (day < 0) return false;
    // "mon=" leaves nothing to parse, so the loop is skipped and the day is accepted with no
    // segments.
    std::string rest = arg.substr(eq + 1);
    int index = 0;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes all that is left, which makes this the
        // last item.
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        unsigned bh = 0, bm = 0, eh = 0, em = 0, kind = 1;
        char tail = 0;
        // The count of converted fields tells the forms apart: "08:00-12:00" gives 4 and keeps
        // kind 1, "08:00-12:00/2" gives 5, and "08:00-12:00/2x" gives 6 through tail and is
        // refused.
        const int n = std::sscanf(item.c_str(), "%u:%u-%u:%u/%u%c", &bh, &bm, &eh, &em, &kind, &tail);
        // Hour 24 is allowed so that a segment can end at 24:00. Kind 0 is refused because it
        // would mark the slot as unused, and the index test keeps the write below inside the day's
        // array.
        if ((n != 4 && n != 5) || bh > 24 || eh > 24 || bm > 59 || em > 59 || kind == 0 ||
            index >= VEXIO_RECORD_SEGMENTS) {
            return false;
        }
        // Segments are written as they are parsed, so a later bad item leaves the earlier ones in
        // the record. RunRecordSchedule then exits without sending it.
        VexioRecordSegment& s = record->stSegment[day][index++];
        s.byBeginHour = static_cast<uint8_t>(bh);
        s.byBeginMinute = static_cast<uint8_t>(bm);
        s.byEndHour = static_cast<uint8_t>(eh);
        s.byEndMinute = static_cast<uint8_t>(em);
        s.dwKind = kind;
    }
    return true;
}

}  // namespace

// Checks all arguments first, then opens the device, writes the schedule for set, and reads it
// back in both modes.
int RunSchedule(Probe& probe, const std::vector<std::string>& args) {
    ScheduleArgs a;
    if (!ParseHead("schedule", args, 7, &a)) return kExitUsage;
    long type = 0;
    if (!EventType(args[6], &type)) {
        std::fprintf(stderr, "vexio-probe: EVENT-TYPE must be loss, blind, motion or a number, not '%s'\n",
                     args[6].c_str());
        return kExitUsage;
    }
    // set needs exactly eight arguments and get exactly seven. The second test is needed for get
    // with nine or more, where both sides of the first comparison are false.
    if (a.set != (args.size() == 8) || args.size() > 8) {
        std::fprintf(stderr, "vexio-probe: schedule set takes a JSON time-block list or document; get takes none\n");
        return kExitUsage;
    }
    // Starts as success and is only ever changed to failure, so a good read after a failed write
    // does not hide the failure.
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        // The handle lives in an inner block and is destroyed before probe.Fini() ends the session
        // it belongs to.
        DeviceHandle dev(api);
        if (!StartAndOpen(probe, a.target, &dev)) {
            status = kExitFailed;
        } else {
            // The arming calls name a detector by text, so channel 3 becomes "channel_3".
            const std::string physicalId = "channel_" + std::to_string(a.channel);
            if (a.set) {
                // A bare list is the document's "TimeBlockList".
                std::string document = args[7];
                // Only a leading bracket triggers the wrapping. Other text goes out as typed, with
                // whatever event type it contains, while the read below still asks for EVENT-TYPE.
                if (!document.empty() && document[0] == '[') {
                    document = "{\"eventType\": " + std::to_string(type) + ", \"TimeBlockList\": " + document + "}";
                }
                const uint32_t rc = api.DeviceObject_SetArmingSchedule(dev.get(), physicalId.c_str(),
                                                                       document.c_str(),
                                                                       static_cast<uint32_t>(document.size()));
                std::printf("SetArmingSchedule %s -> %s\n", physicalId.c_str(), DescribeCode(rc).c_str());
                if (rc != 0) {
                    // Fetched right after the failed call, before the read below makes another
                    // call to the plugin.
                    const LastError last = ReadLastError(api);
                    if (last.present) std::printf("last error: %s\n", last.text.c_str());
                    status = kExitFailed;
                }
            }
            // The read also runs after a failed write, so the user sees the schedule the device
            // reports at that point.
            uint32_t rc = 0;
            const std::string answer = ArmingRead(api, dev.get(), physicalId, type, &rc);
            std::printf("GetArmingSchedule %s -> %s\n", physicalId.c_str(), DescribeCode(rc).c_str());
            if (rc == 0) {
                std::printf("%s", answer.c_str());
            } else {
                status = kExitFailed;
            }
        }
        // Reached after a failed open too, as that path sets the status and does not return early.
        dev.Destroy();
    }
    probe.Fini();
    return status;
}

// Builds the wanted week from the arguments before connecting, so one malformed day stops the
// command with nothing sent. As in RunSchedule, a read follows the write.
int RunRecordSchedule(Probe& probe, const std::vector<std::string>& args) {
    ScheduleArgs a;
    if (!ParseHead("record-schedule", args, 6, &a)) return kExitUsage;
    // Starts with all fields zero, so days that are not named go out without segments: set
    // replaces the whole week rather than adding to it.
    VexioRecordConfigEx wanted{};
    wanted.iRecord = 1;
    bool clear = false;
    if (!a.set && args.size() > 6) {
        std::fprintf(stderr, "vexio-probe: record-schedule get takes no further arguments\n");
        return kExitUsage;
    }
    for (size_t i = 6; i < args.size(); ++i) {
        // "off" may stand anywhere among the days; it only sets a flag that is used in the write
        // call.
        if (args[i] == "off") {
            clear = true;
        } else if (!ParseDay(args[i], &wanted)) {
            std::fprintf(stderr,
                         "vexio-probe: a day is DAY=HH:MM-HH:MM[/KIND][,...] with DAY mon..sun and KIND 1, 2, 4 or 5, "
                         "not '%s'\n",
                         args[i].c_str());
            return kExitUsage;
        }
    }
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        if (!StartAndOpen(probe, a.target, &dev)) {
            status = kExitFailed;
        } else {
            VexioStreamRequest target;
            std::memset(&target, 0, sizeof(target));
            // Borrows the characters of the parsed address, which stay valid because the arguments
            // outlive both calls.
            target.pszDevAddr = a.target.address.c_str();
            target.wDevPort = a.target.port;
            target.nChannel = static_cast<int32_t>(a.channel);
            if (a.set) {
                // The last argument is 2 when "off" was given and 0 otherwise; the wanted record
                // is passed in both cases.
                const uint32_t rc = api.DeviceObject_SetRecordConfigEx(dev.get(), &wanted, &target, clear ? 2u : 0u);
                std::printf("SetRecordConfigEx channel %ld -> %s\n", a.channel, DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
            }
            // A separate zeroed record, so the printout shows what the device returned and not
            // what was just sent.
            VexioRecordConfigEx record{};
            const uint32_t rc = api.DeviceObject_GetRecordConfigEx(dev.get(), &target, &record, nullptr);
            std::printf("GetRecordConfigEx channel %ld -> %s\n", a.channel, DescribeCode(rc).c_str());
            if (rc == 0) {
                PrintWeek(record);
            } else {
                status = kExitFailed;
            }
        }
        dev.Destroy();
    }
    probe.Fini();
    return status;
}

// Writes an arming schedule and a record schedule to channel 1 and reads each back. A failed login
// or open ends the tour at once, while later failures are collected in ok.
bool ScheduleTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, const std::function<bool(bool, const std::string&)>& check) {
    DeviceHandle dev(api);
    VexioDevLoginPara login;
    std::string error;
    if (!MakeLoginRecord(address, port, user, password, &login, &error)) return check(false, error);
    if (!check(dev.Open(login) == 0, "OpenDevice " + address + ":" + std::to_string(port))) return false;
    bool ok = true;
    // The event type is the decimal form of 0x20103, the motion type that the read below asks for.
    const std::string document =
        R"({"eventType": 131331, "TimeBlockList": [{"dayOfWeek": 1, "startTime": "08:00:00", "endTime": "12:00:00"}]})";
    uint32_t rc = api.DeviceObject_SetArmingSchedule(dev.get(), "channel_1", document.c_str(),
                                                     static_cast<uint32_t>(document.size()));
    // check comes before && ok, so it still runs and reports when an earlier step has failed.
    ok = check(rc == 0, "motion schedule of channel 1 set to Monday 08:00-12:00 -> " + Hex(rc)) && ok;
    const std::string answer = ArmingRead(api, dev.get(), "channel_1", 0x20103, &rc);
    // The comparison is exact: the times come back without leading zeros, "08:00:00" as "8:0:0",
    // endTime stands before startTime, and the text ends with a line break.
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
    // Day 0 is Monday. The values follow the order of the struct's members: begin 8:00, end 18:00,
    // kind 2 for motion.
    record.stSegment[0][0] = VexioRecordSegment{8, 0, 18, 0, 2, {}};
    rc = api.DeviceObject_SetRecordConfigEx(dev.get(), &record, &target, 0);
    // Starts zeroed, so the kind and end hour tested below can match only if the read really
    // filled them in.
    VexioRecordConfigEx back{};
    const uint32_t read = api.DeviceObject_GetRecordConfigEx(dev.get(), &target, &back, nullptr);
    ok = check(rc == 0 && read == 0 && back.stSegment[0][0].dwKind == 2 && back.stSegment[0][0].byEndHour == 18,
               "record schedule of channel 1: Monday 08:00-18:00 motion, read back -> " + Hex(rc) + ", " + Hex(read)) &&
         ok;
    dev.Destroy();
    return ok;
}

}  // namespace probe
