// Media on the simulated devices: stream profiles, the recordings of each
// channel and snapshots.
#include <algorithm>
#include <cstdio>

#include "media_time.h"
#include "sim_fleet.h"
#include "sim_media_picture.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Answers media calls from a device's settings: its stream profile, its recordings and a still
// picture. The calls that take a session follow it to its device under the fleet's lock and check
// the channel; listing files and encoding pictures happen after the lock is released. Without
// listed records, the recordings are computed from the clock at each search, so none are stored.
constexpr int64_t kRecordFileSeconds = 3600;
constexpr int64_t kRecordedDays = 3;

// Continuous recording: files of one hour over the last days, the newest
// one still growing up to now.
void ContinuousRecords(const SimMedia& media, int channel, int64_t now, std::vector<RecordFile>* out) {
    // The division rounds down to a full hour, so files keep their starts and names from one
    // search to the next. With now = 1000000, 740800 becomes 738000; 73 files follow, the last
    // from 997200 to now.
    const int64_t first = (now - kRecordedDays * 86400) / kRecordFileSeconds * kRecordFileSeconds;
    for (int64_t start = first; start < now; start += kRecordFileSeconds) {
        RecordFile file;
        file.channel = channel;
        file.start = start;
        file.end = std::min(start + kRecordFileSeconds, now);
        file.type = TR_RECORD_ALL;
        // Kilobits to kilobytes, multiplied in 64 bits: 1024 kbps over a full hour gives 460800
        // KB.
        file.sizeKB = static_cast<uint32_t>(static_cast<int64_t>(media.bitrateKbps) * (file.end - file.start) / 8);
        const TR_TIME t = media_time::FromSeconds(start);
        char name[64];
        // Channels count from 0 in the code and from 1 in the name, so channel 0 gives "ch01".
        std::snprintf(name, sizeof(name), "ch%02d_%04u%02u%02u_%02u%02u%02u.rec", channel + 1, t.dwYear, t.dwMonth,
                      t.dwDay, t.dwHour, t.dwMinute, t.dwSecond);
        file.name = name;
        out->push_back(std::move(file));
    }
}

// Continuous files carry TR_RECORD_ALL as their own type, so a search for another specific type
// does not match them.
bool TypeMatches(int searchType, int fileType) {
    if (searchType == TR_RECORD_ALL) return true;
    if (searchType == TR_RECORD_ANY_ALARM) return fileType == TR_RECORD_ALARM || fileType == TR_RECORD_MOTION;
    return searchType == fileType;
}

}  // namespace

bool Fleet::HasDevice(const std::string& address, int port) {
    // Checked before the cast, which would wrap 73536 to 8000 and find the wrong device.
    if (port < 0 || port > 65535) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices.count(DeviceKey(address, static_cast<uint16_t>(port))) != 0;
}

uint32_t Fleet::OpenMedia(uint64_t session, int channel, MediaProfile* profile) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto s = m_sessions.find(session);
    if (s == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
    const auto device = m_devices.find(s->second.device);
    if (device == m_devices.end()) return TR_ERR_INVALID_HANDLE;
    if (channel < 0 || channel >= device->second.facts.channels) return TR_ERR_CHANNEL;
    profile->fps = device->second.media.fps;
    profile->bitrateKbps = device->second.media.bitrateKbps;
    profile->filler = device->second.media.filler;
    return TR_NOERROR;
}

uint32_t Fleet::FindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end,
                            std::vector<RecordFile>* files) {
    SimMedia media;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto s = m_sessions.find(session);
        if (s == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
        const auto device = m_devices.find(s->second.device);
        if (device == m_devices.end()) return TR_ERR_INVALID_HANDLE;
        if (channel < 0 || channel >= device->second.facts.channels) return TR_ERR_CHANNEL;
        // Copied so that the listing, filtering and sorting below need no lock.
        media = device->second.media;
    }
    std::vector<RecordFile> all;
    if (media.recordsGiven) {
        all = media.records;
    } else {
        ContinuousRecords(media, channel, media_time::LocalNow(), &all);
    }
    // Reached only once the checks have passed; on an error the caller's list stays as it was.
    files->clear();
    for (RecordFile& file : all) {
        // Both ranges exclude their end: a file from 0 to 3600 matches a search starting at 3599
        // but not one starting at 3600. Matches are returned whole, not cut to the search range.
        if (file.channel == channel && file.start < end && file.end > start && TypeMatches(type, file.type)) {
            files->push_back(std::move(file));
        }
    }
    // Stable, so files with the same start keep the order in which they were listed.
    std::stable_sort(files->begin(), files->end(),
                     [](const RecordFile& a, const RecordFile& b) { return a.start < b.start; });
    return TR_NOERROR;
}

uint32_t Fleet::Snapshot(uint64_t session, int channel, int quality, int imageSize, std::vector<uint8_t>* jpeg) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto s = m_sessions.find(session);
        if (s == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
        const auto device = m_devices.find(s->second.device);
        if (device == m_devices.end()) return TR_ERR_INVALID_HANDLE;
        if (channel < 0 || channel >= device->second.facts.channels) return TR_ERR_CHANNEL;
        const std::vector<int>& failing = device->second.status.failingSnapshots;
        if (std::find(failing.begin(), failing.end(), channel) != failing.end()) return TR_ERR_SYSTEM;
    }
    if (quality < 1 || quality > 6) return TR_ERR_PARAM;
    int width = 704;
    int height = 576;
    switch (imageSize) {
        case 0:
            break;
        case 1:
            width = 352;
            height = 288;
            break;
        case 2:
            width = 1280;
            height = 720;
            break;
        default:
            return TR_ERR_PARAM;
    }
    // The picture of the channel's video at each key frame: the same for
    // every stream of the channel, whenever it started, and from one
    // snapshot to the next. Encoded without the fleet's lock: it takes a while.
    if (!EncodeTestPicture(channel, width, height, quality, jpeg)) return TR_ERR_SYSTEM;
    return TR_NOERROR;
}

}  // namespace sim
}  // namespace trsdk
