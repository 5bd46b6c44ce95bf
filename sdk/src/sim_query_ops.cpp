// The state and information queries of the simulated devices.
#include <algorithm>
#include <cstring>

#include "sdk_codepage.h"
#include "sim_config.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// ---- TR_QueryDevState ----
uint32_t SoftwareVersion(OpContext& context) {
    // The braces make the value handed to ReplyWith exactly an int32_t, and a fact of a wider type
    // would not compile here instead of being cut silently.
    ReplyWith(context, int32_t{context.device.facts.softwareVersion});
    return TR_NOERROR;
}

uint32_t DeviceType(OpContext& context) {
    TR_DEV_TYPE_INFO info{};
    const std::string& model = context.device.facts.model;
    // At most one byte less than the field is copied, so the zeroed structure leaves a closing NUL
    // even when the model text is too long and gets cut.
    std::memcpy(info.szDevType, model.data(), std::min(model.size(), sizeof(info.szDevType) - 1));
    ReplyWith(context, info);
    return TR_NOERROR;
}

uint32_t Online(OpContext& context) {
    ReplyWith(context, int32_t{1});  // it answered
    return TR_NOERROR;
}

uint32_t TalkFormats(OpContext& context) {
    TR_TALK_FORMAT_LIST list{};
    const std::vector<uint32_t>& formats = context.device.info.talkFormats;
    // The device may list more formats than the answer has places for; the extra ones are dropped
    // and nSupportNum counts just the entries filled in.
    const size_t count = std::min<size_t>(formats.size(), TR_MAX_TALK_FORMATS);
    list.nSupportNum = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i) {
        list.stFormats[i].dwEncodeType = formats[i];
        list.stFormats[i].nAudioBit = 16;
        list.stFormats[i].dwSampleRate = 8000;
    }
    ReplyWith(context, list);
    return TR_NOERROR;
}

uint32_t ChannelCounts(OpContext& context) {
    TR_CHANNEL_COUNT_STATE state{};
    state.dwSize = sizeof(state);
    // Each count block carries its own dwSize besides that of the outer structure. The total
    // equals the local count and the maximum equals the current one, so a device with 8 channels
    // answers 8 in all four fields.
    const auto fill = [](TR_CHANNEL_COUNT* counts, int local) {
        counts->dwSize = sizeof(*counts);
        counts->nMaxTotal = local;
        counts->nCurTotal = local;
        counts->nMaxLocal = local;
        counts->nCurLocal = local;
    };
    fill(&state.stVideo, context.device.facts.channels);
    fill(&state.stAudio, context.device.audioChannels);
    ReplyWith(context, state);
    return TR_NOERROR;
}

// ---- TR_QuerySystemInfo ----
uint32_t Ability(OpContext& context) {
    // The ability code is used as an index of a 32-bit word, not as a byte offset, in an answer of
    // 2048 bytes or 512 words. Abilities without an assignment here read as 0.
    uint32_t words[2048 / 4] = {};
    words[TR_ABILITY_JSON_CONFIG] = context.device.facts.structuredConfig ? 1 : 0;
    ReplyWith(context, words);
    return TR_NOERROR;
}

// ---- TR_QueryChannelName: one slot per channel, as many as the caller holds ----
uint32_t ChannelNames(OpContext& context) {
    const Json::Value& model = DeviceModel(context.device);
    const Json::Value* channels = ModelValue(model, "channels");
    const uint32_t count = channels != nullptr ? channels->size() : 0;
    // The division rounds down, so a slot that the caller can hold only in part is left out: room
    // for two and a half slots gives two names.
    const uint32_t fits = std::min(count, context.request.answerSize / TR_CHANNEL_NAME_SLOT);
    std::vector<uint8_t>& out = context.reply.payload;
    // Zero filling pads short names, and a channel without a configured name keeps an empty slot,
    // so that later names stay at their channel's position.
    out.assign(static_cast<size_t>(fits) * TR_CHANNEL_NAME_SLOT, 0);
    for (uint32_t c = 0; c < fits; ++c) {
        const Json::Value* name = ModelValue(model, "channel.ChannelTitle.Name", static_cast<int>(c));
        const std::string text = SystemFromUtf8(name != nullptr ? name->asString() : std::string());
        std::memcpy(out.data() + c * TR_CHANNEL_NAME_SLOT, text.data(),
                    std::min<size_t>(text.size(), TR_CHANNEL_NAME_SLOT));
    }
    return TR_NOERROR;
}

const OpRow kRows[] = {
    {"TR_QueryDevState", TR_DEVSTATE_SOFTWARE, &SoftwareVersion},
    {"TR_QueryDevState", TR_DEVSTATE_TYPE, &DeviceType},
    {"TR_QueryDevState", TR_DEVSTATE_ONLINE, &Online},
    {"TR_QueryDevState", TR_DEVSTATE_TALK_FORMATS, &TalkFormats},
    {"TR_QueryDevState", TR_DEVSTATE_CHANNEL_COUNT, &ChannelCounts},
    {"TR_QuerySystemInfo", TR_SYSINFO_ABILITY, &Ability},
    {"TR_QueryChannelName", kAnyType, &ChannelNames},
};

}  // namespace

OpTable QueryOperations() { return MakeOpTable(kRows); }

}  // namespace sim
}  // namespace trsdk
