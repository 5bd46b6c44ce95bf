// Readable descriptions of the configuration records: for each read and
// write command of DeviceObject_GetConfigParam / DeviceObject_SetConfigParam,
// the record's fields by name, so `config get` prints a record as JSON and
// `config set` changes fields by name. Each area describes its records in a
// file of its own with VEXIO_PROBE_RECORD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace probe {

struct RecordField {
    enum class Kind : uint8_t { U8, U16, U32, I8, I16, I32, Text, Bytes };
    const char* name;
    uint32_t offset;
    Kind kind;
    uint32_t width;  // bytes of the field (of one element for `count` > 1)
    uint32_t count;  // elements of an array field; 1 for a single value
    // The range vexio_records.h documents for the field's values, where it
    // names one; a write outside it is refused before anything is sent.
    bool ranged = false;
    int64_t lo = 0;
    int64_t hi = 0;
};

struct RecordDescription {
    bool write;            // a write command's record (else a read's)
    int command;           // the command number
    const char* record;    // the record's type name, as in vexio_records.h
    uint32_t size;         // bytes of the record
    bool needsChannel;     // the read takes a channel (the extra argument, counted from 1)
    std::vector<RecordField> fields;
};

// The descriptions of every area, in the order they were registered.
const std::vector<RecordDescription>& RecordDescriptions();
const RecordDescription* FindRecordDescription(bool write, int command);

struct RecordRegistrar {
    explicit RecordRegistrar(RecordDescription description);
};

#define VEXIO_PROBE_JOIN2(a, b) a##b
#define VEXIO_PROBE_JOIN(a, b) VEXIO_PROBE_JOIN2(a, b)
// VEXIO_PROBE_RECORD(RecordDescription{false, 22, "VexioImageParam", sizeof(VexioImageParam), true,
//                    {VEXIO_PROBE_FIELD(VexioImageParam, wHue, U16), ...}});
#define VEXIO_PROBE_RECORD(...) \
    static const ::probe::RecordRegistrar VEXIO_PROBE_JOIN(g_probeRecord, __LINE__)(__VA_ARGS__)

#define VEXIO_PROBE_MEMBER_SIZE(T, member) static_cast<uint32_t>(sizeof(static_cast<T*>(nullptr)->member))
// A single number or a text field (the text takes the member's width).
#define VEXIO_PROBE_FIELD(T, member, kind)                                                                     \
    ::probe::RecordField {                                                                                     \
        #member, static_cast<uint32_t>(offsetof(T, member)), ::probe::RecordField::Kind::kind,                 \
            VEXIO_PROBE_MEMBER_SIZE(T, member), 1                                                              \
    }
// A number with the range vexio_records.h documents for it.
#define VEXIO_PROBE_RANGED(T, member, kind, low, high)                                                         \
    ::probe::RecordField {                                                                                     \
        #member, static_cast<uint32_t>(offsetof(T, member)), ::probe::RecordField::Kind::kind,                 \
            VEXIO_PROBE_MEMBER_SIZE(T, member), 1, true, (low), (high)                                         \
    }
// An array of `count` numbers of kind `kind`.
#define VEXIO_PROBE_ARRAY(T, member, kind, count)                                                              \
    ::probe::RecordField {                                                                                     \
        #member, static_cast<uint32_t>(offsetof(T, member)), ::probe::RecordField::Kind::kind,                 \
            VEXIO_PROBE_MEMBER_SIZE(T, member) / (count), (count)                                              \
    }

}  // namespace probe
