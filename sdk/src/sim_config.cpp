// The configuration model of the simulated devices and its two views.
#include "sim_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>

#include "sdk_codepage.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// ---- paths ----
// "a.b[2].c" -> steps {a}, {b}, [2], {c}.
struct Step {
    std::string member;  // empty for an index step
    Json::ArrayIndex index = 0;
};

// Turns a path into steps appended to `steps`. Dots only separate, so repeated or trailing ones
// add nothing. An empty path, an unclosed "[", empty brackets or a non-digit index gives false,
// and the caller must then ignore the steps already pushed.
bool SplitPath(const std::string& path, std::vector<Step>* steps) {
    size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '.') {
            ++i;
            continue;
        }
        if (path[i] == '[') {
            const size_t close = path.find(']', i);
            if (close == std::string::npos || close == i + 1) return false;
            Json::ArrayIndex index = 0;
            for (size_t k = i + 1; k < close; ++k) {
                if (path[k] < '0' || path[k] > '9') return false;
                index = index * 10 + static_cast<Json::ArrayIndex>(path[k] - '0');
            }
            steps->push_back(Step{std::string(), index});
            i = close + 1;
            continue;
        }
        const size_t end = path.find_first_of(".[", i);
        const size_t stop = end == std::string::npos ? path.size() : end;
        steps->push_back(Step{path.substr(i, stop - i), 0});
        i = stop;
    }
    return !steps->empty();
}

// The model path of a table path: "channel." becomes "channels[channel].".
std::string ModelPath(const std::string& path, int channel) {
    // "channel.Motion.Rows" for channel 2 becomes "channels[2].Motion.Rows". The trailing dot in
    // the prefix keeps paths that already start with "channels[" out of this branch. A negative
    // channel resolves to channel 0, so callers that must refuse one have to check it before.
    static const std::string kChannel = "channel.";
    if (path.compare(0, kChannel.size(), kChannel) != 0) return path;
    return "channels[" + std::to_string(channel < 0 ? 0 : channel) + "]." + path.substr(kChannel.size());
}

// Walks the steps without changing the model. Null means the path does not exist, while a pointer
// to a JSON null means it exists and holds null.
const Json::Value* Find(const Json::Value& root, const std::string& path) {
    std::vector<Step> steps;
    if (!SplitPath(path, &steps)) return nullptr;
    const Json::Value* node = &root;
    for (const Step& step : steps) {
        if (!step.member.empty()) {
            // The kind is tested before the lookup because jsoncpp does not allow isMember on a
            // value such as a number or a string.
            if (!node->isObject() || !node->isMember(step.member)) return nullptr;
            node = &(*node)[step.member];
        } else {
            // The bound is tested here since jsoncpp's const index operator answers a shared null
            // value for a missing entry, which would look like an existing fact.
            if (!node->isArray() || step.index >= node->size()) return nullptr;
            node = &(*node)[step.index];
        }
    }
    return node;
}

// As Find, creating what is missing; channels are never created.
Json::Value* Create(Json::Value* root, const std::string& path) {
    std::vector<Step> steps;
    if (!SplitPath(path, &steps)) return nullptr;
    Json::Value* node = root;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // True only for the index step directly after "channels". Indexes deeper in a channel,
        // such as the 5 in "channels[0].Grid[5]", may still grow their arrays.
        const bool channelList = i == 1 && steps[0].member == "channels";
        if (!step.member.empty()) {
            // Only a null node takes on a new kind. A node that already holds another kind ends
            // the walk with null, so existing facts are never overwritten by a conflicting path.
            if (node->isNull()) *node = Json::Value(Json::objectValue);
            if (!node->isObject()) return nullptr;
            node = &(*node)[step.member];
        } else {
            if (channelList && (!node->isArray() || step.index >= node->size())) return nullptr;
            if (node->isNull()) *node = Json::Value(Json::arrayValue);
            if (!node->isArray()) return nullptr;
            // Indexing past the end grows the array: step 5 on an empty one leaves six entries,
            // with the earlier ones reading as null until something fills them.
            node = &(*node)[step.index];
        }
    }
    return node;
}

// ---- fields ----
uint32_t TypeWidth(const FieldMap& field) {
    switch (field.type) {
        case FieldType::U8:
        case FieldType::I8:
        case FieldType::Bool8:
            return 1;
        case FieldType::U16:
        case FieldType::I16:
            return 2;
        case FieldType::U32:
        case FieldType::I32:
        case FieldType::Bool32:
            return 4;
        case FieldType::Text:
        case FieldType::U8Array:
            return field.width;
        case FieldType::F64:
            return 8;
        case FieldType::I32Array:
            return field.width * 4;
    }
    return 0;
}

// ---- arrays: a run of numbers of one type, a JSON array of `width` numbers ----
bool IsArray(FieldType type) { return type == FieldType::U8Array || type == FieldType::I32Array; }

// Element i of an array field, as a field of its own.
FieldMap Element(const FieldMap& field, uint32_t i) {
    FieldMap element;
    element.type = field.type == FieldType::U8Array ? FieldType::U8 : FieldType::I32;
    element.offset = field.offset + i * (element.type == FieldType::U8 ? 1u : 4u);
    return element;
}

bool IsSigned(FieldType type) { return type == FieldType::I8 || type == FieldType::I16 || type == FieldType::I32; }
bool IsBool(FieldType type) { return type == FieldType::Bool8 || type == FieldType::Bool32; }

Json::Value DefaultValue(const FieldMap& field) {
    const FieldType type = field.type;
    if (IsArray(type)) {
        Json::Value zeros(Json::arrayValue);
        for (uint32_t i = 0; i < field.width; ++i) zeros.append(0);
        return zeros;
    }
    if (type == FieldType::Text) return Json::Value("");
    if (IsBool(type)) return Json::Value(false);
    if (type == FieldType::F64) return Json::Value(0.0);
    return Json::Value(0);
}

// Whether a JSON value may stand in a field of that type.
// Well-formed UTF-8 without NUL: shortest forms only, no surrogates, nothing
// above U+10FFFF.
bool CleanUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A NUL is refused because GetField reads a text up to its first NUL, so whatever followed
        // one would be lost on the way back.
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        // 0xC0 and 0xC1 are left out because they could only start a two-byte form of a code below
        // 0x80, which has a shorter form.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07u;
        } else {
            return false;
        }
        // The bytes left include the lead byte, so they must exceed `extra`. A three-byte lead
        // with two bytes left fails here, before the loop could read past the end.
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        // Catches what the lead byte alone cannot tell. E0 9F BF decodes to 0x7FF and fits in two
        // bytes, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000, above the
        // last code point.
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

bool Fits(const FieldMap& field, const Json::Value& value) {
    if (IsArray(field.type)) {
        if (!value.isArray() || value.size() != field.width) return false;
        for (uint32_t i = 0; i < field.width; ++i) {
            if (!Fits(Element(field, i), value[i])) return false;
        }
        return true;
    }
    if (field.type == FieldType::Text) {
        if (!value.isString()) return false;
        const std::string text = value.asString();
        return CleanUtf8(text) && SystemFromUtf8(text).size() <= field.width;
    }
    if (IsBool(field.type)) return value.isBool();
    if (field.type == FieldType::F64) return value.isNumeric() && !value.isBool();
    if (!value.isIntegral() || value.isBool()) return false;
    const int bits = static_cast<int>(TypeWidth(field)) * 8;
    if (IsSigned(field.type)) {
        if (!value.isInt64()) return false;
        const int64_t v = value.asInt64();
        const int64_t lo = -(int64_t{1} << (bits - 1));
        const int64_t hi = (int64_t{1} << (bits - 1)) - 1;
        return v >= lo && v <= hi;
    }
    if (!value.isUInt64()) return false;
    return value.asUInt64() <= ((uint64_t{1} << bits) - 1);
}

// A JSON value into the field's bytes (little-endian; texts in the system
// code page, cut at the field's width).
void PutField(const FieldMap& field, const Json::Value& value, uint8_t* base) {
    if (IsArray(field.type)) {
        const bool given = value.isArray();
        for (uint32_t i = 0; i < field.width; ++i) {
            PutField(Element(field, i), given && i < value.size() ? value[i] : Json::Value(0), base);
        }
        return;
    }
    uint8_t* at = base + field.offset;
    if (field.type == FieldType::Text) {
        const std::string text = value.isString() ? SystemFromUtf8(value.asString()) : std::string();
        std::memset(at, 0, field.width);
        std::memcpy(at, text.data(), text.size() < field.width ? text.size() : field.width);
        return;
    }
    if (field.type == FieldType::F64) {
        const double number = value.isNumeric() && !value.isBool() ? value.asDouble() : 0.0;
        std::memcpy(at, &number, sizeof(number));
        return;
    }
    uint64_t bits = 0;
    if (value.isBool()) {
        bits = value.asBool() ? 1 : 0;
    } else if (value.isInt64()) {
        bits = static_cast<uint64_t>(value.asInt64());
    } else if (value.isUInt64()) {
        bits = value.asUInt64();
    }
    const uint32_t width = TypeWidth(field);
    for (uint32_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

Json::Value GetField(const FieldMap& field, const uint8_t* base) {
    if (IsArray(field.type)) {
        Json::Value values(Json::arrayValue);
        for (uint32_t i = 0; i < field.width; ++i) values.append(GetField(Element(field, i), base));
        return values;
    }
    const uint8_t* at = base + field.offset;
    if (field.type == FieldType::Text) {
        const char* text = reinterpret_cast<const char*>(at);
        return Json::Value(Utf8FromSystem(std::string(text, strnlen(text, field.width))));
    }
    if (field.type == FieldType::F64) {
        double number = 0;
        std::memcpy(&number, at, sizeof(number));
        return Json::Value(number);
    }
    const uint32_t width = TypeWidth(field);
    uint64_t bits = 0;
    for (uint32_t i = 0; i < width; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    if (IsBool(field.type)) return Json::Value(bits != 0);
    if (IsSigned(field.type)) {
        const int shift = 64 - static_cast<int>(width) * 8;
        return Json::Value(static_cast<Json::Int64>(static_cast<int64_t>(bits << shift) >> shift));
    }
    return Json::Value(static_cast<Json::UInt64>(bits));
}

// Writes each word little-endian. Callers run this before the fields, so a field mapped onto the
// same bytes would replace the word.
void PutSizeWords(const std::vector<SizeWord>& words, uint8_t* base, uint32_t size) {
    for (const SizeWord& word : words) {
        if (word.offset + 4 > size) continue;
        for (int i = 0; i < 4; ++i) base[word.offset + i] = static_cast<uint8_t>(word.value >> (8 * i));
    }
}

// Integers and reals count as one kind, so 5 may replace 0.0, but 1 may not replace false. Other
// values must have the same JSON type.
bool SameKind(const Json::Value& a, const Json::Value& b) {
    if (a.isBool() || b.isBool()) return a.isBool() && b.isBool();
    if (a.isNumeric() || b.isNumeric()) return a.isNumeric() && b.isNumeric();
    return a.type() == b.type();
}

// Merge `from` into `into`, which must already hold every fact named.
bool MergeOverrides(const Json::Value& from, Json::Value* into, const std::string& where, std::string* reason) {
    if (into->isObject()) {
        if (!from.isObject()) {
            *reason = "\"" + (where.empty() ? std::string("config") : where) + "\" must be an object";
            return false;
        }
        // Members are checked before they are indexed, because the non-const index operator would
        // otherwise create the unknown fact. Earlier members are already merged when a later one
        // fails, so the caller must throw away `into` on false.
        for (const std::string& member : from.getMemberNames()) {
            const std::string path = where.empty() ? member : where + "." + member;
            if (!into->isMember(member)) {
                *reason = "the device has no fact \"" + path + "\"";
                return false;
            }
            if (!MergeOverrides(from[member], &(*into)[member], path, reason)) return false;
        }
        return true;
    }
    if (into->isArray()) {
        if (!from.isArray() || from.size() > into->size()) {
            *reason = "\"" + where + "\" must be an array of at most " + std::to_string(into->size()) + " entries";
            return false;
        }
        // Entries go by position, and those past the end of a shorter array keep their values. An
        // override of [null, 5] therefore changes entry 1 alone.
        for (Json::ArrayIndex i = 0; i < from.size(); ++i) {
            if (from[i].isNull()) continue;  // null keeps an entry as it is
            if (!MergeOverrides(from[i], &(*into)[i], where + "[" + std::to_string(i) + "]", reason)) return false;
        }
        return true;
    }
    // Reached only for leaves, as objects and arrays in the model have returned above. A null is
    // refused here unless the fact itself is null.
    if (!SameKind(from, *into)) {
        *reason = "\"" + where + "\" has a value of the wrong kind";
        return false;
    }
    *into = from;
    return true;
}

// "Network" with device scope gives "device.Network". For a channel name the result still starts
// with "channel." and needs a channel number, which ModelPath fills in.
std::string DocumentPath(const StructuredName& name) {
    return std::string(name.scope == Scope::Device ? "device." : "channel.") + name.name;
}

// Counted from the model rather than from the fleet's facts, so it agrees with the entries that
// Find can reach. A model without a channel list has 0.
int ChannelCount(const Json::Value& model) {
    const Json::Value* channels = Find(model, "channels");
    return channels != nullptr && channels->isArray() ? static_cast<int>(channels->size()) : 0;
}

// Channel -1 fails for channel scope, so ReadBinary and WriteBinary handle their all-channels case
// before asking.
bool ValidChannel(const Json::Value& model, Scope scope, int channel) {
    if (scope == Scope::Device) return true;
    return channel >= 0 && channel < ChannelCount(model);
}

// Copy the facts written (model paths, resolved for `channel`) to their
// linked place.
void SyncLinks(Json::Value* model, int channel, const std::set<std::string>& written) {
    for (const FactLink& link : Tables().links) {
        const std::string primary = ModelPath(link.primary, channel);
        const std::string mirror = ModelPath(link.mirror, channel);
        const bool fromPrimary = written.count(primary) != 0;
        if (!fromPrimary && written.count(mirror) == 0) continue;
        const Json::Value* from = Find(*model, fromPrimary ? primary : mirror);
        Json::Value* to = const_cast<Json::Value*>(Find(*model, fromPrimary ? mirror : primary));
        if (from != nullptr && to != nullptr) *to = *from;
    }
}

}  // namespace

std::vector<FieldMap> Repeat(const std::vector<FieldMap>& rows, int count, uint32_t offset, uint32_t stride,
                             int first) {
    std::vector<FieldMap> out;
    out.reserve(rows.size() * static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        for (const FieldMap& row : rows) {
            FieldMap copy = row;
            // With offset 100, stride 16 and a row at 4, copy 2 lies at 100 + 2 * 16 + 4 = 136.
            // `first` shifts only the numbers in the paths, not the offsets.
            copy.offset = offset + static_cast<uint32_t>(i) * stride + row.offset;
            // Every "#" in a path gets the same number. A path with two independent indexes must
            // therefore have one of them written out before it comes here.
            for (size_t at = copy.path.find('#'); at != std::string::npos; at = copy.path.find('#', at)) {
                const std::string index = std::to_string(first + i);
                copy.path.replace(at, 1, index);
                at += index.size();
            }
            out.push_back(std::move(copy));
        }
    }
    return out;
}

namespace {

// What kind of model value a field type keeps.
int Kind(FieldType type) { return IsArray(type) ? 3 : type == FieldType::Text ? 2 : IsBool(type) ? 1 : 0; }

// Two fields that name one fact must agree on its kind: a table mistake
// that no test of a single view would show.
void CheckKinds(const ConfigTables& tables) {
    std::map<std::string, int> kinds;
    auto check = [&](const std::string& path, FieldType type) {
        // emplace keeps the first kind seen for a path and reports whether it was new, so each
        // later mention is compared with the first one.
        const auto inserted = kinds.emplace(path, Kind(type));
        if (!inserted.second && inserted.first->second != Kind(type)) {
            std::fprintf(stderr, "trnetsdk: configuration tables disagree on the kind of %s\n", path.c_str());
            std::abort();
        }
    };
    for (const BinaryCommand& command : tables.commands) {
        for (const FieldMap& field : command.fields) check(field.path, field.type);
    }
    for (const StructuredName& name : tables.names) {
        // The document's own prefix is added so that the path is spelled like that of a binary
        // field naming the same fact.
        for (const FieldMap& field : name.fields) check(DocumentPath(name) + "." + field.path, field.type);
    }
}

}  // namespace

const ConfigTables& Tables() {
    static const ConfigTables* tables = [] {
        auto* t = new ConfigTables();
        // The areas: one line each.
        AddBaseConfig(t);
        AddStatusConfig(t);
        AddPtzConfig(t);
        AddNetConfig(t);
        AddEncodeConfig(t);
        AddAlarmConfig(t);
        AddRecordConfig(t);
        CheckKinds(*t);
        return t;
    }();
    return *tables;
}

// The number alone is not enough: both family and number must match, and the first match wins.
// Null means there is no such command.
const BinaryCommand* FindCommand(const char* family, uint32_t command) {
    for (const BinaryCommand& c : Tables().commands) {
        if (c.command == command && std::strcmp(c.family, family) == 0) return &c;
    }
    return nullptr;
}

const StructuredName* FindName(const std::string& name) {
    for (const StructuredName& n : Tables().names) {
        if (name == n.name) return &n;
    }
    return nullptr;
}

const StateBlock* FindState(int type) {
    for (const StateBlock& b : Tables().states) {
        if (b.type == type) return &b;
    }
    return nullptr;
}

bool SizeWordsHold(const std::vector<SizeWord>& words, const void* structures, uint32_t size, uint32_t stride) {
    if (structures == nullptr || stride == 0) return true;
    const uint8_t* base = static_cast<const uint8_t*>(structures);
    for (uint64_t at = 0; at + stride <= size; at += stride) {
        for (const SizeWord& word : words) {
            if (word.offset + 4 > stride) continue;
            const uint8_t* w = base + at + word.offset;
            const uint32_t value = static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 |
                                   static_cast<uint32_t>(w[2]) << 16 | static_cast<uint32_t>(w[3]) << 24;
            if (value != word.value) return false;
        }
    }
    return true;
}

// Does not validate the channel: one past the end gives null, and the default -1 reads "channel."
// paths from channel 0.
const Json::Value* ModelValue(const Json::Value& model, const std::string& path, int channel) {
    return Find(model, ModelPath(path, channel));
}

Json::Value* MutableModelValue(Json::Value* model, const std::string& path, int channel) {
    // The cast only removes the const that Find added, as the model passed in is mutable. Nothing
    // is created, so a missing fact stays missing.
    return const_cast<Json::Value*>(Find(*model, ModelPath(path, channel)));
}

namespace {

// The model with every table's fields at their defaults. It depends only on
// the channel count, so it is built once per count and copied.
Json::Value Skeleton(int channels) {
    static std::mutex* mutex = new std::mutex();
    static std::map<int, Json::Value>* built = new std::map<int, Json::Value>();
    std::lock_guard<std::mutex> lock(*mutex);
    const auto known = built->find(channels);
    if (known != built->end()) return known->second;

    Json::Value root(Json::objectValue);
    root["device"] = Json::Value(Json::objectValue);
    root["channels"] = Json::Value(Json::arrayValue);
    for (int c = 0; c < channels; ++c) root["channels"].append(Json::Value(Json::objectValue));
    auto seed = [&](const std::string& path, const FieldMap& field) {
        const int copies = path.compare(0, 8, "channel.") == 0 ? channels : 1;
        for (int c = 0; c < copies; ++c) {
            Json::Value* value = Create(&root, ModelPath(path, c));
            if (value != nullptr && value->isNull()) *value = DefaultValue(field);
        }
    };
    const ConfigTables& tables = Tables();
    for (const BinaryCommand& command : tables.commands) {
        for (const FieldMap& field : command.fields) seed(field.path, field);
    }
    for (const StructuredName& name : tables.names) {
        for (const FieldMap& field : name.fields) seed(DocumentPath(name) + "." + field.path, field);
    }
    built->emplace(channels, root);
    return root;
}

}  // namespace

bool BuildModel(const SimDevice& device, const Json::Value* overrides, Json::Value* model, std::string* reason) {
    const int channels = device.facts.channels;
    Json::Value root = Skeleton(channels);
    const ConfigTables& tables = Tables();
    for (ConfigSeeder seeder : tables.seeders) seeder(device, &root);
    if (overrides != nullptr && !overrides->isNull()) {
        if (!MergeOverrides(*overrides, &root, std::string(), reason)) return false;
    }
    for (int c = 0; c < (channels > 0 ? channels : 1); ++c) {
        std::set<std::string> primaries;
        for (const FactLink& link : tables.links) primaries.insert(ModelPath(link.primary, c));
        SyncLinks(&root, c, primaries);
    }
    *model = std::move(root);
    return true;
}

Json::Value SeededModel(const SimDevice& device) {
    const int channels = device.facts.channels;
    Json::Value root(Json::objectValue);
    root["device"] = Json::Value(Json::objectValue);
    root["channels"] = Json::Value(Json::arrayValue);
    for (int c = 0; c < channels; ++c) root["channels"].append(Json::Value(Json::objectValue));
    for (ConfigSeeder seeder : Tables().seeders) seeder(device, &root);
    return root;
}

Json::Value& DeviceModel(SimDevice& device) {
    if (device.config.isNull()) {
        // Without overrides the model cannot be refused: it is what the
        // document's reading would have built, from the same facts.
        std::string reason;
        BuildModel(device, nullptr, &device.config, &reason);
    }
    return device.config;
}

uint32_t ReadBinary(const Json::Value& model, const BinaryCommand& command, int channel, uint32_t size,
                    std::vector<uint8_t>* out) {
    const bool all = command.scope == Scope::Channel && command.allChannels && channel == -1;
    const int first = all ? 0 : channel;
    const int count = all ? ChannelCount(model) : 1;
    if (!all && !ValidChannel(model, command.scope, channel)) return TR_ERR_CHANNEL;
    // An all-channels read of a 100-byte structure on a device with four channels must ask for
    // exactly 400 bytes. `out` is not touched until the checks have passed.
    if (size != command.size * static_cast<uint32_t>(count)) return TR_ERR_PARAM;
    // Bytes that no field or size word covers are answered as zero.
    out->assign(size, 0);
    for (int i = 0; i < count; ++i) {
        uint8_t* base = out->data() + static_cast<size_t>(i) * command.size;
        PutSizeWords(command.sizeWords, base, command.size);
        for (const FieldMap& field : command.fields) {
            const Json::Value* value = ModelValue(model, field.path, first + i);
            // A fact the model lacks, such as an entry for a channel beyond the device's count,
            // leaves its bytes zero and is not an error.
            if (value != nullptr) PutField(field, *value, base);
        }
    }
    return TR_NOERROR;
}

uint32_t WriteBinary(Json::Value* model, const BinaryCommand& command, int channel, const std::vector<uint8_t>& in) {
    const bool all = command.scope == Scope::Channel && command.allChannels && channel == -1;
    const int first = all ? 0 : channel;
    const int count = all ? ChannelCount(*model) : 1;
    if (!all && !ValidChannel(*model, command.scope, channel)) return TR_ERR_CHANNEL;
    if (in.size() != static_cast<size_t>(command.size) * static_cast<size_t>(count)) return TR_ERR_PARAM;
    for (int i = 0; i < count; ++i) {
        const uint8_t* base = in.data() + static_cast<size_t>(i) * command.size;
        std::set<std::string> writtenPaths;
        for (const FieldMap& field : command.fields) {
            Json::Value* value = MutableModelValue(model, field.path, first + i);
            if (value == nullptr) continue;
            writtenPaths.insert(ModelPath(field.path, first + i));
            const Json::Value written = GetField(field, base);
            // A fact the model keeps as a number stays a number, and so on.
            if (value->isBool() && !written.isBool()) {
                *value = written.asUInt64() != 0;
            } else if (value->isNumeric() && !value->isBool() && written.isBool()) {
                *value = written.asBool() ? 1 : 0;
            } else {
                *value = written;
            }
        }
        SyncLinks(model, first + i, writtenPaths);
    }
    return TR_NOERROR;
}

uint32_t GetDocument(const Json::Value& model, const StructuredName& name, int channel, std::string* text) {
    if (!ValidChannel(model, name.scope, channel)) return TR_ERR_CHANNEL;
    // The answer is the model's subtree as it stands, so facts that seeders or binary tables
    // placed beneath the document's path appear in the text too.
    const Json::Value* document = ModelValue(model, DocumentPath(name), channel);
    if (document == nullptr) return TR_ERR_NOT_SUPPORTED;
    *text = WriteJson(*document);
    return TR_NOERROR;
}

uint32_t SetDocument(Json::Value* model, const StructuredName& name, int channel, const std::string& text) {
    if (!ValidChannel(*model, name.scope, channel)) return TR_ERR_CHANNEL;
    Json::Value document;
    if (!ParseJson(text, &document) || !document.isObject()) return TR_ERR_PARAM;
    std::vector<std::pair<const FieldMap*, const Json::Value*>> given;
    for (const FieldMap& field : name.fields) {
        const Json::Value* value = Find(document, field.path);
        if (value == nullptr) continue;
        if (!Fits(field, *value)) return TR_ERR_PARAM;
        given.emplace_back(&field, value);
    }
    const std::string base = DocumentPath(name) + ".";
    std::set<std::string> writtenPaths;
    for (const auto& entry : given) {
        Json::Value* value = MutableModelValue(model, base + entry.first->path, channel);
        if (value != nullptr) *value = *entry.second;
        writtenPaths.insert(ModelPath(base + entry.first->path, channel));
    }
    SyncLinks(model, channel, writtenPaths);
    return TR_NOERROR;
}

uint32_t DocumentToStructure(const StructuredName& name, const std::string& text, uint8_t* structure,
                             uint32_t size) {
    if (structure == nullptr || size != name.size) return TR_ERR_PARAM;
    Json::Value document;
    if (!ParseJson(text, &document) || !document.isObject()) return TR_ERR_PARAM;
    // This first pass only validates, so the caller's structure stays untouched when the text is
    // refused.
    for (const FieldMap& field : name.fields) {
        const Json::Value* value = Find(document, field.path);
        if (value != nullptr && !Fits(field, *value)) return TR_ERR_PARAM;
    }
    std::memset(structure, 0, size);
    // Has to follow the memset, which would wipe the words, and precede the fields.
    PutSizeWords(name.sizeWords, structure, size);
    for (const FieldMap& field : name.fields) {
        const Json::Value* value = Find(document, field.path);
        if (value != nullptr) PutField(field, *value, structure);
    }
    return TR_NOERROR;
}

uint32_t StructureToDocument(const StructuredName& name, const uint8_t* structure, uint32_t size,
                             std::string* text) {
    if (structure == nullptr || size != name.size) return TR_ERR_PARAM;
    Json::Value document(Json::objectValue);
    for (const FieldMap& field : name.fields) {
        // Create builds the nested objects and arrays that a path such as "A[1].B" needs, starting
        // from the empty document.
        Json::Value* value = Create(&document, field.path);
        if (value != nullptr) *value = GetField(field, structure);
    }
    *text = WriteJson(document);
    return TR_NOERROR;
}

bool ParseJson(const std::string& text, Json::Value* value) {
    // The reader reports bad text through its return value but throws when the nesting passes its
    // depth limit; the catch turns that into false as well.
    try {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        return reader->parse(text.data(), text.data() + text.size(), value, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation makes jsoncpp write everything on one line.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace sim
}  // namespace trsdk
