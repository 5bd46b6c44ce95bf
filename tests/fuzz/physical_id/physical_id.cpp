// Physical channel ids: the parser itself and the three exports that check
// an id before anything else (called without a device object, so that only
// the check runs).
#include <cstring>
#include <string>

#include "frame/device_object.h"
#include "fuzz_support.h"
#include "vexio/vexio_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string id(reinterpret_cast<const char*>(data), size);  // up to its first NUL as a C text
    int32_t channel = 0;
    if (vexio::ParsePhysicalId(id.c_str(), &channel)) {
        fuzz::Require(std::strchr(id.c_str(), '_') != nullptr, "a parsed id has an underscore");
    }

    const uint32_t byName = DeviceObject_SetChannelName(nullptr, id.c_str(), "name");
    char schedule[16];
    uint32_t scheduleLen = sizeof(schedule);
    const uint32_t byGet = DeviceObject_GetArmingSchedule(nullptr, id.c_str(), schedule, &scheduleLen);
    const uint32_t bySet = DeviceObject_SetArmingSchedule(nullptr, id.c_str(), "{}", 2);
    // All three judge the id alike: refused (0x81900017), or accepted and
    // then refused for the missing device object (0xFFFFFFFF).
    fuzz::Require(byName == byGet && byGet == bySet, "the exports agree on an id");
    fuzz::Require(byName == 0x81900017u || byName == 0xFFFFFFFFu, "an id is refused or accepted");
    fuzz::Require((byName == 0xFFFFFFFFu) == (vexio::ParsePhysicalId(id.c_str(), &channel) && channel >= 1),
                  "the exports accept exactly the ids that name a channel from 1");
    return 0;
}
