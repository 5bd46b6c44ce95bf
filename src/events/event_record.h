// Filling the host's event record: shared by the alarm translation and the
// connection events.
#pragma once

#include <cstdint>

#include "vexio/vexio_records.h"

namespace vexio {

// Word at offset 10288 of the record.
constexpr uint32_t kEventSourceAlarm = 3;
constexpr uint32_t kEventSourceConnection = 0;
// Word at offset 10292.
constexpr uint32_t kEventLevel = 5;

// The local time of now, the source word and the level word; the two words
// that carry nothing are 0. The type and the text are the caller's.
void StampEventRecord(VexioEventRecord* record, uint32_t source);

// Copy text into the text field over its full length: cut to leave room for
// the terminating NUL, the rest of the field NUL-filled.
void SetEventText(VexioEventRecord* record, const char* text);

}  // namespace vexio
