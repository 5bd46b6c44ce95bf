// Live streams and playbacks made on the device side. Each of the server's
// threads paces the streams of its own connections with a LivePacer of its
// own: a packet is appended, as a whole media frame, to its connection's
// output when it is due, and nothing else happens to it before it is sent.
// Packets are those of the SDK's in-process streams: a head packet of
// another data type, then stream data numbered 0, 1, 2, ... at the device's
// frame rate with a key frame every second (or when asked), and now and then
// an audio description. The stream data after our packet header is the
// device's loop of H.264 frames (sim_media_video.h, the cache shared with
// every device of this process), or filler for a device without pictures,
// as the in-process streams have them. A stream holds little of its own:
// the loop and the filler bytes are shared by every stream, and a frame is
// appended from them straight into its connection's output.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "sim_media_video.h"

namespace devsim {

using trsdk::sim::StreamKind;
using trsdk::sim::VideoKey;

class LivePacer {
public:
    using Clock = std::chrono::steady_clock;
    // The media output of a connection (its frames are appended there), or
    // null when the connection is gone.
    using Output = std::function<std::vector<uint8_t>*(uint64_t peer)>;

    // video: where the loops come from, shared by every pacer of the server.
    explicit LivePacer(trsdk::sim::VideoPreparer* video);
    ~LivePacer();
    LivePacer(const LivePacer&) = delete;
    LivePacer& operator=(const LivePacer&) = delete;

    // All on the pacer's own thread.
    // pictures false: the stream carries filler (the device's "video": "filler").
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
    size_t Streams() const { return m_streams.size(); }

    // The packets due by `now` go to their connections' outputs; returns
    // when the next one is due (Clock::time_point::max() when none is).
    Clock::time_point Pace(Clock::time_point now, const Output& output);

private:
    struct Live;
    using Key = std::pair<uint64_t, uint64_t>;  // connection, the client's stream id
    struct Due {
        Clock::time_point at;
        uint64_t order;  // first come first served among equal times
        std::shared_ptr<Live> live;
        bool operator>(const Due& other) const {
            return at != other.at ? at > other.at : order > other.order;
        }
    };
    void Schedule(const std::shared_ptr<Live>& live);
    void Add(uint64_t peer, uint64_t stream, std::shared_ptr<Live> live);

    trsdk::sim::VideoPreparer* const m_video;
    std::map<Key, std::shared_ptr<Live>> m_streams;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
    uint64_t m_order = 0;
};

}  // namespace devsim
