// Real pictures for devsim's streams: a one-second loop of H.264 frames per
// stream kind, channel and frame rate, encoded once (from start-up on for the
// fleet's devices, else at the first stream that needs it) and then sent
// again and again. Without FFmpeg's encoder in the build (or when it fails) there is no
// loop and streams carry filler bytes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    // Encode these loops on a thread of their own, so that start-up does not
    // wait for them; a stream that needs one first waits for its encoding.
    void Prepare(std::vector<Wanted> wanted);
    // The loop for the stream, or null (filler). Channel counted from 0;
    // fps 1..120. Thread-safe; the first call for a loop encodes it.
    std::shared_ptr<const VideoLoop> Get(StreamKind kind, int channel, int fps, int bitrateKbps);

private:
    std::atomic<bool> m_quit{false};
    std::thread m_preparer;  // at most one, started by the first Prepare
    std::mutex m_mutex;
    std::map<std::tuple<int, int, int>, std::shared_ptr<const VideoLoop>> m_loops;
    std::map<std::tuple<int, int, int>, bool> m_failed;
    std::set<std::tuple<int, int, int>> m_encoding;  // being encoded now, outside the lock
    std::condition_variable m_encoded;
};

// The encoding of one loop of seconds x fps frames; null when it fails.
std::shared_ptr<const VideoLoop> EncodeLoop(StreamKind kind, int channel, int fps, int bitrateKbps, int seconds);

}  // namespace devsim
