// Real pictures for devsim's streams: a one-second loop of H.264 frames per
// stream kind, channel and frame rate, encoded once (from start-up on for the
// fleet's devices, else at the first stream that needs it) and then sent
// again and again. Without FFmpeg's encoder in the build (or when it fails) there is no
// loop and streams carry filler bytes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace devsim {

enum class StreamKind { kMain, kSub };

struct VideoLoop {
    struct Frame {
        std::vector<uint8_t> bytes;  // an H.264 access unit (Annex B), parameter sets before each key frame
        bool key = false;
    };
    int width = 0;
    int height = 0;
    int fps = 0;
    std::vector<Frame> frames;  // frame 0 is a key frame
};

// Picture size of a stream kind.
void PictureSize(StreamKind kind, int* width, int* height);

class VideoLoops {
public:
    ~VideoLoops();
    // Whether this build can encode at all.
    static bool Available();
    struct Wanted {
        StreamKind kind;
        int channel;
        int fps;
        int bitrateKbps;
    };
    // Encode these loops on the encoding thread (start-up), so that start-up
    // does not wait for them.
    void Prepare(const std::vector<Wanted>& wanted);
    // The loop for the stream when it is ready; else null, with *pending
    // true while it is being encoded (asked for first, ahead of the loops
    // merely prepared) and false when there will be none (filler). Never
    // waits for an encoding. Channel counted from 0; fps 1..120.
    std::shared_ptr<const VideoLoop> TryGet(const Wanted& wanted, bool* pending);

private:
    using Key = std::tuple<int, int, int>;  // kind, channel, fps
    static Key KeyOf(const Wanted& w) { return Key(static_cast<int>(w.kind), w.channel, w.fps); }
    // With m_mutex held: queue an encoding, starting the thread.
    void Enqueue(const Wanted& wanted, bool first);
    void Work();

    std::mutex m_mutex;  // guards everything below
    std::map<Key, std::shared_ptr<const VideoLoop>> m_loops;
    std::set<Key> m_failed;
    std::set<Key> m_queued;  // queued or being encoded
    std::deque<Wanted> m_queue;
    std::condition_variable m_work;
    bool m_quit = false;
    std::thread m_worker;  // started by the first encoding queued
};

// The encoding of one loop of seconds x fps frames; null when it fails.
std::shared_ptr<const VideoLoop> EncodeLoop(StreamKind kind, int channel, int fps, int bitrateKbps, int seconds);

}  // namespace devsim
