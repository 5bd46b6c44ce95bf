// The device's talk-format answer as the voice type reads it: any block and
// returned length give one of the known voice types.
#include <cstring>

#include "events/device_info.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const int returned = static_cast<int>(in.U32());
    TR_TALK_FORMAT_LIST formats;
    std::memset(&formats, 0, sizeof(formats));
    const size_t rest = in.restSize();
    if (rest > 0) std::memcpy(&formats, in.rest(), rest < sizeof(formats) ? rest : sizeof(formats));
    const int32_t type = vexio::VoiceTypeFromTalkFormats(formats, returned);
    fuzz::Require(type == -1 || type == 1 || type == 2 || type == 6, "a known voice type or -1");
    return 0;
}
