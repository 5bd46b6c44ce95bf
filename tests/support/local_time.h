// The machine's local time as the host's time record, for the programs
// that load the module and ask for recordings (Linux only).
#pragma once

#include <cstdint>
#include <ctime>

#include "vexio/vexio_records.h"

inline VexioTime LocalVexioTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return VexioTime{static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                     static_cast<uint32_t>(tm.tm_mday), static_cast<uint32_t>(tm.tm_hour),
                     static_cast<uint32_t>(tm.tm_min), static_cast<uint32_t>(tm.tm_sec)};
}
