// Small helpers shared by the readers of fleet-document keys.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace trsdk {
namespace sim {

// Record why device `index` is malformed; always false.
inline bool FailDevice(int index, const std::string& why, std::string* reason) {
    std::ostringstream text;
    text << "device " << index << ": " << why;
    *reason = text.str();
    return false;
}

// A JSON integer within [lo, hi].
inline bool WholeNumber(const Json::Value& v, int64_t lo, int64_t hi, int64_t* out) {
    if (!v.isNumeric() || !v.isIntegral() || !v.isInt64() || v.asInt64() < lo || v.asInt64() > hi) return false;
    *out = v.asInt64();
    return true;
}

}  // namespace sim
}  // namespace trsdk
