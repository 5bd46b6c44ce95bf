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
#include "net_link.h"
#include "sim_media_stream.h"
#include "trnetsdk.h"

namespace trsdk {
namespace media {
namespace {

class LiveStream final : public Stream {
public:
    // loop: the pictures of an in-process stream (null: filler).
    LiveStream(TR_HANDLE login, int channel, int fps, int bitrateKbps, Clock::time_point start,
               std::shared_ptr<LiveCounters> counters, std::shared_ptr<const sim::VideoLoop> loop)
        : m_login(login),
          m_channel(channel),
          m_fps(fps),
          m_start(start),
          m_packets(channel, fps, bitrateKbps, std::move(loop)),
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

    // Over the devsim link the device makes the packets; they arrive here on
    // the link's thread and are delivered on a stream thread.
    void SetRemote() { m_remote = true; }
    bool remote() const { return m_remote; }
    void Arrived(const std::shared_ptr<LiveStream>& self, uint32_t dataType, const net::MediaBytes& packet) {
        if (stopped.load()) return;
        // A consumer that does not keep up loses the newest packets, as on a
        // real link; the sequence numbers show it.
        if (!m_arrived.Add(dataType, packet, kMaxArrived)) return;
        Kick(self);
    }
    // Deliver what arrived so far (the callback was just set); an
    // in-process stream that waited for its first callback begins now.
    void Kick(const std::shared_ptr<LiveStream>& self) {
        if (m_remote) {
            if (!m_scheduled.exchange(true)) StartStream(self, Clock::now());
            return;
        }
        bool parked = false;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            parked = m_parked && m_cb != nullptr;
            if (parked) m_parked = false;
        }
        if (parked && !stopped.load()) StartStream(self, Clock::now());
    }

    Clock::time_point Step(Clock::time_point now) override {
        if (m_remote) return DeliverArrived();
        return Produce(now);
    }

private:
    static constexpr size_t kMaxArrived = 512;

    Clock::time_point DeliverArrived() {
        // Cleared first: a packet that arrives from now on schedules another step.
        m_scheduled.store(false);
        m_arrived.Take(&m_delivering);
        fRealDataCallBackEx cb = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            cb = m_cb;
            user = m_user;
        }
        if (cb == nullptr) {
            // The device was quicker than TR_SetRealDataCallBackEx: kept for
            // the callback to come.
            m_arrived.PutBack(&m_delivering, kMaxArrived);
            return Clock::time_point::max();
        }
        for (const Arrivals::Packet& packet : m_delivering) {
            if (stopped.load()) break;  // stopped from inside the callback
            const uint32_t length = static_cast<uint32_t>(packet.bytes.size);
            if (packet.dataType == TR_DATA_STREAM) {
                m_counters->packets.fetch_add(1, std::memory_order_relaxed);
                m_counters->bytes.fetch_add(length, std::memory_order_relaxed);
            }
            // The packet where the link received it.
            cb(m_handle, packet.dataType, const_cast<unsigned char*>(packet.bytes.data), length, 0, user);
        }
        // The link's buffers go back as soon as their packets were delivered.
        m_delivering.clear();
        return Clock::time_point::max();
    }

    Clock::time_point Produce(Clock::time_point now) {
        fRealDataCallBackEx cb = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            cb = m_cb;
            user = m_user;
            if (cb == nullptr && !m_headSent) {
                // The stream thread was quicker than TR_SetRealDataCallBackEx:
                // the stream begins, with its head, once the callback is set
                // (Kick), as a device's stream begins at its first reader.
                m_parked = true;
                return Clock::time_point::max();
            }
        }
        if (!m_headSent) {
            // A stream begins with its head: a packet of another data type.
            m_headSent = true;
            // A stream that waited for its callback starts its frames now.
            m_start = std::max(m_start, now);
            const uint32_t length = m_packets.Side(m_sideSequence++, 0);
            if (cb != nullptr) cb(m_handle, TR_DATA_SIDE, m_packets.data(), length, 0, user);
            return m_start;
        }
        const uint64_t sequence = m_sequence++;
        const bool key = sequence % static_cast<uint64_t>(m_fps) == 0 || m_keyRequested.exchange(false);
        const uint64_t timeMs = sequence * 1000 / static_cast<uint64_t>(m_fps);
        const uint32_t length = m_packets.Frame(sequence, timeMs, key);
        if (cb != nullptr) {
            m_counters->packets.fetch_add(1, std::memory_order_relaxed);
            m_counters->bytes.fetch_add(length, std::memory_order_relaxed);
            cb(m_handle, TR_DATA_STREAM, m_packets.data(), length, 0, user);
            // Now and then the device sends an audio description as well.
            if ((sequence + 1) % (static_cast<uint64_t>(m_fps) * 2) == 0 && !stopped.load()) {
                const uint32_t side = m_packets.Side(m_sideSequence++, timeMs);
                cb(m_handle, TR_DATA_SIDE, m_packets.data(), side, 0, user);
            }
        }
        // Frame n is due n / fps after the start: no drift, and a stream
        // that fell behind catches up.
        return m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
                             static_cast<int64_t>(m_sequence) * 1000000 / m_fps));
    }

    const TR_HANDLE m_login;
    const int m_channel;
    const int m_fps;
    Clock::time_point m_start;  // only the stream thread touches it once started
    TR_HANDLE m_handle = 0;
    sim::StreamPictures m_packets;  // below: only the stream thread touches these
    uint64_t m_sequence = 0;
    uint64_t m_sideSequence = 0;
    bool m_headSent = false;
    std::atomic<bool> m_keyRequested{false};
    std::shared_ptr<LiveCounters> m_counters;
    std::mutex m_cbMutex;  // guards the callback and its user value
    fRealDataCallBackEx m_cb = nullptr;
    void* m_user = nullptr;
    bool m_parked = false;  // guarded by m_cbMutex: no step is scheduled until Kick
    bool m_remote = false;  // set before the stream is known to anyone
    std::atomic<bool> m_scheduled{false};
    Arrivals m_arrived;
    std::vector<Arrivals::Packet> m_delivering;  // only the delivering step
};

using LiveTable = HandleTable<LiveStream>;

LiveTable& Streams() {
    static LiveTable* table = new LiveTable();
    return *table;
}

std::shared_ptr<LiveStream> FindStream(TR_HANDLE handle) { return Streams().Find(handle); }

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
    const bool remote = trsdk::net::RemoteMedia();
    // In process the device's pictures are made here, the first time a
    // stream of that channel, kind and frame rate needs them.
    std::shared_ptr<const trsdk::sim::VideoLoop> loop;
    if (!remote && !profile.filler) {
        loop = trsdk::sim::SharedLoop({rType == 2 ? trsdk::sim::StreamKind::kMain : trsdk::sim::StreamKind::kSub,
                                       nChannelID, profile.fps});
    }
    auto stream = std::make_shared<media::LiveStream>(lLoginID, nChannelID, profile.fps, bitrate, media::Clock::now(),
                                                      media::CountersFor(address, port, nChannelID + 1),
                                                      std::move(loop));
    const TR_HANDLE handle = media::NextHandle();
    stream->SetHandle(handle);
    if (remote) stream->SetRemote();
    {
        media::LiveTable& table = media::Streams();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.entries[handle] = stream;
    }
    if (remote) {
        // The device makes the packets.
        error = trsdk::net::StartRemoteLive(static_cast<uint64_t>(lLoginID), nChannelID, rType,
                                            static_cast<uint64_t>(handle),
                                            std::make_shared<media::ArrivalSink<media::LiveStream>>(stream));
        if (error != TR_NOERROR) {
            media::LiveTable& table = media::Streams();
            std::lock_guard<std::mutex> lock(table.mutex);
            table.entries.erase(handle);
            return media::Fail(error);
        }
    } else if (!media::StartStream(stream, media::Clock::now())) {
        media::LiveTable& table = media::Streams();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.entries.erase(handle);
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
    stream->Kick(stream);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_StopRealPlay(TR_HANDLE lRealHandle) {
    if (!trsdk::EnterApiCall(Op::StopRealPlay)) return 0;
    std::shared_ptr<media::LiveStream> stream;
    {
        media::LiveTable& table = media::Streams();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.entries.find(lRealHandle);
        if (it == table.entries.end()) return media::Fail(TR_ERR_INVALID_HANDLE);
        stream = it->second;
        table.entries.erase(it);
    }
    media::StopStream(*stream);
    if (stream->remote()) {
        trsdk::net::StopRemoteStream(static_cast<uint64_t>(stream->login()), static_cast<uint64_t>(lRealHandle));
    }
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
    if (trsdk::net::RemoteMedia()) {
        const uint32_t keyError = trsdk::net::RemoteKeyFrame(static_cast<uint64_t>(lLoginID), nChannelID);
        if (keyError != TR_NOERROR) return media::Fail(keyError);
        return 1;
    }
    media::LiveTable& table = media::Streams();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& entry : table.entries) {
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
    // Device-side streams wait for packets instead of a stream thread: they
    // are stopped here, so that a late packet schedules nothing.
    for (const auto& entry : table.entries) entry.second->stopped.store(true);
    table.entries.clear();
}

}  // namespace media
}  // namespace trsdk
