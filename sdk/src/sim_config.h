// The configuration of a simulated device: one model of its facts, and the
// two views a real device offers of it.
//
// The model is a JSON value per device:
//   {"device": {...device-wide facts...}, "channels": [{...}, {...}, ...]}
// with one object per video channel. Structured documents live in it under
// their configuration names ("device.Network", "channel.ChannelTitle", ...),
// in the shape the structured calls exchange; facts that only the binary
// commands carry live beside them.
//
// Views, each a table of fields (path, offset, type):
// - binary commands (TR_GetDevConfig / TR_SetDevConfig, TR_GetConfig /
//   TR_SetConfig): a fixed-size structure per command; each field names the
//   model path of its fact. A path starts with "device.", "channel." (the
//   channel the command is given) or "channels[n].";
// - structured names (TR_GetNewDevConfig / TR_SetNewDevConfig move the
//   document as JSON text; TR_ParseData / TR_PacketData convert between the
//   text and the name's structure): each field names its path inside the
//   document.
// A binary field and a structured field that name the same model path are the
// same fact seen through both views.
//
// Areas add their tables in their own files (sim_config_*.cpp); the list of
// areas is in sim_config.cpp.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trsdk {
namespace sim {

struct SimDevice;

enum class FieldType : uint8_t {
    U8,
    U16,
    U32,
    I8,
    I16,
    I32,
    Bool8,   // one byte 0/1 <-> true/false
    Bool32,  // 32-bit 0/1 <-> true/false
    Text,    // `width` bytes in the system code page, NUL-terminated unless full <-> UTF-8 text
    F64,     // 64-bit floating point <-> any JSON number
    U8Array,   // `width` bytes <-> an array of `width` numbers
    I32Array,  // `width` signed 32-bit values <-> an array of `width` numbers
};

struct FieldMap {
    std::string path;
    uint32_t offset = 0;
    FieldType type = FieldType::U8;
    uint32_t width = 0;  // Text: bytes of the field; arrays: their numbers
};

// A field of a structure, by member name: TRSIM_FIELD("device.System.DeviceType",
// TR_DEV_DEVICE_CFG, byDevType, U8); a text field takes the member's width.
#define TRSIM_FIELD(path, type, member, kind) \
    ::trsdk::sim::FieldMap { path, static_cast<uint32_t>(offsetof(type, member)), ::trsdk::sim::FieldType::kind, 0 }
#define TRSIM_TEXT(path, type, member)                                                                  \
    ::trsdk::sim::FieldMap {                                                                            \
        path, static_cast<uint32_t>(offsetof(type, member)), ::trsdk::sim::FieldType::Text,            \
            static_cast<uint32_t>(sizeof(static_cast<type*>(nullptr)->member))                          \
    }

// An array field of `count` numbers from a member on:
// TRSIM_ARRAY("channel.Motion.Grid[#]", T, byDetected[0], U8Array, 32).
#define TRSIM_ARRAY(path, type, member, kind, count)                                                \
    ::trsdk::sim::FieldMap {                                                                        \
        path, static_cast<uint32_t>(offsetof(type, member)), ::trsdk::sim::FieldType::kind, (count) \
    }

// `count` copies of `rows` at offset + i * stride (i from 0), with every "#"
// in their paths replaced by first + i.
std::vector<FieldMap> Repeat(const std::vector<FieldMap>& rows, int count, uint32_t offset, uint32_t stride,
                             int first = 0);

enum class Scope : uint8_t {
    Device,   // channel -1 (any other channel number is accepted and ignored)
    Channel,  // a channel from 0 below the device's channel count
};

// A 32-bit word that a structure always carries (its size, the sizes of its
// entries): written into every structure a view produces.
struct SizeWord {
    uint32_t offset;
    uint32_t value;
};

struct BinaryCommand {
    const char* family;  // "DevConfig" (TR_GetDevConfig / TR_SetDevConfig) or "Config" (TR_GetConfig / TR_SetConfig)
    uint32_t command;
    uint32_t size;       // of one structure
    Scope scope;
    // A per-channel command given channel -1 answers every channel's
    // structure, one after the other (size times the channel count).
    bool allChannels;
    std::vector<SizeWord> sizeWords;
    std::vector<FieldMap> fields;  // model paths
};

struct StructuredName {
    const char* name;  // "ChannelTitle", "Network", ...
    uint32_t size;     // of its structure (TR_ParseData / TR_PacketData)
    Scope scope;
    std::vector<SizeWord> sizeWords;
    std::vector<FieldMap> fields;  // paths inside the document
};

// Model defaults that depend on the device (its address, its counts, ...);
// run when a device is made, after every table's fields got their zero
// default and before the fleet document's "config" overrides.
using ConfigSeeder = void (*)(const SimDevice& device, Json::Value* model);

// Two model paths that hold one fact where the views keep it in two places
// (a document's entry and the binary structure's own field): a write to
// either is copied to the other. The model is built with `mirror` taken
// from `primary`.
struct FactLink {
    std::string primary;
    std::string mirror;
};

// A state block of TR_QueryDevState that carries size words.
struct StateBlock {
    int type;       // TR_DEVSTATE_*
    uint32_t size;  // of the block
    std::vector<SizeWord> sizeWords;
};

struct ConfigTables {
    std::vector<BinaryCommand> commands;
    std::vector<StructuredName> names;
    std::vector<ConfigSeeder> seeders;
    std::vector<FactLink> links;
    std::vector<StateBlock> states;
};

// Every area's tables, built once.
const ConfigTables& Tables();

const BinaryCommand* FindCommand(const char* family, uint32_t command);
const StructuredName* FindName(const std::string& name);
const StateBlock* FindState(int type);

// ---- size words ----
// Whether a caller's structures carry their size words: `size` bytes from
// `structures`, one structure every `stride` bytes (several for an
// all-channels command), each with every word of `words` at its value. A
// structure with a wrong word is refused (TR_ERR_PARAM) by every call that
// takes it, before any device traffic; a null buffer holds no words to check.
bool SizeWordsHold(const std::vector<SizeWord>& words, const void* structures, uint32_t size, uint32_t stride);

// ---- the model ----
// A device's model with every table's fields at their defaults, the
// seeders' values, then `overrides` (the fleet document's "config" object,
// or null) merged in: an override must name a fact the model has, with a
// value of the same kind. False with the reason.
bool BuildModel(const SimDevice& device, const Json::Value* overrides, Json::Value* model, std::string* reason);

// The device's model (SimDevice::config), built from the device's facts the
// first time it is needed. With the fleet's lock held.
Json::Value& DeviceModel(SimDevice& device);
// The model as far as the seeders fill it (no table defaults, no
// overrides): what a reader of a few seeded facts takes from a device whose
// model is not built yet, instead of building it.
Json::Value SeededModel(const SimDevice& device);

// The model value at a path, or null (the path does not exist). "channel."
// paths resolve against `channel` (counted from 0).
const Json::Value* ModelValue(const Json::Value& model, const std::string& path, int channel = -1);
Json::Value* MutableModelValue(Json::Value* model, const std::string& path, int channel = -1);

// ---- the binary view ----
// Each returns 0 or the SDK error number. `size` must be the command's
// structure size (times the channel count for an all-channels read).
uint32_t ReadBinary(const Json::Value& model, const BinaryCommand& command, int channel, uint32_t size,
                    std::vector<uint8_t>* out);
uint32_t WriteBinary(Json::Value* model, const BinaryCommand& command, int channel, const std::vector<uint8_t>& in);

// ---- the structured view (device side) ----
uint32_t GetDocument(const Json::Value& model, const StructuredName& name, int channel, std::string* text);
// Fields the text names replace the model's; members the name does not know
// are ignored. A malformed text, or a field of the wrong kind, is refused and
// nothing changes.
uint32_t SetDocument(Json::Value* model, const StructuredName& name, int channel, const std::string& text);

// ---- the structure codec (TR_ParseData / TR_PacketData) ----
// text -> structure of exactly name.size bytes; members missing from the
// text stay zero.
uint32_t DocumentToStructure(const StructuredName& name, const std::string& text, uint8_t* structure,
                             uint32_t size);
// structure -> text of every field of the name.
uint32_t StructureToDocument(const StructuredName& name, const uint8_t* structure, uint32_t size,
                             std::string* text);

// Parse a JSON text strictly; false for anything else (never throws).
bool ParseJson(const std::string& text, Json::Value* value);
std::string WriteJson(const Json::Value& value);

// ---- areas ----
void AddBaseConfig(ConfigTables* tables);
void AddStatusConfig(ConfigTables* tables);
void AddPtzConfig(ConfigTables* tables);  // sim_config_ptz.cpp
// DNS, DDNS, NTP and the channel title command (sim_config_net.cpp).
void AddNetConfig(ConfigTables* tables);
// Device information, encoding and picture: daylight saving, text overlays,
// "Encode" and "VideoColor" (sim_config_enc.cpp).
void AddEncodeConfig(ConfigTables* tables);

// ---- alarm detection and record schedules ----
// (sim_config_alarm.cpp, sim_config_record.cpp)
void AddAlarmConfig(ConfigTables* tables);
void AddRecordConfig(ConfigTables* tables);
// The week of TR_TSECT sections at `offset` (7 days, Sunday first, of 6
// sections), as the paths "<prefix>TimeSection[day][section]": arrays of the
// seven values [flag, begin hour, minute, second, end hour, minute, second].
// A "#" in the prefix is left for Repeat.
std::vector<FieldMap> WeekFields(const std::string& prefix, uint32_t offset);

}  // namespace sim
}  // namespace trsdk
