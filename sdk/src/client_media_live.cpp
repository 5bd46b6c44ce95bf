// Live streams: TR_RealPlayEx, TR_SetRealDataCallBackEx, TR_StopRealPlay and
// TR_MakeKeyFrame.
#include <algorithm>
#include <cinttypes>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "client.h"
#include "client_calls.h"
#include "client_log.h"
#include "client_media.h"
#include "client_media_packets.h"
#include "trnetsdk.h"

namespace trsdk {
namespace media {
namespace {

class LiveStream final : public Stream {
public:
    LiveStream(TR_HANDLE login, int channel, int fps, int bitrateKbps, Clock::time_point start,
               std::shared_ptr<LiveCounters> counters)
        : m_login(login),
          m_channel(channel),
          m_fps(fps),
          m_start(start),
          m_packets(fps, bitrateKbps),
          m_counters(std::move(counters)) {}

    TR_HANDLE login() const { return m_login; }
    int channel() const { return m_channel; }

    void SetCallback(fRealDataCallBackEx cb, void* user) {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        m_cb = cb;
        m_user = user;
    }
    void RequestKeyFrame() { m_keyRequested.store(true); }
    void SetHandle(TR_HANDLE handle) { m_handle = handle; }

    Clock::time_point Step(Clock::time_point) override {
        fRealDataCallBackEx cb = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            cb = m_cb;
            user = m_user;
        }
        const uint32_t channel = static_cast<uint32_t>(m_channel);
        if (!m_headSent) {
            // A stream begins with its head: a packet of another data type.
            m_headSent = true;
            const uint32_t length = m_packets.Make(channel, m_sideSequence++, 0, false, PacketBuffer::kSideBytes);
            if (cb != nullptr) cb(m_handle, TR_DATA_SIDE, m_packets.data(), length, 0, user);
            return m_start;
        }
        const uint64_t sequence = m_sequence++;
        const bool key = sequence % static_cast<uint64_t>(m_fps) == 0 || m_keyRequested.exchange(false);
        const uint64_t timeMs = sequence * 1000 / static_cast<uint64_t>(m_fps);
        const uint32_t length = m_packets.Make(channel, sequence, timeMs, key, m_packets.FrameBytes(key));
        if (cb != nullptr) {
            m_counters->packets.fetch_add(1, std::memory_order_relaxed);
            m_counters->bytes.fetch_add(length, std::memory_order_relaxed);
            cb(m_handle, TR_DATA_STREAM, m_packets.data(), length, 0, user);
            // Now and then the device sends an audio description as well.
            if ((sequence + 1) % (static_cast<uint64_t>(m_fps) * 2) == 0 && !stopped.load()) {
                const uint32_t side = m_packets.Make(channel, m_sideSequence++, timeMs, false, PacketBuffer::kSideBytes);
                cb(m_handle, TR_DATA_SIDE, m_packets.data(), side, 0, user);
            }
        }
        // Frame n is due n / fps after the start: no drift, and a stream
        // that fell behind catches up.
        return m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
                             static_cast<int64_t>(m_sequence) * 1000000 / m_fps));
    }

private:
    const TR_HANDLE m_login;
    const int m_channel;
    const int m_fps;
    const Clock::time_point m_start;
    TR_HANDLE m_handle = 0;
    PacketBuffer m_packets;  // below: only the stream thread touches these
    uint64_t m_sequence = 0;
    uint64_t m_sideSequence = 0;
    bool m_headSent = false;
    std::atomic<bool> m_keyRequested{false};
    std::shared_ptr<LiveCounters> m_counters;
    std::mutex m_cbMutex;  // guards the callback and its user value
    fRealDataCallBackEx m_cb = nullptr;
    void* m_user = nullptr;
};

struct LiveTable {
    std::mutex mutex;
    std::map<TR_HANDLE, std::shared_ptr<LiveStream>> streams;
};

LiveTable& Streams() {
    static LiveTable* table = new LiveTable();
    return *table;
}

std::shared_ptr<LiveStream> FindStream(TR_HANDLE handle) {
    LiveTable& table = Streams();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.streams.find(handle);
    return it != table.streams.end() ? it->second : nullptr;
}

TR_BOOL Fail(uint32_t error) {
    SetThreadLastError(error);
    return 0;
}

}  // namespace
}  // namespace media
}  // namespace trsdk

using trsdk::Client;
using trsdk::Op;
namespace media = trsdk::media;

TR_API TR_HANDLE TR_CALL TR_RealPlayEx(TR_HANDLE lLoginID, int nChannelID, void* hWnd, int rType) {
    if (!trsdk::EnterApiCall(Op::RealPlayEx)) return 0;
    std::string address;
    int port = 0;
    uint32_t error = Client::Instance().LoginDevice(lLoginID, &address, &port);
    if (error != TR_NOERROR) return media::Fail(error);
    if (hWnd != nullptr || rType < 2 || rType > 5) return media::Fail(TR_ERR_PARAM);
    trsdk::MediaProfile profile;
    error = Client::Instance().Link().OpenMedia(static_cast<uint64_t>(lLoginID), nChannelID, &profile);
    if (error != TR_NOERROR) return media::Fail(error);
    // A sub-stream carries a quarter of the main stream's bit rate.
    const int bitrate = rType == 2 ? profile.bitrateKbps : std::max(16, profile.bitrateKbps / 4);
    auto stream = std::make_shared<media::LiveStream>(lLoginID, nChannelID, profile.fps, bitrate, media::Clock::now(),
                                                      media::CountersFor(address, port, nChannelID + 1));
    const TR_HANDLE handle = media::NextHandle();
    stream->SetHandle(handle);
    {
        media::LiveTable& table = media::Streams();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.streams[handle] = stream;
    }
    if (!media::StartStream(stream, media::Clock::now())) {
        media::LiveTable& table = media::Streams();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.streams.erase(handle);
        return media::Fail(TR_ERR_SYSTEM);
    }
    trsdk::SdkLog::Instance().Write("TR_RealPlayEx %" PRId64 " channel %d type %d: handle %" PRId64, lLoginID,
                                    nChannelID, rType, handle);
    return handle;
}

TR_API TR_BOOL TR_CALL TR_SetRealDataCallBackEx(TR_HANDLE lRealHandle, fRealDataCallBackEx cbRealData, void* pUser,
                                                unsigned int dwFlag) {
    if (!trsdk::EnterApiCall(Op::SetRealDataCallBackEx)) return 0;
    const uint32_t error = Client::Instance().LoginDevice(0, nullptr, nullptr);
    if (error == TR_ERR_NOINIT) return media::Fail(error);
    const auto stream = media::FindStream(lRealHandle);
    if (!stream) return media::Fail(TR_ERR_INVALID_HANDLE);
    if (dwFlag != 1) return media::Fail(TR_ERR_PARAM);
    stream->SetCallback(cbRealData, pUser);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_StopRealPlay(TR_HANDLE lRealHandle) {
    if (!trsdk::EnterApiCall(Op::StopRealPlay)) return 0;
    std::shared_ptr<media::LiveStream> stream;
    {
        media::LiveTable& table = media::Streams();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.streams.find(lRealHandle);
        if (it == table.streams.end()) return media::Fail(TR_ERR_INVALID_HANDLE);
        stream = it->second;
        table.streams.erase(it);
    }
    media::StopStream(*stream);
    trsdk::SdkLog::Instance().Write("TR_StopRealPlay %" PRId64, lRealHandle);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_MakeKeyFrame(TR_HANDLE lLoginID, int nChannelID, int nSubChannel) {
    if (!trsdk::EnterApiCall(Op::MakeKeyFrame)) return 0;
    const uint32_t error = Client::Instance().LoginDevice(lLoginID, nullptr, nullptr);
    if (error != TR_NOERROR) return media::Fail(error);
    if (nSubChannel < 0) return media::Fail(TR_ERR_PARAM);
    trsdk::MediaProfile profile;
    const uint32_t channelError =
        Client::Instance().Link().OpenMedia(static_cast<uint64_t>(lLoginID), nChannelID, &profile);
    if (channelError != TR_NOERROR) return media::Fail(channelError);
    media::LiveTable& table = media::Streams();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& entry : table.streams) {
        if (entry.second->login() == lLoginID && entry.second->channel() == nChannelID) {
            entry.second->RequestKeyFrame();
        }
    }
    return 1;
}

namespace trsdk {
namespace media {

void ForgetLiveStreams() {
    LiveTable& table = Streams();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.streams.clear();
}

}  // namespace media
}  // namespace trsdk
