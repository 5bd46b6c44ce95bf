// config: read and write configuration records by command number, shown as
// readable JSON through the record descriptions (records.h).
//
//   config list
//   config ADDRESS PORT USER PASSWORD get N [CHANNEL]
//   config ADDRESS PORT USER PASSWORD set N [CHANNEL] FIELD=VALUE...
//
// CHANNEL counts from 1 (default 1); read 10 takes it as its stream selector
// (2 the second stream). A set starts from the matching read's record (the
// read of the same record type) where there is one, with the record's
// wChannel set to CHANNEL, then changes the fields named.
#include <json/json.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "probe.h"
#include "records.h"
#include "vexio/vexio_records.h"

namespace probe {
namespace {

using Kind = RecordField::Kind;

// The integer kinds have a width fixed by the kind, whatever f.width says; for the others the
// description's width counts.
uint32_t ElementWidth(const RecordField& f) {
    switch (f.kind) {
        case Kind::U8:
        case Kind::I8:
            return 1;
        case Kind::U16:
        case Kind::I16:
            return 2;
        case Kind::U32:
        case Kind::I32:
            return 4;
        default:
            return f.width;
    }
}

bool IsSigned(Kind kind) { return kind == Kind::I8 || kind == Kind::I16 || kind == Kind::I32; }

// Puts the value together byte by byte, lowest byte first, so neither the field's alignment in the
// record nor the host's byte order matters.
Json::Value Number(const RecordField& f, const uint8_t* at) {
    const uint32_t width = ElementWidth(f);
    uint64_t bits = 0;
    for (uint32_t i = 0; i < width; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    if (IsSigned(f.kind)) {
        // Moves the field's sign bit up to bit 63 and back down, which copies it into the upper
        // bits. An I8 holding 0xFE is shifted by 56 and comes out as -2, not 254.
        const int shift = 64 - static_cast<int>(width) * 8;
        return Json::Value(static_cast<Json::Int64>(static_cast<int64_t>(bits << shift) >> shift));
    }
    return Json::Value(static_cast<Json::UInt64>(bits));
}

// Password fields are never printed: a set password shows as "***".
bool SecretField(const RecordField& f) {
    std::string name(f.name);
    // Lower-cased first, so that the word is found in any spelling, such as szPassword. The cast
    // to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("password") != std::string::npos;
}

Json::Value FieldValue(const RecordField& f, const uint8_t* record) {
    const uint8_t* at = record + f.offset;
    if (f.kind == Kind::Text) {
        const char* text = reinterpret_cast<const char*>(at);
        // A text that fills its field has no terminating zero, so the length is bounded by the
        // field's width.
        std::string value(text, strnlen(text, f.width));
        if (SecretField(f) && !value.empty()) value = "***";
        return Json::Value(value);
    }
    if (f.kind == Kind::Bytes) {
        std::string hex;
        char two[3];
        for (uint32_t i = 0; i < f.width * f.count; ++i) {
            std::snprintf(two, sizeof(two), "%02x", at[i]);
            hex += two;
        }
        return Json::Value(hex);
    }
    // A count of 0 or 1 is a plain number; from 2 up the field becomes a JSON array with its
    // elements one width apart.
    if (f.count <= 1) return Number(f, at);
    Json::Value list(Json::arrayValue);
    for (uint32_t i = 0; i < f.count; ++i) list.append(Number(f, at + i * ElementWidth(f)));
    return list;
}

// "a.b[2].c" into the JSON tree.
Json::Value* Place(Json::Value* root, const std::string& name) {
    Json::Value* node = root;
    size_t i = 0;
    while (i < name.size()) {
        const size_t end = name.find_first_of(".[", i);
        const std::string member = name.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // Indexing creates missing members and entries on the way. After an index, the search
        // stops at once at the dot behind the bracket and the member is empty: in "a.b[2].c" the
        // steps are a, b, entry 2, the skipped empty name, then c.
        if (!member.empty()) node = &(*node)[member];
        if (end == std::string::npos) break;
        if (name[end] == '[') {
            const size_t close = name.find(']', end);
            if (close == std::string::npos) break;
            node = &(*node)[static_cast<Json::ArrayIndex>(std::strtoul(name.c_str() + end + 1, nullptr, 10))];
            i = close + 1;
        } else {
            i = end + 1;
        }
    }
    return node;
}

// Zero, an empty string and an array without entries count as empty, and an object does when all
// its members do. TrimEntries uses this to find where the filled entries end.
bool Empty(const Json::Value& v) {
    if (v.isObject()) {
        for (const std::string& m : v.getMemberNames()) {
            if (!Empty(v[m])) return false;
        }
        return true;
    }
    if (v.isArray()) return v.empty();
    if (v.isString()) return v.asString().empty();
    return v.isNumeric() && v.asInt64() == 0;
}

// Arrays of entries end at their last entry that holds anything.
void TrimEntries(Json::Value* v) {
    if (v->isObject()) {
        for (const std::string& m : v->getMemberNames()) TrimEntries(&(*v)[m]);
    } else if (v->isArray() && !v->empty() && (*v)[0].isObject()) {
        // Only the tail is cut, so that the entries kept stay at their own index: with entries 0
        // and 2 filled out of 16, three remain, the empty entry 1 among them. Arrays of plain
        // numbers keep their full length.
        Json::ArrayIndex keep = v->size();
        while (keep > 0 && Empty((*v)[keep - 1])) --keep;
        Json::Value trimmed(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < keep; ++i) trimmed.append((*v)[i]);
        *v = trimmed;
    }
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Accepts the whole text or nothing: "12x", an empty text and values outside lo to hi fail and
// leave *out alone. Base 0 lets strtoll read prefixes, so "0x10" is 16 and "010" is 8.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < lo || value > hi) return false;
    *out = value;
    return true;
}

// The limits a number must keep before SetRecordField stores it. Only the field's own bytes are
// written, so without them 256 in a U8 field would end up as 0. Text and Bytes fields are dealt
// with before this is called, so the default stands for I32.
void Range(Kind kind, int64_t* lo, int64_t* hi) {
    switch (kind) {
        case Kind::U8: *lo = 0; *hi = 0xFF; break;
        case Kind::U16: *lo = 0; *hi = 0xFFFF; break;
        case Kind::U32: *lo = 0; *hi = 0xFFFFFFFFLL; break;
        case Kind::I8: *lo = -128; *hi = 127; break;
        case Kind::I16: *lo = -32768; *hi = 32767; break;
        default: *lo = INT32_MIN; *hi = INT32_MAX; break;
    }
}

}  // namespace

// Trimming waits until all fields are placed, because an entry's members come from separate fields
// and whether it is empty shows only when the last of them is there.
Json::Value RecordToJson(const RecordDescription& d, const uint8_t* record) {
    Json::Value root(Json::objectValue);
    for (const RecordField& f : d.fields) *Place(&root, f.name) = FieldValue(f, record);
    TrimEntries(&root);
    return root;
}

std::string RecordText(const RecordDescription& d, const uint8_t* record) { return WriteJson(RecordToJson(d, record)); }

// Applies one FIELD=VALUE to the record in place. The checks come before the first write, so on
// false the record is unchanged and *error says why.
bool SetRecordField(const RecordDescription& d, uint8_t* record, const std::string& assignment, std::string* error) {
    // The first '=' separates the two, so a text value may itself contain '='.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "'" + assignment + "' is not FIELD=VALUE";
        return false;
    }
    std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    // An element of an array field: name[i].
    uint32_t element = 0;
    bool indexed = false;
    const RecordField* field = nullptr;
    for (const RecordField& f : d.fields) {
        // The whole name is tried first, since described names may carry an index of their own, as
        // in "a.b[2].c".
        if (name == f.name) field = &f;
    }
    if (field == nullptr && !name.empty() && name.back() == ']') {
        // The last bracket holds the element; earlier ones belong to the field's name. "a[1].b[3]"
        // is looked up as the field "a[1].b", element 3.
        const size_t open = name.rfind('[');
        if (open != std::string::npos) {
            const std::string base = name.substr(0, open);
            for (const RecordField& f : d.fields) {
                if (base == f.name && f.count > 1) field = &f;
            }
            int64_t index = 0;
            if (field != nullptr && ParseInteger(name.substr(open + 1, name.size() - open - 2), 0,
                                                 static_cast<int64_t>(field->count) - 1, &index)) {
                element = static_cast<uint32_t>(index);
                indexed = true;
            } else {
                // A bad or too large index drops the field again, so it is reported below as a
                // field the record does not have.
                field = nullptr;
            }
        }
    }
    if (field == nullptr) {
        *error = std::string("record ") + d.record + " has no field '" + name + "'";
        return false;
    }
    uint8_t* at = record + field->offset;
    if (field->kind == Kind::Text) {
        // One byte is kept for the terminating zero: a field 32 bytes wide takes 31.
        if (value.size() > field->width - 1) {
            *error = name + " holds at most " + std::to_string(field->width - 1) + " bytes";
            return false;
        }
        // The whole field is cleared first, so that no tail of a longer old text stays behind a
        // shorter new one.
        std::memset(at, 0, field->width);
        std::memcpy(at, value.data(), value.size());
        return true;
    }
    // Bytes fields can be shown but not set, and an array of numbers is set one element at a time.
    if (field->kind == Kind::Bytes || (field->count > 1 && !indexed)) {
        *error = name + " cannot be set as a whole" + (field->count > 1 ? std::string(" (use ") + name + "[i])" : "");
        return false;
    }
    int64_t lo = 0;
    int64_t hi = 0;
    Range(field->kind, &lo, &hi);
    int64_t number = 0;
    if (!ParseInteger(value, lo, hi, &number)) {
        *error = name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                 value + "'";
        return false;
    }
    const uint32_t width = ElementWidth(*field);
    at += element * width;
    // Lowest byte first, the reverse of Number. The number is made unsigned before shifting, so -2
    // in an I16 field is stored as FE FF.
    for (uint32_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(number) >> (8 * i));
    return true;
}

namespace {

// Finds the read that returns the same record type, so that a set can start from the device's
// present values. Null means there is none, and the set then starts from a record of zeros.
const RecordDescription* MatchingRead(const RecordDescription& write) {
    for (const RecordDescription& d : RecordDescriptions()) {
        if (!d.write && std::strcmp(d.record, write.record) == 0) return &d;
    }
    return nullptr;
}

// Read command 33 with the channel array of read 32's size.
uint32_t ReadExtendedInfo(const PluginApi& api, VexioDevice dev, const RecordDescription& d) {
    // Read 32 gives the number of channels, which sizes the array that read 33 fills through the
    // pointer in its record. The array belongs to this function and must outlive that second call.
    uint32_t total = 0;
    uint32_t rc = api.DeviceObject_GetConfigParam(dev, 32, &total, sizeof(total), nullptr);
    std::printf("GetConfigParam 32 -> %s, %u channel entries\n", DescribeCode(rc).c_str(), total);
    if (rc != 0) return rc;
    // At least one entry, so that the record carries a valid pointer even when the device reports
    // no channels.
    std::vector<VexioChannelEntry> entries(total > 0 ? total : 1);
    std::memset(entries.data(), 0, entries.size() * sizeof(VexioChannelEntry));
    VexioDevInfoEx info;
    std::memset(&info, 0, sizeof(info));
    info.pstChannelInfo = entries.data();
    info.iChanNumTotal = static_cast<int16_t>(total);
    rc = api.DeviceObject_GetConfigParam(dev, 33, &info, sizeof(info), nullptr);
    std::printf("GetConfigParam 33 (%s) -> %s\n", d.record, DescribeCode(rc).c_str());
    if (rc != 0) return rc;
    Json::Value root = RecordToJson(d, reinterpret_cast<const uint8_t*>(&info));
    Json::Value& list = root["pstChannelInfo"];
    // In the record this member is only a pointer; the entries it leads to are shown in its place.
    // They are added after the trimming, so channels without a name are listed too.
    list = Json::Value(Json::arrayValue);
    for (uint32_t i = 0; i < total; ++i) {
        Json::Value entry(Json::objectValue);
        entry["szName"] = std::string(entries[i].szName, strnlen(entries[i].szName, sizeof(entries[i].szName)));
        entry["wChannelNo"] = entries[i].wChannelNo;
        entry["wAudioFlag"] = entries[i].wAudioFlag;
        list.append(entry);
    }
    std::printf("%s\n", WriteJson(root).c_str());
    return 0;
}

int ListRecords() {
    std::printf("%-6s %7s  %-24s %6s  %s\n", "kind", "command", "record", "bytes", "extra");
    // Two passes over the same descriptions, so that the reads come first and then the writes.
    for (bool write : {false, true}) {
        for (const RecordDescription& d : RecordDescriptions()) {
            if (d.write != write) continue;
            std::printf("%-6s %7d  %-24s %6u  %s\n", write ? "write" : "read", d.command, d.record, d.size,
                        d.needsChannel ? "channel" : (!write && d.command == 10 ? "stream selector" : "-"));
        }
    }
    return kExitOk;
}

}  // namespace

// The form of the command line is checked before the plugin is started, so such mistakes return
// kExitUsage without touching a device. Field names and values are checked later, against the
// record, but still before anything is sent.
int RunConfig(Probe& probe, const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "list") return ListRecords();
    if (args.size() < 6 || (args[4] != "get" && args[4] != "set")) {
        std::fprintf(stderr,
                     "vexio-probe: config takes 'list', or ADDRESS PORT USER PASSWORD get N [CHANNEL], or ADDRESS "
                     "PORT USER PASSWORD set N [CHANNEL] FIELD=VALUE... (see --help)\n");
        return kExitUsage;
    }
    DeviceTarget t;
    if (!ParseDeviceTarget(args, &t)) return kExitUsage;
    const bool write = args[4] == "set";
    int64_t command = 0;
    if (!ParseInteger(args[5], 0, 255, &command)) {
        std::fprintf(stderr, "vexio-probe: N must be a command number, not '%s'\n", args[5].c_str());
        return kExitUsage;
    }
    const RecordDescription* d = FindRecordDescription(write, static_cast<int>(command));
    if (d == nullptr) {
        std::fprintf(stderr, "vexio-probe: no %s command %d is described ('config list' shows them)\n",
                     write ? "write" : "read", static_cast<int>(command));
        return kExitUsage;
    }
    size_t next = 6;
    int64_t channel = 1;
    // An argument without '=' here is the CHANNEL, one with it already the first assignment: "set
    // N FIELD=1" works on channel 1, "set N 2 FIELD=1" on channel 2.
    if (args.size() > next && args[next].find('=') == std::string::npos) {
        if (!ParseInteger(args[next], 0, 0xFFFF, &channel)) {
            std::fprintf(stderr, "vexio-probe: CHANNEL must be a number, not '%s'\n", args[next].c_str());
            return kExitUsage;
        }
        ++next;
    }
    const std::vector<std::string> assignments(args.begin() + static_cast<long>(next), args.end());
    if (!write && !assignments.empty()) {
        std::fprintf(stderr, "vexio-probe: get takes no FIELD=VALUE ('%s' given)\n", assignments.front().c_str());
        return kExitUsage;
    }
    if (write && assignments.empty()) {
        std::fprintf(stderr, "vexio-probe: set needs at least one FIELD=VALUE\n");
        return kExitUsage;
    }

    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        std::string error;
        if (!StartPlugin(probe)) {
            status = kExitFailed;
        } else if (const uint32_t opened = OpenDeviceTarget(dev, t, &error); opened != 0 || !error.empty()) {
            // Opening can fail in two ways: with a text in error, which is preferred, or with just
            // a code.
            std::fprintf(stderr, "vexio-probe: %s\n", error.empty() ? ("OpenDevice -> " + DescribeCode(opened)).c_str()
                                                                    : error.c_str());
            status = kExitFailed;
        } else if (!write && command == 33) {
            // Read 33 needs its own path because its record points to an array the caller has to
            // provide.
            if (ReadExtendedInfo(api, dev.get(), *d) != 0) status = kExitFailed;
        } else {
            // Zeroed, so that in a set without a matching read the fields not named go out as 0.
            std::vector<uint8_t> record(d->size, 0);
            // Only the read gets this value as an argument; a set names its channel inside the
            // record, in wChannel.
            uint32_t extra = static_cast<uint32_t>(channel);
            const RecordDescription* read = write ? MatchingRead(*d) : d;
            if (read != nullptr) {
                const uint32_t rc = api.DeviceObject_GetConfigParam(dev.get(), static_cast<uint32_t>(read->command),
                                                                    record.data(), read->size, &extra);
                std::printf("GetConfigParam %d (%s) -> %s\n", read->command, read->record, DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
                if (rc == 0 && !write) std::printf("%s\n", RecordText(*d, record.data()).c_str());
            }
            // A failed read stops the set here; otherwise the device's other settings would be
            // overwritten with the zeros the record started from.
            if (write && status == kExitOk) {
                std::string why;
                bool ok = true;
                // The record's own channel field, where it has one.
                SetRecordField(*d, record.data(), "wChannel=" + std::to_string(channel), &why);
                // These follow wChannel, so an explicit wChannel=... overrides CHANNEL. The loop
                // goes on after a bad assignment to report the others as well, but a single bad
                // one keeps the record from being sent.
                for (const std::string& a : assignments) {
                    if (!SetRecordField(*d, record.data(), a, &why)) {
                        std::fprintf(stderr, "vexio-probe: %s\n", why.c_str());
                        ok = false;
                    }
                }
                if (!ok) {
                    status = kExitUsage;
                } else {
                    const uint32_t rc = api.DeviceObject_SetConfigParam(dev.get(), static_cast<uint32_t>(command),
                                                                        record.data(), d->size, nullptr);
                    std::printf("SetConfigParam %d (%s) -> %s\n", d->command, d->record, DescribeCode(rc).c_str());
                    // Shows the record as it was sent, also when the device refused it; it is not
                    // read back.
                    std::printf("%s\n", RecordText(*d, record.data()).c_str());
                    if (rc != 0) status = kExitFailed;
                }
            }
        }
        // Every branch above ends here, failures included: the device goes first, then Fini takes
        // down the plugin it came from.
        dev.Destroy();
    }
    probe.Fini();
    return status;
}

// Prints the record of read 4 as indented lines. False means the read failed, in which case only
// the line with its code is written.
bool PrintDeviceInformation(const PluginApi& api, VexioDevice dev, const char* indent) {
    std::unique_ptr<VexioDevInfo> info(new VexioDevInfo());
    const uint32_t rc = api.DeviceObject_GetConfigParam(dev, 4, info.get(), sizeof(VexioDevInfo), nullptr);
    if (rc != 0) {
        std::printf("%sdevice information: GetConfigParam 4 -> %s\n", indent, DescribeCode(rc).c_str());
        return false;
    }
    std::printf("%sdevice information\n", indent);
    std::printf("%s  name           %s\n", indent, info->szDevName);
    std::printf("%s  video / audio  %u / %u channel(s), voice type %d\n", indent, info->wVideoChanNum,
                info->wAudioChanNum, info->nVoiceType);
    std::printf("%s  alarms, disks  %u in, %u out, %u disk(s)\n", indent, info->wAlarmInNum, info->wAlarmOutNum,
                info->wDiskNum);
    std::string names;
    // The count comes from the device and may exceed the record's array, so the list stops at
    // whichever ends first.
    for (unsigned c = 0; c < info->wVideoChanNum && c < VEXIO_DEVINFO_CHANNELS; ++c) {
        names += std::string(c == 0 ? "" : ", ") + std::to_string(info->stChannels[c].wChannelNo) + " \"" +
                 std::string(info->stChannels[c].szName) + "\"";
    }
    std::printf("%s  channels       %s\n", indent, names.c_str());
    const VexioDstBlock& dst = info->stDst;
    // byRead at 0 means daylight saving is off and the rest is not looked at; otherwise byByWeek
    // chooses between the short note and the full rule.
    if (dst.byRead == 0) {
        std::printf("%s  daylight saving off\n", indent);
    } else if (dst.byByWeek == 0) {
        std::printf("%s  daylight saving by date\n", indent);
    } else {
        // Weeks are stored from 0, with 4 standing for the last one of the month: 0 prints as
        // "week 1", 3 as "week 4" and 4 as "last".
        auto week = [](uint8_t w) { return w == 4 ? std::string("last") : "week " + std::to_string(w + 1); };
        std::printf("%s  daylight saving from month %u, %s, weekday %u, %02u:%02u to month %u, %s, weekday %u, "
                    "%02u:%02u\n",
                    indent, dst.byBeginMonth, week(dst.byBeginWeek).c_str(), dst.byBeginWeekday, dst.byBeginHour,
                    dst.byBeginMinute, dst.byEndMonth, week(dst.byEndWeek).c_str(), dst.byEndWeekday, dst.byEndHour,
                    dst.byEndMinute);
    }
    return true;
}

}  // namespace probe
