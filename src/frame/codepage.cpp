// Texts between the system code page (device structures) and UTF-8 (host).
#include "codepage.h"

#include "platform.h"

namespace vexio {

int AnsiToUtf8(const char* src, int32_t srcLen, char* dst, uint32_t dstSize) {
    if (src == nullptr || dst == nullptr || srcLen == 0 || dstSize == 0) return -1;
    return platform::SystemToUtf8(src, dst, dstSize);
}

int Utf8ToAnsi(const char* src, int32_t srcLen, char* dst, uint32_t dstSize) {
    if (src == nullptr || dst == nullptr || srcLen == 0 || dstSize == 0) return -1;
    return platform::Utf8ToSystem(src, dst, dstSize);
}

}  // namespace vexio
