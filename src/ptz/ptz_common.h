// What the PTZ operations share: the login check of the dispatchers and of
// the extended methods, the 8-bit route index, and the answer protocol of
// the extended methods.
#pragma once

#include <cstdint>
#include <string>

#include <json/json.h>

#include "frame/log.h"

namespace vexio {
namespace ptz {

// PTZ commands of the SDK that the handlers name.
constexpr uint32_t kSdkTour = 13;
constexpr uint32_t kSdkTourAdd = 36;
constexpr uint32_t kSdkTourRemove = 37;
constexpr uint32_t kSdkTourClear = 38;

// Route number (from 1) as the SDK's route index, computed in 8 bits.
inline uint8_t RouteIndex(uint32_t route) { return static_cast<uint8_t>(static_cast<uint8_t>(route) - 1); }

// The extended methods' answer protocol: write the answer (compact JSON text
// with a trailing line feed, or `text` as it is) into the host's buffer.
// *outputLen holds the buffer's size on entry and the text's length
// (without the NUL) afterwards. A buffer that cannot hold the text and its
// NUL: the level-5 line on behalf of `method`, `tooSmall` returned and the
// buffer untouched; otherwise the text and its NUL are copied and 0
// returned. *written (may be null) gets the text.
uint32_t AnswerText(const char* method, const std::string& text, char* output, uint32_t* outputLen,
                    uint32_t tooSmall);
uint32_t Answer(const char* method, const Json::Value& answer, char* output, uint32_t* outputLen, uint32_t tooSmall,
                std::string* written = nullptr);

// The "channel" of a request read as an integer; false when the member
// cannot be converted (a missing member reads 0).
bool ReadInt(const Json::Value& value, int32_t* out);
bool ReadFloat(const Json::Value& value, float* out);

}  // namespace ptz
}  // namespace vexio
