// Conversions between the system code page and UTF-8.
#pragma once

#include <cstdint>

namespace vexio {

// Both return the bytes written including the NUL, or -1; on -1 the
// destination is left untouched. srcLen only matters when it is 0.
int AnsiToUtf8(const char* src, int32_t srcLen, char* dst, uint32_t dstSize);
int Utf8ToAnsi(const char* src, int32_t srcLen, char* dst, uint32_t dstSize);

}  // namespace vexio
