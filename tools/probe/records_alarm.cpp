// Readable descriptions of the alarm-detection records: read commands 11 to
// 26 and write commands 6 to 20.
#include "records.h"
#include "vexio/vexio_plugin.h"

namespace probe {
namespace {

// F and A are object-like macros: the preprocessor replaces the name, then rescans and finds a
// call of the longer macro with the parentheses that follow. They are undefined again at the end
// of the file, so each use, including those inside other macros, must be expanded before that
// point.
#define F VEXIO_PROBE_FIELD
#define A VEXIO_PROBE_ARRAY

// The read gets its channel as an extra argument (needsChannel is true), so wChannel is not listed
// as a field. The write below is the reverse: needsChannel is false and the channel travels in the
// record as wChannel. The per-channel pairs in this file follow this pattern.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_MOTION, "VexioMotionParam", sizeof(VexioMotionParam), true,
                                     {F(VexioMotionParam, wEnable, U16), F(VexioMotionParam, wSensitivity, U16)}});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_MOTION, "VexioMotionParam", sizeof(VexioMotionParam), false,
                                     {F(VexioMotionParam, wEnable, U16), F(VexioMotionParam, wSensitivity, U16),
                                      F(VexioMotionParam, wChannel, I16)}});
// The array macro gets the element width by dividing the member's size by the count, so the count
// must be the member's real element count. A U32 array of 8 elements takes 32 bytes, and 32 / 8
// gives the width 4; a count of 4 would give 8, which no longer fits the kind.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_MOTION_AREA, "VexioMotionAreaParam", sizeof(VexioMotionAreaParam), true,
                                     {F(VexioMotionAreaParam, wRows, U16), F(VexioMotionAreaParam, wCols, U16),
                                      A(VexioMotionAreaParam, dwRowBits, U32, VEXIO_MOTION_READ_ROWS)}});
// Unlike the other pairs here, the write has a record type of its own. It holds one U32 for each
// cell, listed as a single run of rows times columns values, where the read has one U32 for each
// row, so field names from the read do not carry over.
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_MOTION_AREA, "VexioMotionAreaSet", sizeof(VexioMotionAreaSet), false,
                                     {A(VexioMotionAreaSet, dwCells, U32, VEXIO_MOTION_SET_ROWS * VEXIO_MOTION_SET_COLS),
                                      F(VexioMotionAreaSet, wChannel, I16)}});
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_HIDE_ALARM, "VexioHideAlarmParam", sizeof(VexioHideAlarmParam), true,
                                     {F(VexioHideAlarmParam, wLevel, U16)}});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_HIDE_ALARM, "VexioHideAlarmParam", sizeof(VexioHideAlarmParam), false,
                                     {F(VexioHideAlarmParam, wLevel, U16), F(VexioHideAlarmParam, wChannel, I16)}});
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_VIDEO_LOST, "VexioVideoLostParam", sizeof(VexioVideoLostParam), true,
                                     {F(VexioVideoLostParam, wEnable, U16)}});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_VIDEO_LOST, "VexioVideoLostParam", sizeof(VexioVideoLostParam), false,
                                     {F(VexioVideoLostParam, wEnable, U16), F(VexioVideoLostParam, wChannel, I16)}});
// Registered for reading only; this file has no write for VexioHideParam.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_HIDE, "VexioHideParam", sizeof(VexioHideParam), true,
                                     {F(VexioHideParam, wHide, U16)}});

// Cover areas: left, top, right, bottom of each area, in the 352 x 288 space.
#define VEXIO_PROBE_AREA(i)                                                                                     \
    RecordField{"stArea[" #i "].wLeft", static_cast<uint32_t>(offsetof(VexioHideAreaParam, stArea) +           \
                                                              (i) * sizeof(VexioCoverArea)),                    \
                RecordField::Kind::I16, 2, 4}
// Each area is one array field, named after its first member but covering four 16-bit values, 8
// bytes from the start of the entry. Area 2 therefore starts at the offset of stArea plus 2 *
// sizeof(VexioCoverArea). This relies on the four values being adjacent and first in
// VexioCoverArea. All six areas are listed whatever wAreaCount holds.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_HIDE_AREA, "VexioHideAreaParam", sizeof(VexioHideAreaParam), true,
                                     {F(VexioHideAreaParam, wAreaCount, I16), VEXIO_PROBE_AREA(0), VEXIO_PROBE_AREA(1),
                                      VEXIO_PROBE_AREA(2), VEXIO_PROBE_AREA(3), VEXIO_PROBE_AREA(4),
                                      VEXIO_PROBE_AREA(5), F(VexioHideAreaParam, wWidth, U16),
                                      F(VexioHideAreaParam, wHeight, U16)}});
// The write lists the same count and areas, but has wChannel in place of wWidth and wHeight, which
// are described for the read alone.
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_HIDE_AREA, "VexioHideAreaParam", sizeof(VexioHideAreaParam), false,
                                     {F(VexioHideAreaParam, wAreaCount, I16), VEXIO_PROBE_AREA(0), VEXIO_PROBE_AREA(1),
                                      VEXIO_PROBE_AREA(2), VEXIO_PROBE_AREA(3), VEXIO_PROBE_AREA(4),
                                      VEXIO_PROBE_AREA(5), F(VexioHideAreaParam, wChannel, I16)}});
// Here needsChannel is false and no wChannel is listed: the read takes no channel at all.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_PTZ_PROTOCOL, "VexioPTZProtocolInfo", sizeof(VexioPTZProtocolInfo), false,
                                     {F(VexioPTZProtocolInfo, dwCount, U32), F(VexioPTZProtocolInfo, nProtocolAttr, I32),
                                      F(VexioPTZProtocolInfo, szName, Text)}});

// Alarm inputs: the switches, the PTZ links and each day's segments (begin
// hour, begin minute, end hour, end minute).
#define VEXIO_PROBE_LINK(k)                                                                                     \
    RecordField{"stPtzLink[" #k "].wType", static_cast<uint32_t>(offsetof(VexioAlarmInParam, stPtzLink) +      \
                                                                 (k) * sizeof(VexioAlarmPtzLink)),              \
                RecordField::Kind::U16, 2, 4}
// One use expands to three entries separated by commas, so it works only inside an initializer
// list. The text field takes the bare start of the day's entry as its offset and a fixed width of
// 16, so szDay must stay first in VexioAlarmDay; the other two add their own offsetof. Only
// segment 0 gets a field, as four U16 values.
#define VEXIO_PROBE_DAY(d)                                                                                       \
    RecordField{"stDay[" #d "].szDay", static_cast<uint32_t>(offsetof(VexioAlarmInParam, stDay) +                \
                                                             (d) * sizeof(VexioAlarmDay)),                        \
                RecordField::Kind::Text, 16, 1},                                                                  \
        RecordField{"stDay[" #d "].wSegmentCount",                                                                \
                    static_cast<uint32_t>(offsetof(VexioAlarmInParam, stDay) + (d) * sizeof(VexioAlarmDay) +      \
                                          offsetof(VexioAlarmDay, wSegmentCount)),                               \
                    RecordField::Kind::I16, 2, 1},                                                                \
        RecordField{"stDay[" #d "].stSegment[0]",                                                                 \
                    static_cast<uint32_t>(offsetof(VexioAlarmInParam, stDay) + (d) * sizeof(VexioAlarmDay) +      \
                                          offsetof(VexioAlarmDay, stSegment)),                                   \
                    RecordField::Kind::U16, 2, 4}
// The part shared by the read and the write: 6 single fields, 4 links and 7 days of 3 fields each,
// 31 in all. A field added here appears in both directions, so one that belongs to a single
// direction goes in the registration itself.
#define VEXIO_PROBE_ALARM_IN_FIELDS                                                                              \
    F(VexioAlarmInParam, wContactType, U16), F(VexioAlarmInParam, wEnable, U16),                                 \
        F(VexioAlarmInParam, wHandleBit8, U16), F(VexioAlarmInParam, wHandleBit0, U16),                          \
        F(VexioAlarmInParam, wHandleBit3, U16), F(VexioAlarmInParam, wVideoInNum, I16), VEXIO_PROBE_LINK(0),     \
        VEXIO_PROBE_LINK(1), VEXIO_PROBE_LINK(2), VEXIO_PROBE_LINK(3), VEXIO_PROBE_DAY(0), VEXIO_PROBE_DAY(1),   \
        VEXIO_PROBE_DAY(2), VEXIO_PROBE_DAY(3), VEXIO_PROBE_DAY(4), VEXIO_PROBE_DAY(5), VEXIO_PROBE_DAY(6)
// Adds szName and wAlarmOutNum to the shared 31 fields, 33 in all. The write leaves both out, so
// they have no name to be set by there.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_ALARM_IN, "VexioAlarmInParam", sizeof(VexioAlarmInParam), true,
                                     {F(VexioAlarmInParam, szName, Text), VEXIO_PROBE_ALARM_IN_FIELDS,
                                      F(VexioAlarmInParam, wAlarmOutNum, U16)}});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_ALARM_IN, "VexioAlarmInParam", sizeof(VexioAlarmInParam), false,
                                     {VEXIO_PROBE_ALARM_IN_FIELDS, F(VexioAlarmInParam, wChannel, I16)}});
// Not tied to a channel in either direction. The read lists five fields; the write below lists
// three of them, without wHandleBit7 and wAlarmOutNum.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_EXCEPTION, "VexioExceptionParam", sizeof(VexioExceptionParam), false,
                                     {F(VexioExceptionParam, wHandleBit8, U16), F(VexioExceptionParam, wHandleBit0, U16),
                                      F(VexioExceptionParam, wHandleBit7, U16), F(VexioExceptionParam, wHandleBit3, U16),
                                      F(VexioExceptionParam, wAlarmOutNum, U16)}});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_EXCEPTION, "VexioExceptionParam", sizeof(VexioExceptionParam), false,
                                     {F(VexioExceptionParam, wHandleBit8, U16), F(VexioExceptionParam, wHandleBit0, U16),
                                      F(VexioExceptionParam, wHandleBit3, U16)}});

#undef F
#undef A

}  // namespace
}  // namespace probe
