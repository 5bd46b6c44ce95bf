// Live streams and playbacks made on the device side: one thread paces every
// stream of every connection and hands each packet to the server for its
// connection.
// Packets are those of the SDK's in-process streams: a head packet of another
// data type, then stream data numbered 0, 1, 2, ... at the device's frame
// rate with a key frame every second (or when asked), and now and then an
// audio description. Where the build encodes video (devsim_video.h) the
// stream data after our packet header is a loop of H.264 frames; else filler.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "devsim_video.h"

namespace devsim {

class LivePacer {
public:
    // Where packets go: connection, the client's stream id, data type, bytes.
    using Send = std::function<void(uint64_t peer, uint64_t stream, uint32_t dataType, std::vector<uint8_t> packet)>;
    // Called once a round of packets was handed over.
    using Flush = std::function<void()>;

    LivePacer(Send send, Flush flush);
    ~LivePacer();

    void Start(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps,
               StreamKind kind = StreamKind::kMain);
    // A playback of `frames` frames: its head, the frames at the frame rate
    // times the speed, then a packet of data type `endType` (empty).
    void StartPlayback(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps, uint64_t frames,
                       uint32_t endType);
    // Each false for a stream the connection does not have.
    bool Pause(uint64_t peer, uint64_t stream, bool paused);
    bool Speed(uint64_t peer, uint64_t stream, double speed);
    void Stop(uint64_t peer, uint64_t stream);
    // The next stream packet of the connection's streams of that channel is a key frame.
    void KeyFrame(uint64_t peer, int channel);
    // Every stream of a connection that ended.
    void DropPeer(uint64_t peer);
    // Encode the pictures of these streams in the background (start-up).
    void PrepareVideo(const std::vector<VideoLoops::Wanted>& wanted) { m_video.Prepare(wanted); }

private:
    struct Live;
    void Run();

    Send m_send;
    Flush m_flush;
    VideoLoops m_video;
    std::mutex m_mutex;  // guards everything below
    std::condition_variable m_wake;
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<Live>> m_streams;
    bool m_quit = false;
    std::thread m_thread;  // last: starts after the rest is built
};

}  // namespace devsim
