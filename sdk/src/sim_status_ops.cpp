// The status queries of the simulated devices: disks and SD cards, alarm
// inputs, video loss, recording, camera connections, and the answer to a
// LAN search.
#include <algorithm>
#include <cstring>

#include "media_time.h"
#include "sim_config.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Takes a channel counted from 0, as ReadChannels stores the list, though the fleet description
// counts from 1.
bool LostVideo(const SimDevice& device, int channel) {
    const std::vector<int>& lost = device.status.videoLoss;
    return std::find(lost.begin(), lost.end(), channel) != lost.end();
}

// ---- TR_QueryDevState ----
uint32_t DiskStates(OpContext& context, const std::vector<SimDisk>& disks) {
    TR_DEV_DISK_STATE state{};
    // A device may be described with up to 255 disks; those beyond the answer's array are left
    // out, and dwDiskNum counts only the ones written.
    const size_t count = std::min<size_t>(disks.size(), TR_MAX_DISK_STATES);
    state.dwDiskNum = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i) {
        state.stDisks[i].dwVolume = disks[i].capacityMB;
        state.stDisks[i].dwFreeSpace = disks[i].freeMB;
        state.stDisks[i].byStatus = disks[i].state;
    }
    ReplyWith(context, state);
    return TR_NOERROR;
}

uint32_t Disks(OpContext& context) { return DiskStates(context, context.device.status.disks); }
uint32_t SdCards(OpContext& context) { return DiskStates(context, context.device.status.sdCards); }

uint32_t AlarmInputs(OpContext& context) {
    TR_ALARM_INPUT_STATE state{};
    const std::vector<int32_t>& inputs = context.device.status.alarmInputs;
    state.dwSize = sizeof(state);
    state.dwAlarmInCount = static_cast<uint32_t>(inputs.size());
    // The second bound keeps the writes inside nState when a device has more inputs than the
    // structure holds.
    for (size_t i = 0; i < inputs.size() && i < TR_MAX_ALARM_STATES; ++i) state.nState[i] = inputs[i];
    ReplyWith(context, state);
    return TR_NOERROR;
}

uint32_t VideoLost(OpContext& context) {
    TR_VIDEO_LOST_STATE state{};
    state.dwSize = sizeof(state);
    state.dwChannelCount = context.device.facts.channels;
    for (int channel : context.device.status.videoLoss) {
        // One bit for each channel, 32 to a word: channel 37 is bit 5 of word 1. The range test
        // keeps the index inside dwMask.
        if (channel >= 0 && channel < TR_VIDEO_LOST_WORDS * 32) state.dwMask[channel / 32] |= 1u << (channel % 32);
    }
    ReplyWith(context, state);
    return TR_NOERROR;
}

// ---- TR_QueryRecordState: a channel records while one of its recordings
// covers the present (always, for a device that records continuously) ----
uint32_t RecordState(OpContext& context) {
    const SimDevice& device = context.device;
    // The answer is one byte for each channel, so the caller's size in bytes is also the number of
    // channels that fit.
    const size_t count = std::min<size_t>(device.facts.channels, context.request.answerSize);
    const int64_t now = media_time::LocalNow();
    std::vector<uint8_t>& out = context.reply.payload;
    out.assign(count, 0);
    for (size_t c = 0; c < count; ++c) {
        // Without a given list of recordings the device counts as recording all the time, and the
        // loop below cannot turn that off. With a list, even an empty one, a channel starts as not
        // recording.
        bool recording = !device.media.recordsGiven;
        for (const RecordFile& file : device.media.records) {
            // The start belongs to the recording and the end does not: a file from 100 to 200
            // covers 199 but not 200. Files that follow each other directly therefore leave no
            // gap.
            if (file.channel == static_cast<int>(c) && file.start <= now && now < file.end) recording = true;
        }
        out[c] = recording ? 1 : 0;
    }
    return TR_NOERROR;
}

// ---- TR_QueryDevInfo: one entry per channel asked for; a camera whose
// video is lost is not connected ----
uint32_t CameraStates(OpContext& context) {
    const std::vector<uint8_t>& payload = context.request.payload;
    TR_IN_CAMERA_STATE in{};
    // The size must match exactly, as the structure is copied whole from the payload.
    if (payload.size() != sizeof(in)) return TR_ERR_PARAM;
    std::memcpy(&in, payload.data(), sizeof(in));
    const int channels = context.device.facts.channels;
    std::vector<int> asked;
    // Asking for all channels takes precedence; the count and the list in the request are then not
    // looked at.
    if (in.bAllChannel != 0) {
        for (int c = 0; c < channels; ++c) asked.push_back(c);
    } else {
        // The count comes from the request, so it is bounded before it is used to index nChannels.
        if (in.nChannelCount < 0 || in.nChannelCount > 1024) return TR_ERR_PARAM;
        for (int i = 0; i < in.nChannelCount; ++i) {
            if (in.nChannels[i] < 0 || in.nChannels[i] >= channels) return TR_ERR_CHANNEL;
            asked.push_back(in.nChannels[i]);
        }
    }
    std::vector<uint8_t>& out = context.reply.payload;
    out.assign(asked.size() * sizeof(TR_CAMERA_STATE_INFO), 0);
    for (size_t i = 0; i < asked.size(); ++i) {
        TR_CAMERA_STATE_INFO entry{};
        entry.nChannel = asked[i];
        entry.emConnectionState =
            LostVideo(context.device, asked[i]) ? TR_CAMERA_STATE_UNCONNECTED : TR_CAMERA_STATE_CONNECTED;
        // Copied as bytes, because the payload is a byte vector and its entries are not accessed
        // through a structure pointer.
        std::memcpy(out.data() + i * sizeof(entry), &entry, sizeof(entry));
    }
    return TR_NOERROR;
}

// ---- TR_SearchDevices: the device's own entry. Texts fill their fields,
// without a NUL when they fill them whole. ----
void PutText(const Json::Value& model, const char* path, char* field, size_t width) {
    // A missing value, or one that is not a text, copies nothing and leaves the field as the
    // caller prepared it, which for SearchEntry is all zeros.
    const Json::Value* value = ModelValue(model, path);
    const std::string text = value != nullptr && value->isString() ? value->asString() : std::string();
    std::memcpy(field, text.data(), std::min(text.size(), width));
}

uint32_t SearchEntry(OpContext& context) {
    const SimDevice& device = context.device;
    TR_DEVICE_NET_INFO entry{};
    std::memcpy(entry.szIP, device.address.data(), std::min(device.address.size(), sizeof(entry.szIP)));
    entry.nPort = device.port;
    // A search reaches every device: one whose model is not built yet answers
    // from what its model would be seeded with.
    const Json::Value seeded = device.config.isNull() ? SeededModel(device) : Json::Value();
    // Refers to one of two objects without copying the configuration, so `seeded` has to outlive
    // it. The seeded model stays local: answering a search does not build the device's
    // configuration.
    const Json::Value& model = device.config.isNull() ? seeded : device.config;
    PutText(model, "device.Net.Ethernet.SubnetMask", entry.szSubmask, sizeof(entry.szSubmask));
    PutText(model, "device.Net.Ethernet.Gateway", entry.szGateway, sizeof(entry.szGateway));
    PutText(model, "device.Net.Ethernet.MacAddress", entry.szMac, sizeof(entry.szMac));
    const std::string& series = device.status.series;
    std::memcpy(entry.szDeviceType, series.data(), std::min(series.size(), sizeof(entry.szDeviceType)));
    ReplyWith(context, entry);
    return TR_NOERROR;
}

// The rows with kAnyType belong to handlers that do not look at the request's type. Disks and SD
// cards have separate rows because each type selects another list.
const OpRow kRows[] = {
    {"TR_QueryDevState", TR_DEVSTATE_DISK, &Disks},
    {"TR_QueryDevState", TR_DEVSTATE_SD_CARD, &SdCards},
    {"TR_QueryDevState", TR_DEVSTATE_ALARM, &AlarmInputs},
    {"TR_QueryDevState", TR_DEVSTATE_VIDEOLOST, &VideoLost},
    {"TR_QueryRecordState", kAnyType, &RecordState},
    {"TR_QueryDevInfo", NET_QUERY_GET_CAMERA_STATE, &CameraStates},
    {"TR_SearchDevices", kAnyType, &SearchEntry},
};

}  // namespace

OpTable StatusOperations() { return MakeOpTable(kRows); }

}  // namespace sim
}  // namespace trsdk
