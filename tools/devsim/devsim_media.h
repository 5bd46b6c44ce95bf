// Live streams and playbacks made on the device side: one thread paces every
// stream of every connection and hands each packet to the server for its
// connection.
// Packets are those of the SDK's in-process streams: a head packet of another
// data type, then stream data numbered 0, 1, 2, ... at the device's frame
// rate with a key frame every second (or when asked), and now and then an
// audio description. The stream data after our packet header is the
// device's video loop of H.264 frames (sim_media_video.h, the cache shared
// with every device of this process), or filler for a device without
// pictures; both made as the in-process streams make them (sim_media_stream.h).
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

#include "sim_media_video.h"

namespace devsim {

using trsdk::sim::StreamKind;
using trsdk::sim::VideoKey;

class LivePacer {
public:
    // Where packets go: connection, the client's stream id, data type, bytes.
    using Send = std::function<void(uint64_t peer, uint64_t stream, uint32_t dataType, std::vector<uint8_t> packet)>;
    // Called once a round of packets was handed over.
    using Flush = std::function<void()>;

    LivePacer(Send send, Flush flush);
    ~LivePacer();

    // pictures false: the device's streams carry filler.
    void Start(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps,
               StreamKind kind = StreamKind::kMain, bool pictures = true);
    // A playback of `frames` frames: its head, the frames at the frame rate
    // times the speed, then a packet of data type `endType` (empty).
    void StartPlayback(uint64_t peer, uint64_t stream, int channel, int fps, int bitrateKbps, uint64_t frames,
                       uint32_t endType, bool pictures = true);
    // Each false for a stream the connection does not have.
    bool Pause(uint64_t peer, uint64_t stream, bool paused);
    bool Speed(uint64_t peer, uint64_t stream, double speed);
    void Stop(uint64_t peer, uint64_t stream);
    // The next stream packet of the connection's streams of that channel is a key frame.
    void KeyFrame(uint64_t peer, int channel);
    // Every stream of a connection that ended.
    void DropPeer(uint64_t peer);
    // Encode the pictures of these streams in the background (start-up);
    // `prepared` is told when they are all there.
    void PrepareVideo(const std::vector<VideoKey>& wanted, std::function<void(size_t, double)> prepared) {
        m_video.OnPrepared(std::move(prepared));
        m_video.Prepare(wanted);
    }

private:
    struct Live;
    void Run();

    Send m_send;
    Flush m_flush;
    trsdk::sim::VideoPreparer m_video;
    std::mutex m_mutex;  // guards everything below
    std::condition_variable m_wake;
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<Live>> m_streams;
    bool m_quit = false;
    std::thread m_thread;  // last: starts after the rest is built
};

}  // namespace devsim
