#include "devsim_media.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "client_media_packets.h"
#include "net_frame.h"
#include "trnetsdk.h"

namespace devsim {

namespace {

using Clock = LivePacer::Clock;
using trsdk::media::PacketBuffer;

constexpr size_t kHeaderBytes = sizeof(TRSIM_PACKET_HEADER);

// Payload filler of at least `bytes` bytes, shared by every stream: byte j
// is what byte j after the header of an in-process packet is. Never freed
// (streams keep pointing into it); a larger need gets a larger one.
const uint8_t* FillerPayload(size_t bytes) {
    static std::mutex* mutex = new std::mutex();
    static std::vector<std::unique_ptr<uint8_t[]>>* made = new std::vector<std::unique_ptr<uint8_t[]>>();
    static size_t largest = 0;
    std::lock_guard<std::mutex> lock(*mutex);
    if (bytes > largest || made->empty()) {
        const size_t size = std::max<size_t>(bytes, 64u << 10);
        std::unique_ptr<uint8_t[]> filler(new uint8_t[kHeaderBytes + size]);
        for (size_t i = 0; i < kHeaderBytes + size; ++i) filler[i] = trsdk::media::FillerByte(i);
        made->push_back(std::move(filler));
        largest = size;
    }
    return made->back().get() + kHeaderBytes;
}

}  // namespace

struct LivePacer::Live {
    Live(uint64_t peer_, uint64_t stream_, int channel_, int fps_, int bitrateKbps)
        : peer(peer_),
          stream(stream_),
          channel(channel_),
          fps(std::max(1, fps_)),
          frameBytes(PacketBuffer::FrameBytesOf(fps_, bitrateKbps)),
          filler(FillerPayload(static_cast<size_t>(frameBytes) * 4)) {}

    const uint64_t peer;
    const uint64_t stream;
    const int channel;
    const int fps;
    const uint32_t frameBytes;  // of an ordinary filler frame; a key frame has four times as many
    const uint8_t* const filler;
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
    // Stopped, or its connection ended: its places in the queue are stale.
    bool removed = false;

    // Real pictures: the loop and the next frame of it (null: filler).
    bool pictures = true;
    std::shared_ptr<const trsdk::sim::VideoLoop> video;
    size_t loopIndex = 0;
    // Its pictures are still being encoded: nothing is sent until they are.
    bool videoPending = false;
    VideoKey wanted;

    bool Waiting() const { return paused || ended || removed; }

    // A packet of our header and `size` payload bytes.
    void Emit(std::vector<uint8_t>* out, uint32_t type, uint64_t n, uint64_t timeMs, bool key, const uint8_t* payload,
              size_t size) const {
        const TRSIM_PACKET_HEADER header = trsdk::media::PacketHeader(static_cast<uint32_t>(channel), n, timeMs,
                                                                      static_cast<uint32_t>(size), key);
        trsdk::net::AppendMediaFrame(stream, type, reinterpret_cast<const uint8_t*>(&header), sizeof header, payload,
                                     size, out);
    }

    void Side(std::vector<uint8_t>* out, uint64_t n, uint64_t timeMs) const {
        Emit(out, TR_DATA_SIDE, n, timeMs, false, filler, PacketBuffer::kSideBytes);
    }

    // Stream data packet n: a frame of the loop (its own key flag) or filler.
    void TakeFrame(uint64_t n, uint64_t timeMs, bool key, std::vector<uint8_t>* out) {
        if (!video) {
            Emit(out, TR_DATA_STREAM, n, timeMs, key, filler, key ? frameBytes * 4u : frameBytes);
            return;
        }
        // Each key frame (every second, or asked for) starts the loop again at
        // its first frame, the loop's one key frame.
        if (key) loopIndex = 0;
        const size_t index = loopIndex;
        loopIndex = (loopIndex + 1) % video->frameCount();
        const trsdk::sim::VideoLoop::Frame& frame = video->frame(index);
        Emit(out, TR_DATA_STREAM, n, timeMs, frame.key, video->FrameData(index), frame.size);
    }

    // The packets due now, into out; advances due.
    void Step(std::vector<uint8_t>* out) {
        if (playback) {
            PlaybackStep(out);
            return;
        }
        if (!headSent) {
            headSent = true;
            Side(out, sideSequence++, 0);
            return;  // the first frame is due at the start
        }
        const uint64_t n = sequence++;
        const bool key = n % static_cast<uint64_t>(fps) == 0 || keyRequested;
        const uint64_t timeMs = n * 1000 / static_cast<uint64_t>(fps);
        TakeFrame(n, timeMs, key, out);
        keyRequested = false;
        if ((n + 1) % (static_cast<uint64_t>(fps) * 2) == 0) Side(out, sideSequence++, timeMs);
        // Frame n is due n / fps after the start: no drift.
        due = start + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::microseconds(static_cast<int64_t>(sequence) * 1000000 / fps));
    }

    void PlaybackStep(std::vector<uint8_t>* out) {
        if (!headSent) {
            headSent = true;
            Side(out, 0, 0);
            return;
        }
        if (sequence >= frames) {
            ended = true;
            trsdk::net::AppendMediaFrame(stream, endType, nullptr, 0, nullptr, 0, out);
            return;
        }
        const uint64_t n = sequence++;
        const bool key = n % static_cast<uint64_t>(fps) == 0;
        TakeFrame(n, n * 1000 / static_cast<uint64_t>(fps), key, out);
        due += std::chrono::duration_cast<Clock::duration>(
            std::chrono::microseconds(static_cast<int64_t>(1e6 / (fps * speed))));
    }
};

LivePacer::LivePacer(trsdk::sim::VideoPreparer* video) : m_video(video) {}

LivePacer::~LivePacer() = default;

void LivePacer::Add(uint64_t peer, uint64_t stream, std::shared_ptr<Live> live) {
    if (live->pictures) live->video = m_video->TryGet(live->wanted, &live->videoPending);
    std::shared_ptr<Live>& slot = m_streams[Key(peer, stream)];
    if (slot) slot->removed = true;  // the stream id started again
    slot = live;
    Schedule(live);
}

void LivePacer::Schedule(const std::shared_ptr<Live>& live) { m_due.push(Due{live->due, m_order++, live}); }

void LivePacer::Start(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps, StreamKind kind,
                      bool pictures) {
    auto live = std::make_shared<Live>(peer, stream, channel, fps, bitrateKbps);
    live->wanted = VideoKey{kind, channel, live->fps};
    live->pictures = pictures;
    Add(peer, stream, std::move(live));
}

void LivePacer::StartPlayback(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps, uint64_t frames,
                              uint32_t endType, bool pictures) {
    auto live = std::make_shared<Live>(peer, stream, channel, fps, bitrateKbps);
    live->wanted = VideoKey{StreamKind::kMain, channel, live->fps};
    live->pictures = pictures;
    live->playback = true;
    live->frames = frames;
    live->endType = endType;
    Add(peer, stream, std::move(live));
}

bool LivePacer::Pause(uint64_t peer, uint64_t stream, bool paused) {
    const auto it = m_streams.find(Key(peer, stream));
    if (it == m_streams.end() || !it->second->playback) return false;
    Live& live = *it->second;
    const bool resumed = live.paused && !paused;
    live.paused = paused;
    if (resumed && !live.ended) {
        // Resumed where it stopped, from now.
        live.due = Clock::now();
        Schedule(it->second);
    }
    return true;
}

bool LivePacer::Speed(uint64_t peer, uint64_t stream, double speed) {
    const auto it = m_streams.find(Key(peer, stream));
    if (it == m_streams.end() || !it->second->playback || !(speed > 0)) return false;
    it->second->speed = speed;
    return true;
}

void LivePacer::Stop(uint64_t peer, uint64_t stream) {
    const auto it = m_streams.find(Key(peer, stream));
    if (it == m_streams.end()) return;
    it->second->removed = true;
    m_streams.erase(it);
}

void LivePacer::KeyFrame(uint64_t peer, int channel) {
    for (auto it = m_streams.lower_bound(Key(peer, 0)); it != m_streams.end() && it->first.first == peer; ++it) {
        if (it->second->channel == channel) it->second->keyRequested = true;
    }
}

void LivePacer::DropPeer(uint64_t peer) {
    auto it = m_streams.lower_bound(Key(peer, 0));
    while (it != m_streams.end() && it->first.first == peer) {
        it->second->removed = true;
        it = m_streams.erase(it);
    }
}

Clock::time_point LivePacer::Pace(Clock::time_point now, const Output& output) {
    // Each stream is in the queue at its due time; places left behind by a
    // stop, a pause or a new due time are stale and passed over.
    while (!m_due.empty() && m_due.top().at <= now) {
        const Due entry = m_due.top();
        m_due.pop();
        Live& live = *entry.live;
        if (live.Waiting() || live.due != entry.at) continue;
        if (live.videoPending) {
            live.video = m_video->TryGet(live.wanted, &live.videoPending);
            // Looked at again shortly; its frames are due from when they are ready.
            live.start = live.due = live.videoPending ? now + std::chrono::milliseconds(10) : now;
            Schedule(entry.live);
            continue;
        }
        std::vector<uint8_t>* out = output(live.peer);
        if (out == nullptr) {
            // Its connection went away.
            DropPeer(live.peer);
            continue;
        }
        // A stream that fell far behind (a stall) goes on from now.
        if (now - live.due > std::chrono::seconds(2)) {
            live.start = now - std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(
                                   static_cast<int64_t>(live.sequence) * 1000000 / live.fps));
            live.due = now;
        }
        while (live.due <= now && !live.Waiting()) live.Step(out);
        if (!live.Waiting()) Schedule(entry.live);
    }
    return m_due.empty() ? Clock::time_point::max() : m_due.top().at;
}

}  // namespace devsim
