// Device information helpers that read SDK answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trnetsdk.h"

namespace vexio {

// The talk voice type of a TR_DEVSTATE_TALK_FORMATS answer of `returned`
// bytes: the first of formats 2, 4 and 5 (voice types 2, 1 and 6) among the
// answer's entries; -1 for an answer of another length, without entries or
// without a known format.
int32_t VoiceTypeFromTalkFormats(const TR_TALK_FORMAT_LIST& formats, int returned);

}  // namespace vexio
