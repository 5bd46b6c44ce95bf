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
// wChannel set to CHANNEL, then changes the fields named, writes the record
// and reads it back. Every FIELD=VALUE is checked against the record's
// description before anything is sent.
#include <json/json.h>

#include <algorithm>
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

// Bytes that one element of the field takes in the record. Numeric kinds have fixed widths and
// ignore f.width; the other kinds use the width from the description. Array offsets here and in
// SetRecordField are multiples of this value.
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

// Decodes one number at `at`, assembling it byte by byte, least significant first, so neither
// alignment nor the host's byte order matters. SetRecordField writes in the same order; the two
// must stay in step.
Json::Value Number(const RecordField& f, const uint8_t* at) {
    const uint32_t width = ElementWidth(f);
    uint64_t bits = 0;
    for (uint32_t i = 0; i < width; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    if (IsSigned(f.kind)) {
        // Sign extension: the value is moved to the top of 64 bits and shifted back
        // arithmetically. An I8 byte 0xFE is shifted by 56 both ways and comes out as -2. Signed
        // kinds are 1, 2 or 4 bytes wide, so the shift is 56, 48 or 32.
        const int shift = 64 - static_cast<int>(width) * 8;
        return Json::Value(static_cast<Json::Int64>(static_cast<int64_t>(bits << shift) >> shift));
    }
    return Json::Value(static_cast<Json::UInt64>(bits));
}

// Password fields are never printed: a set password shows as "***".
bool SecretField(const RecordField& f) {
    // The match is on a lower-cased copy, so "password" counts in any case and anywhere in the
    // name. The cast to unsigned char is needed because std::tolower is undefined for negative
    // values.
    std::string name(f.name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("password") != std::string::npos;
}

Json::Value FieldValue(const RecordField& f, const uint8_t* record) {
    const uint8_t* at = record + f.offset;
    if (f.kind == Kind::Text) {
        const char* text = reinterpret_cast<const char*>(at);
        // strnlen stops at the field's width, so a text that fills its field without a terminating
        // zero does not run on into the next field.
        std::string value(text, strnlen(text, f.width));
        // An empty password stays an empty string, so the output still tells an unset password
        // from a set one.
        if (SecretField(f) && !value.empty()) value = "***";
        return Json::Value(value);
    }
    if (f.kind == Kind::Bytes) {
        std::string hex;
        // Room for two hex digits and the terminating zero.
        char two[3];
        for (uint32_t i = 0; i < f.width * f.count; ++i) {
            std::snprintf(two, sizeof(two), "%02x", at[i]);
            hex += two;
        }
        return Json::Value(hex);
    }
    // A count of 0 or 1 gives a plain number, anything larger a list. AssignedValue relies on that
    // when it indexes the result.
    if (f.count <= 1) return Number(f, at);
    Json::Value list(Json::arrayValue);
    for (uint32_t i = 0; i < f.count; ++i) list.append(Number(f, at + i * ElementWidth(f)));
    return list;
}

// "a.b[2].c" into the JSON tree.
Json::Value* Place(Json::Value* root, const std::string& name) {
    // Walks the name from left to right, creating members and elements as it meets them, since
    // jsoncpp's non-const operator[] adds what is absent. For "a.b[2].c" the node moves to a, then
    // b, then element 2 of b, then c.
    Json::Value* node = root;
    size_t i = 0;
    while (i < name.size()) {
        const size_t end = name.find_first_of(".[", i);
        const std::string member = name.substr(i, end == std::string::npos ? std::string::npos : end - i);
        // The member is empty right after a "]", as at the "." in "a.b[2].c"; the node is then
        // already the array element and must not move to a member named "".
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

// Whether a value holds nothing worth showing: zero, empty text, or an object whose members are
// all empty by the same test. An array is empty only when it has no elements, so a list of zeros
// still counts as content.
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
        // Objects are descended into, so arrays nested under dotted names are reached as well.
        for (const std::string& m : v->getMemberNames()) TrimEntries(&(*v)[m]);
    } else if (v->isArray() && !v->empty() && (*v)[0].isObject()) {
        // Only trailing empty entries go. With entries 5, 0, 7, 0, 0 the first three are kept: the
        // empty one in the middle stays, so each entry's position is still its index in the
        // record. Arrays of plain numbers do not come here and keep their full length.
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

// Parses the whole of text as a number within lo..hi, leaving *out alone on failure. Base 0 lets
// strtoll take the C prefixes: "0x10" is 16 and "010" is 8.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
    if (text.empty()) return false;
    // strtoll reports overflow through errno and does not reset it on success, so an older error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < lo || value > hi) return false;
    *out = value;
    return true;
}

// The limits of the numeric type itself, used where the description gives no narrower range. I32
// is handled by the default branch.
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

// Builds the tree from the description's fields, with dotted and indexed names becoming nested
// objects and arrays. Trimming comes last, once all entries are in place; it touches the JSON
// alone, never the record's bytes.
Json::Value RecordToJson(const RecordDescription& d, const uint8_t* record) {
    Json::Value root(Json::objectValue);
    for (const RecordField& f : d.fields) *Place(&root, f.name) = FieldValue(f, record);
    TrimEntries(&root);
    return root;
}

std::string RecordText(const RecordDescription& d, const uint8_t* record) { return WriteJson(RecordToJson(d, record)); }

namespace {

// The field an assignment's name (FIELD or FIELD[i]) names; null when none.
const RecordField* FindField(const RecordDescription& d, const std::string& name, uint32_t* element, bool* indexed) {
    *element = 0;
    *indexed = false;
    // The full name is tried first, because a described name may contain brackets of its own, as
    // in "a[2].b". Only when that fails is a trailing [i] taken as an index into an array field.
    for (const RecordField& f : d.fields) {
        if (name == f.name) return &f;
    }
    if (name.empty() || name.back() != ']') return nullptr;
    const size_t open = name.rfind('[');
    if (open == std::string::npos) return nullptr;
    const std::string base = name.substr(0, open);
    for (const RecordField& f : d.fields) {
        int64_t index = 0;
        // For "list[12]" the bracket is at 4 and the length is 8, so the index text is the 2
        // characters from position 5. It must lie within 0..count-1; a field with a single value
        // accepts no index at all.
        if (base == f.name && f.count > 1 &&
            ParseInteger(name.substr(open + 1, name.size() - open - 2), 0, static_cast<int64_t>(f.count) - 1, &index)) {
            *element = static_cast<uint32_t>(index);
            *indexed = true;
            return &f;
        }
    }
    return nullptr;
}

}  // namespace

// Applies one FIELD=VALUE to the record's bytes. Every check comes before the first write, so on
// false the record is unchanged and *error says why. CheckWrite runs it on a blank record,
// ConfigSet on the one to be sent.
bool SetRecordField(const RecordDescription& d, uint8_t* record, const std::string& assignment, std::string* error) {
    // The split is at the first '=', so a text value may contain more of them: "name=a=b" sets
    // name to "a=b".
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        *error = "'" + assignment + "' is not FIELD=VALUE";
        return false;
    }
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    uint32_t element = 0;
    bool indexed = false;
    const RecordField* field = FindField(d, name, &element, &indexed);
    if (field == nullptr) {
        *error = std::string("record ") + d.record + " has no field '" + name + "' ('config get' shows them)";
        return false;
    }
    uint8_t* at = record + field->offset;
    if (field->kind == Kind::Text) {
        // One byte is kept for the terminating zero: a field 32 wide takes 31 bytes. The count is
        // in bytes, so characters outside ASCII use up more than one in UTF-8.
        if (value.size() > field->width - 1) {
            *error = name + " holds at most " + std::to_string(field->width - 1) + " bytes, not " +
                     std::to_string(value.size());
            return false;
        }
        // The whole field is cleared first, so that no tail of a longer old text is sent along
        // with the new one. This also supplies the terminator, and lets an empty value erase the
        // text.
        std::memset(at, 0, field->width);
        std::memcpy(at, value.data(), value.size());
        return true;
    }
    // Byte fields cannot be assigned, and arrays of numbers only one element at a time.
    if (field->kind == Kind::Bytes || (field->count > 1 && !indexed)) {
        *error = name + " cannot be set as a whole" + (field->count > 1 ? std::string(" (use ") + name + "[i])" : "");
        return false;
    }
    int64_t lo = 0;
    int64_t hi = 0;
    Range(field->kind, &lo, &hi);
    // A range given in the description replaces the type's limits.
    if (field->ranged) {
        lo = field->lo;
        hi = field->hi;
    }
    int64_t number = 0;
    if (!ParseInteger(value, lo, hi, &number)) {
        *error = name + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                 value + "'";
        return false;
    }
    const uint32_t width = ElementWidth(*field);
    at += element * width;
    // Least significant byte first, as Number reads it. The cast to unsigned gives the two's
    // complement form, so -2 in an I16 becomes FE FF.
    for (uint32_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(static_cast<uint64_t>(number) >> (8 * i));
    return true;
}

// The value of the field an assignment names, as RecordToJson gives it.
Json::Value AssignedValue(const RecordDescription& d, const uint8_t* record, const std::string& assignment) {
    uint32_t element = 0;
    bool indexed = false;
    // A bare field name works as well: without '=' find returns npos and substr keeps the whole
    // string. ConfigSet uses that for the values read back.
    const RecordField* field = FindField(d, assignment.substr(0, assignment.find('=')), &element, &indexed);
    if (field == nullptr) return Json::Value();
    const Json::Value value = FieldValue(*field, record);
    // FieldValue returns the whole list for an array field, so the one element named is picked out
    // of it. FindField reports an index only for fields with a count above 1.
    return indexed ? value[element] : value;
}

namespace {

// Pairs a write with the first read of the same record type, by type name and not by command
// number, as the two numbers may differ. Null means that nothing reads this record back.
const RecordDescription* MatchingRead(const RecordDescription& write) {
    for (const RecordDescription& d : RecordDescriptions()) {
        if (!d.write && std::strcmp(d.record, write.record) == 0) return &d;
    }
    return nullptr;
}

// Read command 33 with the channel array of read 32's size.
bool ReadExtendedInfo(const PluginApi& api, VexioDevice dev, const RecordDescription& d, Json::Value* out) {
    // Two calls are needed: read 32 gives the number of channel entries, and read 33 then fills an
    // array the caller provides. *out is assigned only when both succeed.
    uint32_t total = 0;
    uint32_t rc = api.DeviceObject_GetConfigParam(dev, 32, &total, sizeof(total), nullptr);
    Say("GetConfigParam 32 -> %s, %u channel entries", DescribeCode(rc).c_str(), total);
    if (rc != 0) return false;
    // At least one entry is allocated, so that the pointer handed over is a real one even when the
    // device reports no channels.
    std::vector<VexioChannelEntry> entries(total > 0 ? total : 1);
    std::memset(entries.data(), 0, entries.size() * sizeof(VexioChannelEntry));
    VexioDevInfoEx info;
    std::memset(&info, 0, sizeof(info));
    // The record only points at the array, so entries must stay alive and keep its size until the
    // names have been copied out below.
    info.pstChannelInfo = entries.data();
    info.iChanNumTotal = static_cast<int16_t>(total);
    rc = api.DeviceObject_GetConfigParam(dev, 33, &info, sizeof(info), nullptr);
    Say("GetConfigParam 33 (%s) -> %s", d.record, DescribeCode(rc).c_str());
    if (rc != 0) return false;
    Json::Value root = RecordToJson(d, reinterpret_cast<const uint8_t*>(&info));
    Json::Value& list = root["pstChannelInfo"];
    // The entries themselves take the place of whatever the description yielded under this name,
    // since the record holds just a pointer there. The list is filled from the array, all total
    // entries, without trimming.
    list = Json::Value(Json::arrayValue);
    for (uint32_t i = 0; i < total; ++i) {
        Json::Value entry(Json::objectValue);
        entry["szName"] = std::string(entries[i].szName, strnlen(entries[i].szName, sizeof(entries[i].szName)));
        entry["wChannelNo"] = entries[i].wChannelNo;
        entry["wAudioFlag"] = entries[i].wAudioFlag;
        list.append(entry);
    }
    *out = root;
    return true;
}

Json::Value ListRecords() {
    Json::Value list(Json::arrayValue);
    // Two passes over the descriptions, so that all reads are listed before the writes.
    for (bool write : {false, true}) {
        for (const RecordDescription& d : RecordDescriptions()) {
            if (d.write != write) continue;
            Json::Value row(Json::objectValue);
            row["kind"] = write ? "write" : "read";
            row["command"] = d.command;
            row["record"] = d.record;
            row["bytes"] = d.size;
            // Read 10 is the one read whose extra argument selects a stream instead of a channel.
            row["extra"] = d.needsChannel ? "channel" : (!write && d.command == 10 ? "stream selector" : "-");
            list.append(row);
        }
    }
    return list;
}

// ConfigGet uses the description of N without testing it for null, so it depends on this check
// having passed.
bool CheckRead(const Arguments& args, std::string* why) {
    if (FindRecordDescription(false, static_cast<int>(args.Integer("N"))) != nullptr) return true;
    *why = "N takes a described read command ('config list' shows them), not " + args.Text("N");
    return false;
}

// Every FIELD=VALUE is tried on a blank record of the write's description:
// names, numbers, ranges and text lengths are known before any login.
bool CheckWrite(const Arguments& args, std::string* why) {
    const RecordDescription* d = FindRecordDescription(true, static_cast<int>(args.Integer("N")));
    if (d == nullptr) {
        *why = "N takes a described write command ('config list' shows them), not " + args.Text("N");
        return false;
    }
    // A blank record of the right size is enough: whether an assignment is accepted depends on the
    // description and the value, not on what the record already holds.
    std::vector<uint8_t> scratch(d->size, 0);
    std::vector<std::string> names;
    for (const std::string& assignment : args.Values("FIELD=VALUE")) {
        if (!SetRecordField(*d, scratch.data(), assignment, why)) return false;
        const std::string name = assignment.substr(0, assignment.find('='));
        // Given twice, a name would keep only its last value, both in the record and in the asked
        // values, which are stored by name.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            *why = "the field " + name + " is given twice";
            return false;
        }
        names.push_back(name);
    }
    return true;
}

// Looks at the form alone, because the record type is not known here; names and values are left to
// CheckWrite. An empty value passes, as "name=" is how a text field is cleared.
bool AssignmentShape(const std::string& value, std::string* why) {
    const size_t eq = value.find('=');
    if (eq != std::string::npos && eq > 0) return true;
    *why = "a field name, '=' and its value";
    return false;
}

int ConfigGet(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    const int command = static_cast<int>(args.Integer("N"));
    const RecordDescription* d = FindRecordDescription(false, command);
    Json::Value record;
    // Read 33 needs an array supplied along with its record, which the plain call below cannot do.
    if (command == 33) {
        if (!ReadExtendedInfo(api, dev, *d, &record)) return kExitFailed;
    } else {
        std::vector<uint8_t> bytes(d->size, 0);
        // The channel is handed over for every command, including those whose description asks for
        // none.
        uint32_t extra = static_cast<uint32_t>(args.Integer("CHANNEL"));
        const uint32_t rc = api.DeviceObject_GetConfigParam(dev, static_cast<uint32_t>(command), bytes.data(),
                                                            d->size, &extra);
        Say("GetConfigParam %d (%s) -> %s", command, d->record, DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
        record = RecordToJson(*d, bytes.data());
    }
    PrintRecord(record, args.json, HumanForm::Json);
    return kExitOk;
}

// Read, change, write, read back. The fields not named keep the values the device had, which is
// why a failed first read ends the command before anything is written.
int ConfigSet(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    const int command = static_cast<int>(args.Integer("N"));
    const RecordDescription* d = FindRecordDescription(true, command);
    const RecordDescription* read = MatchingRead(*d);
    const long long channel = args.Integer("CHANNEL");
    // Without a matching read the record starts as zeros, so every field not named is sent as
    // zero.
    std::vector<uint8_t> record(d->size, 0);
    uint32_t extra = static_cast<uint32_t>(channel);
    if (read != nullptr) {
        const uint32_t rc = api.DeviceObject_GetConfigParam(dev, static_cast<uint32_t>(read->command), record.data(),
                                                            read->size, &extra);
        Say("GetConfigParam %d (%s) -> %s", read->command, read->record, DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
    }
    // The result of setting wChannel is not looked at, as a record may have no such field. It is
    // set after the read, which would overwrite it, and before the named fields, so an explicit
    // wChannel=VALUE takes precedence.
    std::string why;
    // The record's own channel field, where it has one.
    SetRecordField(*d, record.data(), "wChannel=" + std::to_string(channel), &why);
    Json::Value asked(Json::objectValue);
    for (const std::string& assignment : args.Values("FIELD=VALUE")) {
        SetRecordField(*d, record.data(), assignment, &why);  // checked before the login
        // The value is taken from the record after the change, not from the argument's text, so it
        // has the same form as the stored value later: "0x10" shows as 16, and a password as
        // "***".
        asked[assignment.substr(0, assignment.find('='))] = AssignedValue(*d, record.data(), assignment);
    }
    // No extra argument goes with a write; the channel reaches the device only as part of the
    // record.
    uint32_t rc = api.DeviceObject_SetConfigParam(dev, static_cast<uint32_t>(command), record.data(), d->size, nullptr);
    Say("SetConfigParam %d (%s) -> %s", d->command, d->record, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    Json::Value document;
    if (read == nullptr) {
        Say("note: no read command gives %s back, so what the device stored cannot be shown", d->record);
        // With nothing to read back, the asked values stand in for the stored ones as well, and
        // the null "stored" below tells the reader that the device's state is unknown.
        document = WriteRecord(asked, asked);
        document["stored"] = Json::Value();
    } else {
        // A fresh zeroed buffer, so that what is shown as stored can only come from this read and
        // not from the bytes just written.
        std::vector<uint8_t> back(read->size, 0);
        // Set again because the first read was given a pointer to it.
        extra = static_cast<uint32_t>(channel);
        rc = api.DeviceObject_GetConfigParam(dev, static_cast<uint32_t>(read->command), back.data(), read->size,
                                             &extra);
        Say("GetConfigParam %d (%s), read back -> %s", read->command, read->record, DescribeCode(rc).c_str());
        // By now the write has succeeded, so a failure exit here does not mean the device is
        // unchanged.
        if (rc != 0) return kExitFailed;
        Json::Value stored(Json::objectValue);
        // These names carry no '=', and an indexed one such as "list[3]" gives that one element,
        // matching its entry in asked.
        for (const std::string& name : asked.getMemberNames()) stored[name] = AssignedValue(*read, back.data(), name);
        document = WriteRecord(asked, stored);
        document["stored"] = RecordToJson(*read, back.data());
    }
    document["command"] = command;
    document["record"] = d->record;
    document["channel"] = static_cast<Json::Int64>(channel);
    PrintRecord(document, args.json, HumanForm::Json);
    return kExitOk;
}

}  // namespace

int RunConfig(Probe& probe, const Arguments& args) {
    // The list comes from the descriptions alone, so it is answered before any device is involved.
    if (args.form->action == "list") {
        PrintRecord(ListRecords(), args.json);
        return kExitOk;
    }
    // Anything that is neither "list" nor "set" is run as a get, so a new form needs a branch of
    // its own here.
    const bool write = args.form->action == "set";
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        return write ? ConfigSet(api, dev, args) : ConfigGet(api, dev, args);
    });
}

// The strings here are also keys: RunConfig compares the form names, and the handlers and checks
// fetch arguments as "N", "CHANNEL" and "FIELD=VALUE". A name changed here must be changed there
// too. CHANNEL defaults to 1, so the handlers read it without asking whether it was given.
const Subcommand kConfigCommand{
    {"config",
     "read a configuration record by command number and print it as JSON with the field names of "
     "vexio_records.h, or change fields of one by name (read, change, write, read back)",
     {
         Form{"list", false, {}, {}, {}, "the described records: command numbers, record types, sizes", nullptr},
         Form{"get",
              true,
              {IntegerArg("N", 0, 255, "the read command"),
               IntegerArg("CHANNEL", 0, 65535,
                          "the channel from 1, for the commands that take one; read 10 takes it as its stream "
                          "selector (2 the second stream)")
                   .Optional("1")},
              {},
              {},
              "print the record of read command N",
              CheckRead},
         Form{"set",
              true,
              {IntegerArg("N", 0, 255, "the write command"),
               IntegerArg("CHANNEL", 0, 65535, "the channel from 1, written to the record's wChannel").Optional("1"),
               CustomArg("FIELD=VALUE", "FIELD=VALUE", AssignmentShape,
                         "a field of the record by name (an array element as name[i]) and its new value, within "
                         "the range vexio_records.h documents for it")
                   .Many()},
              {},
              {},
              "start from the matching read's record, change the fields named, write it and print what the "
              "device stored, saying so where it differs from what was asked",
              CheckWrite},
     },
     ""},
    RunConfig};

// Reads command 4 into a short JSON summary. *rc receives the call's result either way, for the
// caller's message; *record is assigned only on success.
bool DeviceInformation(const PluginApi& api, VexioDevice dev, Json::Value* record, uint32_t* rc) {
    std::unique_ptr<VexioDevInfo> info(new VexioDevInfo());
    *rc = api.DeviceObject_GetConfigParam(dev, 4, info.get(), sizeof(VexioDevInfo), nullptr);
    if (*rc != 0) return false;
    Json::Value r(Json::objectValue);
    r["name"] = std::string(info->szDevName, strnlen(info->szDevName, sizeof(info->szDevName)));
    r["videoChannels"] = info->wVideoChanNum;
    r["audioChannels"] = info->wAudioChanNum;
    r["voiceType"] = info->nVoiceType;
    r["alarmInputs"] = info->wAlarmInNum;
    r["alarmOutputs"] = info->wAlarmOutNum;
    r["disks"] = info->wDiskNum;
    Json::Value channels(Json::arrayValue);
    // The device's channel count may exceed the entries the structure has room for, so the loop is
    // bounded by both.
    for (unsigned c = 0; c < info->wVideoChanNum && c < VEXIO_DEVINFO_CHANNELS; ++c) {
        Json::Value channel(Json::objectValue);
        channel["channel"] = info->stChannels[c].wChannelNo;
        channel["name"] = std::string(info->stChannels[c].szName,
                                      strnlen(info->stChannels[c].szName, sizeof(info->stChannels[c].szName)));
        channels.append(channel);
    }
    r["channels"] = channels;
    const VexioDstBlock& dst = info->stDst;
    Json::Value daylight(Json::objectValue);
    daylight["enabled"] = dst.byRead != 0;
    // When daylight saving is off only "enabled" is shown. The begin and end points are added only
    // in by-week mode, the one mode whose fields are decoded here.
    if (dst.byRead != 0) {
        daylight["byWeek"] = dst.byByWeek != 0;
        auto point = [&](uint8_t month, uint8_t week, uint8_t weekday, uint8_t hour, uint8_t minute) {
            Json::Value p(Json::objectValue);
            p["month"] = month;
            // Weeks are stored from 0 and shown from 1, so 0 gives 1 and 3 gives 4, while the
            // value 4 stands for the last week of the month.
            p["week"] = week == 4 ? Json::Value("last") : Json::Value(week + 1);
            p["weekday"] = weekday;
            // Large enough for any two bytes: the longest result, "255:255", is 7 characters and
            // the terminating zero.
            char clock[8];
            std::snprintf(clock, sizeof(clock), "%02u:%02u", hour, minute);
            p["time"] = clock;
            return p;
        };
        if (dst.byByWeek != 0) {
            daylight["begin"] = point(dst.byBeginMonth, dst.byBeginWeek, dst.byBeginWeekday, dst.byBeginHour,
                                      dst.byBeginMinute);
            daylight["end"] = point(dst.byEndMonth, dst.byEndWeek, dst.byEndWeekday, dst.byEndHour, dst.byEndMinute);
        }
    }
    r["daylightSaving"] = daylight;
    *record = r;
    return true;
}

// Prints the same summary as indented text. On failure one line with the result code goes to out
// instead, and false is returned.
bool PrintDeviceInformation(const PluginApi& api, VexioDevice dev, const char* indent, FILE* out) {
    Json::Value record;
    uint32_t rc = 0;
    if (!DeviceInformation(api, dev, &record, &rc)) {
        std::fprintf(out, "%sdevice information: GetConfigParam 4 -> %s\n", indent, DescribeCode(rc).c_str());
        return false;
    }
    const std::string text = HumanText(record);
    size_t from = 0;
    // The text is cut at its newlines so that each line gets the indent. A newline at the very end
    // adds no blank line, as the loop stops once from reaches the size.
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        // On a last line without a newline, end is npos; npos - from is still larger than what
        // remains, so substr returns the rest.
        std::fprintf(out, "%s%s\n", indent, text.substr(from, end - from).c_str());
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return true;
}

}  // namespace probe
