// Playback by time: TR_PlayBackByTimeEx, TR_PausePlayBack, TR_StopPlayBack
// and TR_SetPlayBackSpeed.
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "client.h"
#include "client_calls.h"
#include "client_log.h"
#include "client_media.h"
#include "media_time.h"
#include "net_link.h"
#include "sim_media_stream.h"
#include "trnetsdk.h"

namespace trsdk {
namespace media {
namespace {

// Plays a recorded span of one channel into the caller's data and position callbacks. In process,
// Step makes a head and then one frame at a time, and returns when the next is due. Over the
// device link, Arrived queues packets and Step hands the queue out. The API functions find a
// playback in a table keyed by handle; it is entered there before it starts and taken out before
// it is stopped. Pause and speed are atomics, since callers set them while a stream thread reads
// them.
constexpr auto kPausedPoll = std::chrono::milliseconds(10);

// The comparison is exact and needs no tolerance: the speeds are powers of two, which a double
// holds without rounding, so 0.125 matches 1.0 / 8. Values in between, such as 3, and NaN match
// nothing and are refused.
bool PlayableSpeed(double speed) {
    static const double kSpeeds[] = {1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1, 2, 4, 8, 16};
    for (double s : kSpeeds) {
        if (speed == s) return true;
    }
    return false;
}

// API calls set pause and speed, the link's thread adds arrivals, and a stream thread runs Step.
// The position and the delivery state belong to Step alone and so carry no lock.
class Playback final : public Stream {
public:
    // loop: the pictures of an in-process playback (null: filler).
    Playback(TR_HANDLE handle, int channel, int fps, int bitrateKbps, int64_t seconds, fDownLoadPosCallBack posCb,
             void* posUser, fDataCallBack dataCb, void* dataUser, std::shared_ptr<const sim::VideoLoop> loop)
        : m_handle(handle),
          m_fps(fps),
          m_frames(static_cast<uint64_t>(seconds) * static_cast<uint64_t>(fps)),
          m_totalKB(static_cast<unsigned int>(static_cast<int64_t>(bitrateKbps) * seconds / 8)),
          m_packets(channel, fps, bitrateKbps, std::move(loop)),
          m_posCb(posCb),
          m_posUser(posUser),
          m_dataCb(dataCb),
          m_dataUser(dataUser) {}

    void SetPaused(bool paused) { m_paused.store(paused); }
    void SetSpeed(double speed) { m_speed.store(speed); }

    // Over the devsim link the device plays the span back (pacing, pause,
    // speed); its packets arrive here on the link's thread and are delivered
    // on a stream thread.
    void SetRemote(TR_HANDLE login) {
        m_remote = true;
        m_login = login;
    }
    bool remote() const { return m_remote; }
    TR_HANDLE login() const { return m_login; }
    void Arrived(const std::shared_ptr<Playback>& self, uint32_t dataType, const net::MediaBytes& packet) {
        if (stopped.load()) return;
        // The end of the span is kept whatever waits before it.
        const size_t limit = dataType == net::kPlaybackEnd ? static_cast<size_t>(-1) : kMaxArrived;
        // The cast of -1 gives the largest size_t, so the number of waiting packets cannot keep
        // the end marker out, while a data packet is dropped once 512 wait.
        if (!m_arrived.Add(dataType, packet, limit)) return;
        // exchange lets only the first arrival since the last delivery schedule a step; the
        // packets that follow join the same queue and go out with it.
        if (!m_scheduled.exchange(true)) StartStream(self, Clock::now());
    }

    Clock::time_point Step(Clock::time_point now) override {
        if (m_remote) return DeliverArrived();
        // Checked before anything is sent, so a playback paused early holds back its head too, and
        // one paused after the last frame holds back the end report.
        if (m_paused.load()) return now + kPausedPoll;
        if (!m_headSent) {
            m_headSent = true;
            const uint32_t length = m_packets.Side(0, 0);
            if (m_dataCb != nullptr) m_dataCb(m_handle, TR_DATA_SIDE, m_packets.data(), length, m_dataUser);
            return now;
        }
        if (m_sequence >= m_frames) {
            // The whole span went out: report the end.
            if (m_posCb != nullptr) m_posCb(m_handle, m_totalKB, -1, m_posUser);
            return Clock::time_point::max();
        }
        const uint64_t sequence = m_sequence++;
        // Key frames fall on whole seconds of the span: at 25 fps frames 0, 25 and 50, with times
        // 0, 1000 and 2000 ms. Speed does not enter here, as it changes only the pace of sending.
        const bool key = sequence % static_cast<uint64_t>(m_fps) == 0;
        const uint64_t timeMs = sequence * 1000 / static_cast<uint64_t>(m_fps);
        const uint32_t length = m_packets.Frame(sequence, timeMs, key);
        if (m_dataCb != nullptr) m_dataCb(m_handle, TR_DATA_STREAM, m_packets.data(), length, m_dataUser);
        // m_sequence already counts the frame just sent, so at 25 fps the first report follows
        // frame 24. stopped is read again because the data callback may have stopped this
        // playback.
        if (m_posCb != nullptr && m_sequence % static_cast<uint64_t>(m_fps) == 0 && !stopped.load()) {
            // At 750 of 1500 frames with a total of 30720, the position reported is 15360. It is a
            // share of the nominal size, not a count of the bytes delivered.
            const double done = static_cast<double>(m_sequence) / static_cast<double>(m_frames);
            m_posCb(m_handle, m_totalKB, static_cast<int>(done * m_totalKB), m_posUser);
        }
        // At 25 fps and speed 2 the period is 20000 microseconds, at speed 1/4 it is 160000. It is
        // counted from now rather than from the start, so a new speed applies from the next frame
        // on and time spent paused is not caught up.
        const double period = 1e6 / (m_fps * m_speed.load());
        return now + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::microseconds(static_cast<int64_t>(period)));
    }

private:
    static constexpr size_t kMaxArrived = 512;

    Clock::time_point DeliverArrived() {
        // Cleared first: a packet that arrives from now on schedules another step.
        m_scheduled.store(false);
        m_arrived.Take(&m_delivering);
        for (const Arrivals::Packet& packet : m_delivering) {
            // m_ended outlasts the batch, so packets that come after the end marker are dropped in
            // later steps as well.
            if (stopped.load() || m_ended) break;
            if (packet.dataType == net::kPlaybackEnd) {
                // The whole span went out: report the end.
                m_ended = true;
                if (m_posCb != nullptr) m_posCb(m_handle, m_totalKB, -1, m_posUser);
                break;
            }
            const uint32_t length = static_cast<uint32_t>(packet.bytes.size);
            // The packet where the link received it.
            unsigned char* data = const_cast<unsigned char*>(packet.bytes.data);
            if (m_dataCb != nullptr) m_dataCb(m_handle, packet.dataType, data, length, m_dataUser);
            if (packet.dataType != TR_DATA_STREAM || length < sizeof(TRSIM_PACKET_HEADER)) continue;
            TRSIM_PACKET_HEADER header;
            std::memcpy(&header, data, sizeof header);
            // The position follows the device's own numbering, so packets lost to a full queue do
            // not shift it: sequence 49 gives 50 even if some before it never arrived.
            m_sequence = header.qwSequence + 1;
            if (m_posCb != nullptr && m_sequence % static_cast<uint64_t>(m_fps) == 0 && !stopped.load()) {
                const double done = static_cast<double>(m_sequence) / static_cast<double>(m_frames);
                m_posCb(m_handle, m_totalKB, static_cast<int>(done * m_totalKB), m_posUser);
            }
        }
        m_delivering.clear();
        return Clock::time_point::max();
    }

    const TR_HANDLE m_handle;
    const int m_fps;
    const uint64_t m_frames;
    // Kilobits per second times seconds, divided by 8: 4096 kbps over 60 s gives 30720.
    const unsigned int m_totalKB;
    sim::StreamPictures m_packets;
    const fDownLoadPosCallBack m_posCb;
    void* const m_posUser;
    const fDataCallBack m_dataCb;
    void* const m_dataUser;
    uint64_t m_sequence = 0;
    bool m_headSent = false;
    std::atomic<bool> m_paused{false};
    std::atomic<double> m_speed{1.0};
    bool m_remote = false;  // with m_login: set before the playback is known to anyone
    TR_HANDLE m_login = 0;
    bool m_ended = false;  // only the delivering step
    std::atomic<bool> m_scheduled{false};
    Arrivals m_arrived;
    std::vector<Arrivals::Packet> m_delivering;  // only the delivering step
};

using PlaybackTable = HandleTable<Playback>;

PlaybackTable& Playbacks() {
    // Never deleted, so threads still running while the process exits do not find a destroyed
    // table.
    static PlaybackTable* table = new PlaybackTable();
    return *table;
}

std::shared_ptr<Playback> FindPlayback(TR_HANDLE handle) { return Playbacks().Find(handle); }

bool Initialised() { return Client::Instance().LoginDevice(0, nullptr, nullptr) != TR_ERR_NOINIT; }

}  // namespace

// Threads that still hold a shared_ptr keep their playback alive after the table lets go of it.
// Nothing is sent to the device from here.
void ForgetPlaybacks() {
    PlaybackTable& table = Playbacks();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Device-side playbacks wait for packets instead of a stream thread:
    // stopped here, so that a late packet schedules nothing.
    for (const auto& entry : table.entries) entry.second->stopped.store(true);
    table.entries.clear();
}

}  // namespace media
}  // namespace trsdk

using trsdk::Client;
using trsdk::Op;
namespace media = trsdk::media;
namespace media_time = trsdk::media_time;

TR_API TR_HANDLE TR_CALL TR_PlayBackByTimeEx(TR_HANDLE lLoginID, int nChannelID, const TR_TIME* lpStartTime,
                                             const TR_TIME* lpStopTime, void* hWnd, fDownLoadPosCallBack cbDownLoadPos,
                                             void* dwPosUser, fDataCallBack fDownLoadDataCallBack, void* dwDataUser) {
    if (!trsdk::EnterApiCall(Op::PlayBackByTimeEx)) return 0;
    uint32_t error = Client::Instance().LoginDevice(lLoginID, nullptr, nullptr);
    if (error != TR_NOERROR) return media::Fail(error);
    int64_t start = 0;
    int64_t end = 0;
    // Both times must convert and the stop must lie at least one second after the start, as the
    // frame count is made from whole seconds. A window handle is refused, since pictures go out
    // only through the callbacks.
    if (lpStartTime == nullptr || lpStopTime == nullptr || hWnd != nullptr ||
        !media_time::ToSeconds(*lpStartTime, &start) || !media_time::ToSeconds(*lpStopTime, &end) || end <= start) {
        return media::Fail(TR_ERR_PARAM);
    }
    trsdk::MediaProfile profile;
    error = Client::Instance().Link().OpenMedia(static_cast<uint64_t>(lLoginID), nChannelID, &profile);
    if (error != TR_NOERROR) return media::Fail(error);
    const TR_HANDLE handle = media::NextHandle();
    const bool remote = trsdk::net::RemoteMedia();
    // In process the recording's pictures (the main stream's) are made here
    // when no stream needed them before.
    std::shared_ptr<const trsdk::sim::VideoLoop> loop;
    if (!remote && !profile.filler) loop = trsdk::sim::SharedLoop({trsdk::sim::StreamKind::kMain, nChannelID, profile.fps});
    auto playback = std::make_shared<media::Playback>(handle, nChannelID, profile.fps, profile.bitrateKbps,
                                                      end - start, cbDownLoadPos, dwPosUser, fDownLoadDataCallBack,
                                                      dwDataUser, std::move(loop));
    if (remote) playback->SetRemote(lLoginID);
    {
        media::PlaybackTable& table = media::Playbacks();
        std::lock_guard<std::mutex> lock(table.mutex);
        // Entered before the start, so a callback that runs before this function returns can
        // already use the handle for a pause or stop.
        table.entries[handle] = playback;
    }
    if (remote) {
        // The device plays the span back.
        error = trsdk::net::StartRemotePlayback(static_cast<uint64_t>(lLoginID), nChannelID, start, end,
                                                static_cast<uint64_t>(handle),
                                                std::make_shared<media::ArrivalSink<media::Playback>>(playback));
        if (error != TR_NOERROR) {
            media::PlaybackTable& table = media::Playbacks();
            std::lock_guard<std::mutex> lock(table.mutex);
            table.entries.erase(handle);
            return media::Fail(error);
        }
    } else if (!media::StartStream(playback, media::Clock::now())) {
        media::PlaybackTable& table = media::Playbacks();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.entries.erase(handle);
        return media::Fail(TR_ERR_SYSTEM);
    }
    trsdk::SdkLog::Instance().Write("TR_PlayBackByTimeEx %" PRId64 " channel %d %s - %s: handle %" PRId64, lLoginID,
                                    nChannelID, media_time::Text(start).c_str(), media_time::Text(end).c_str(),
                                    handle);
    return handle;
}

TR_API TR_BOOL TR_CALL TR_PausePlayBack(TR_HANDLE lPlayHandle, TR_BOOL bPause) {
    if (!trsdk::EnterApiCall(Op::PausePlayBack)) return 0;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT);
    const auto playback = media::FindPlayback(lPlayHandle);
    if (!playback) return media::Fail(TR_ERR_INVALID_HANDLE);
    if (playback->remote()) {
        const uint32_t error = trsdk::net::PauseRemotePlayback(static_cast<uint64_t>(playback->login()),
                                                               static_cast<uint64_t>(lPlayHandle), bPause != 0);
        if (error != TR_NOERROR) return media::Fail(error);
    }
    playback->SetPaused(bPause != 0);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_StopPlayBack(TR_HANDLE lPlayHandle) {
    if (!trsdk::EnterApiCall(Op::StopPlayBack)) return 0;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT);
    std::shared_ptr<media::Playback> playback;
    {
        media::PlaybackTable& table = media::Playbacks();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.entries.find(lPlayHandle);
        if (it == table.entries.end()) return media::Fail(TR_ERR_INVALID_HANDLE);
        playback = it->second;
        // Taken out before it is stopped, so a second stop of the same handle, even a concurrent
        // one, gets TR_ERR_INVALID_HANDLE.
        table.entries.erase(it);
    }
    // Outside the table lock, so a callback still running can look up handles. Delivery is ended
    // here first, and the device is told afterwards.
    media::StopStream(*playback);
    if (playback->remote()) {
        trsdk::net::StopRemoteStream(static_cast<uint64_t>(playback->login()), static_cast<uint64_t>(lPlayHandle));
    }
    trsdk::SdkLog::Instance().Write("TR_StopPlayBack %" PRId64, lPlayHandle);
    return 1;
}

TR_API TR_BOOL TR_CALL TR_SetPlayBackSpeed(TR_HANDLE lPlayHandle, double dSpeed) {
    if (!trsdk::EnterApiCall(Op::SetPlayBackSpeed)) return 0;
    if (!media::Initialised()) return media::Fail(TR_ERR_NOINIT);
    const auto playback = media::FindPlayback(lPlayHandle);
    if (!playback) return media::Fail(TR_ERR_INVALID_HANDLE);
    // Checked here so that a bad speed never reaches the device; zero is refused as well, which
    // Step would divide by.
    if (!media::PlayableSpeed(dSpeed)) return media::Fail(TR_ERR_PARAM);
    if (playback->remote()) {
        const uint32_t error = trsdk::net::SetRemotePlaybackSpeed(static_cast<uint64_t>(playback->login()),
                                                                  static_cast<uint64_t>(lPlayHandle), dSpeed);
        if (error != TR_NOERROR) return media::Fail(error);
    }
    playback->SetSpeed(dSpeed);
    return 1;
}
