#include "devsim_media.h"

#include <algorithm>

#include "sim_media_stream.h"
#include "trnetsdk.h"

namespace devsim {

using Clock = std::chrono::steady_clock;

struct LivePacer::Live {
    Live(int channel_, int fps_, int bitrateKbps)
        : channel(channel_), fps(std::max(1, fps_)), packets(channel_, fps, bitrateKbps, nullptr) {}

    const int channel;
    const int fps;
    trsdk::sim::StreamPictures packets;
    Clock::time_point start = Clock::now();
    Clock::time_point due = Clock::now();
    uint64_t sequence = 0;
    uint64_t sideSequence = 0;
    bool headSent = false;
    bool keyRequested = false;
    // A playback: its length, speed and state.
    bool playback = false;
    uint64_t frames = 0;
    uint32_t endType = 0;
    double speed = 1.0;
    bool paused = false;
    bool ended = false;

    // Its pictures are still being encoded: nothing is sent until they are.
    bool videoPending = false;
    VideoKey wanted;

    bool Waiting() const { return paused || ended; }

    // Stream data packet n: a frame of the loop (its own key flag) or filler.
    void TakeFrame(uint64_t n, uint64_t timeMs, bool key,
                   std::vector<std::pair<uint32_t, std::vector<uint8_t>>>* out) {
        out->emplace_back(TR_DATA_STREAM, packets.Packet(n, timeMs, key));
    }

    // The packets due now, into out; advances due.
    void Step(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>* out) {
        if (playback) {
            playbackOut = out;
            PlaybackStep();
            return;
        }
        if (!headSent) {
            headSent = true;
            out->emplace_back(TR_DATA_SIDE, packets.SidePacket(sideSequence++, 0));
            return;  // the first frame is due at the start
        }
        const uint64_t n = sequence++;
        const bool key = n % static_cast<uint64_t>(fps) == 0 || keyRequested;
        const uint64_t timeMs = n * 1000 / static_cast<uint64_t>(fps);
        TakeFrame(n, timeMs, key, out);
        keyRequested = false;
        if ((n + 1) % (static_cast<uint64_t>(fps) * 2) == 0) {
            out->emplace_back(TR_DATA_SIDE, packets.SidePacket(sideSequence++, timeMs));
        }
        // Frame n is due n / fps after the start: no drift.
        due = start + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::microseconds(static_cast<int64_t>(sequence) * 1000000 / fps));
    }

    std::vector<std::pair<uint32_t, std::vector<uint8_t>>>* playbackOut = nullptr;
    void PlaybackFrame(uint64_t n, bool key) { TakeFrame(n, n * 1000 / static_cast<uint64_t>(fps), key, playbackOut); }

    void PlaybackStep() {
        if (!headSent) {
            headSent = true;
            playbackOut->emplace_back(TR_DATA_SIDE, packets.SidePacket(0, 0));
            return;
        }
        if (sequence >= frames) {
            ended = true;
            playbackOut->emplace_back(endType, std::vector<uint8_t>());
            return;
        }
        const uint64_t n = sequence++;
        const bool key = n % static_cast<uint64_t>(fps) == 0;
        PlaybackFrame(n, key);
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
            static_cast<int64_t>(1e6 / (fps * speed))));
    }
};

LivePacer::LivePacer(Send send, Flush flush)
    : m_send(std::move(send)), m_flush(std::move(flush)), m_thread([this] { Run(); }) {}

LivePacer::~LivePacer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LivePacer::Start(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps, StreamKind kind,
                      bool pictures) {
    auto live = std::make_shared<Live>(channel, fps, bitrateKbps);
    live->wanted = VideoKey{kind, channel, live->fps};
    if (pictures) live->packets.SetLoop(m_video.TryGet(live->wanted, &live->videoPending));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streams[std::make_pair(peer, stream)] = live;
    }
    m_wake.notify_all();
}

void LivePacer::StartPlayback(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps, uint64_t frames,
                              uint32_t endType, bool pictures) {
    auto live = std::make_shared<Live>(channel, fps, bitrateKbps);
    live->wanted = VideoKey{StreamKind::kMain, channel, live->fps};
    if (pictures) live->packets.SetLoop(m_video.TryGet(live->wanted, &live->videoPending));
    live->playback = true;
    live->frames = frames;
    live->endType = endType;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streams[std::make_pair(peer, stream)] = live;
    }
    m_wake.notify_all();
}

bool LivePacer::Pause(uint64_t peer, uint64_t stream, bool paused) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_streams.find(std::make_pair(peer, stream));
        if (it == m_streams.end() || !it->second->playback) return false;
        Live& live = *it->second;
        // Resumed where it stopped, from now.
        if (live.paused && !paused) live.due = Clock::now();
        live.paused = paused;
    }
    m_wake.notify_all();
    return true;
}

bool LivePacer::Speed(uint64_t peer, uint64_t stream, double speed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_streams.find(std::make_pair(peer, stream));
    if (it == m_streams.end() || !it->second->playback || !(speed > 0)) return false;
    it->second->speed = speed;
    return true;
}

void LivePacer::Stop(uint64_t peer, uint64_t stream) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_streams.erase(std::make_pair(peer, stream));
}

void LivePacer::KeyFrame(uint64_t peer, int channel) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_streams) {
        if (entry.first.first == peer && entry.second->channel == channel) entry.second->keyRequested = true;
    }
}

void LivePacer::DropPeer(uint64_t peer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        it = it->first.first == peer ? m_streams.erase(it) : std::next(it);
    }
}

void LivePacer::Run() {
    struct Out {
        uint64_t peer;
        uint64_t stream;
        uint32_t type;
        std::vector<uint8_t> packet;
    };
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        std::vector<Out> out;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> packets;
        for (auto& entry : m_streams) {
            Live& live = *entry.second;
            if (live.Waiting()) continue;
            if (live.videoPending) {
                live.packets.SetLoop(m_video.TryGet(live.wanted, &live.videoPending));
                if (live.videoPending) {
                    // Looked at again shortly; its frames are due from when they are ready.
                    next = std::min(next, now + std::chrono::milliseconds(10));
                    continue;
                }
                live.start = live.due = now;
            }
            // A stream that fell far behind (a stall) goes on from now.
            if (now - live.due > std::chrono::seconds(2)) {
                live.start = now - std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
                                       static_cast<int64_t>(live.sequence) * 1000000 / live.fps));
                live.due = now;
            }
            while (live.due <= now && !live.Waiting()) {
                packets.clear();
                live.Step(&packets);
                for (auto& p : packets) out.push_back(Out{entry.first.first, entry.first.second, p.first, std::move(p.second)});
            }
            if (!live.Waiting()) next = std::min(next, live.due);
        }
        if (!out.empty()) {
            lock.unlock();
            for (Out& o : out) m_send(o.peer, o.stream, o.type, std::move(o.packet));
            m_flush();
            lock.lock();
            continue;
        }
        if (next == Clock::time_point::max()) {
            m_wake.wait(lock);
        } else {
            m_wake.wait_until(lock, next);
        }
    }
}

}  // namespace devsim
