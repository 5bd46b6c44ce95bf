// Real pictures for the simulated devices' streams, in process and in
// vexio-devsim alike: for each stream kind, channel and frame rate one loop
// of H.264 frames of the test pattern (sim_media_pattern.h), a key frame
// first and then a second's worth of frames that follow from it. A stream
// sends the loop again and again, from its first frame at each key frame.
//
// The loops are one process-wide cache: every device with that channel,
// stream kind and frame rate shares one loop, made once when a stream first
// needs it and kept until the process ends. Linux encodes them with FFmpeg's
// libavcodec (libx264); the Windows build carries loops encoded on the build
// machine (one per stream kind and channel up to kEmbeddedChannels, long
// enough for any frame rate) in the module's own data.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace trsdk {
namespace sim {

enum class StreamKind : uint8_t { kMain = 0, kSub = 1 };

// Picture size of a stream kind: main 640 x 360, sub-stream 320 x 180.
void PictureSize(StreamKind kind, int* width, int* height);
// What a loop is encoded at: main 1024 kbit/s, sub-stream 256 kbit/s,
// whatever a device's own bit rate (which sizes its filler and recordings).
int LoopBitrateKbps(StreamKind kind);

class VideoLoop {
public:
    struct Frame {
        uint32_t offset;  // into the loop's bytes
        uint32_t size;
        bool key;
    };

    VideoLoop(StreamKind kind, int channel, int fps, int width, int height);
    VideoLoop(const VideoLoop&) = delete;
    VideoLoop& operator=(const VideoLoop&) = delete;

    StreamKind kind() const { return m_kind; }
    int channel() const { return m_channel; }  // counted from 0
    int fps() const { return m_fps; }          // the frame rate its timing says
    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t frameCount() const { return m_frames.size(); }
    const Frame& frame(size_t i) const { return m_frames[i]; }
    // An H.264 access unit (Annex B), parameter sets before the key frame.
    const uint8_t* FrameData(size_t i) const { return Bytes() + m_frames[i].offset; }
    size_t largestFrame() const { return m_largest; }

    // Building: a copy of the bytes, or (Keep) bytes that outlive the loop.
    void Append(const uint8_t* data, uint32_t size, bool key);
    void KeepExternal(const uint8_t* bytes) { m_external = bytes; }
    void AppendExternal(uint32_t offset, uint32_t size, bool key);

private:
    const uint8_t* Bytes() const { return m_external != nullptr ? m_external : m_bytes.data(); }

    StreamKind m_kind;
    int m_channel;
    int m_fps;
    int m_width;
    int m_height;
    std::vector<Frame> m_frames;
    std::vector<uint8_t> m_bytes;
    const uint8_t* m_external = nullptr;
    size_t m_largest = 0;
};

struct VideoKey {
    StreamKind kind = StreamKind::kMain;
    int channel = 0;  // counted from 0, up to 255
    int fps = 25;     // 1..120
};

// Whether this build has pictures at all (Linux: the encoder; Windows: the
// embedded loops).
bool PicturesAvailable();

// The loop of that stream, made on the calling thread the first time the
// process asks for it (a thread asking meanwhile waits for that one); null
// when there are none for it, and its streams carry filler.
std::shared_ptr<const VideoLoop> SharedLoop(const VideoKey& key);

enum class LoopState { kReady, kNone, kNotMade };
// Without waiting: the loop when it is made (kReady), kNone when there will
// be none, kNotMade when nobody made it yet or it is being made.
std::shared_ptr<const VideoLoop> ReadyLoop(const VideoKey& key, LoopState* state);

// Loops made by a thread of their own, for a server whose threads must not
// wait for an encoding (vexio-devsim): the ones asked for by a stream first,
// then those merely prepared, each into the process-wide cache.
class VideoPreparer {
public:
    VideoPreparer() = default;
    VideoPreparer(const VideoPreparer&) = delete;
    VideoPreparer& operator=(const VideoPreparer&) = delete;
    // Ends the thread once the loop it is making is done.
    ~VideoPreparer();
    // Make these loops in the background, in this order (start-up).
    void Prepare(const std::vector<VideoKey>& keys);
    // The loop for the stream when it is made; else null, with *pending true
    // while it is being made (ahead of the loops merely prepared) and false
    // when there will be none (filler). Never waits.
    std::shared_ptr<const VideoLoop> TryGet(const VideoKey& key, bool* pending);
    // Called once the loops that the first Prepare queued are all made (how
    // many, and the seconds they took), on the preparer's thread; at once,
    // on the caller's, when it queued none. Set before that Prepare.
    void OnPrepared(std::function<void(size_t loops, double seconds)> done) { m_onPrepared = std::move(done); }

private:
    using Key = std::tuple<int, int, int>;  // kind, channel, fps
    static Key KeyOf(const VideoKey& k) { return Key(static_cast<int>(k.kind), k.channel, k.fps); }
    // With m_mutex held: queue a loop, starting the thread.
    void Enqueue(const VideoKey& key, bool first);
    void Work();

    std::mutex m_mutex;  // guards everything below
    std::set<Key> m_queued;  // queued or being made
    std::deque<VideoKey> m_queue;
    std::condition_variable m_work;
    bool m_quit = false;
    bool m_started = false;  // the first Prepare came
    std::set<Key> m_prepared;  // the first Prepare's loops still to make
    size_t m_preparedCount = 0;
    std::chrono::steady_clock::time_point m_preparedSince{};
    std::function<void(size_t, double)> m_onPrepared;
    std::thread m_worker;  // started by the first loop queued
};

// ---- below: the pieces behind SharedLoop, for the tools and tests ----

// The encoding of one loop of `frames` frames at fps and bitrateKbps (Linux;
// null when it fails or this build has no encoder, with a line on stderr).
std::shared_ptr<VideoLoop> EncodeLoop(StreamKind kind, int channel, int fps, int frames, int bitrateKbps);

// Channels (from 1) that the Windows build carries loops of, and the frames
// of each: enough for the highest frame rate a device has, so that a stream
// at any rate starts the loop again at each key frame before it runs out.
constexpr int kEmbeddedChannels = 16;
constexpr int kEmbeddedFrames = 60;
constexpr int kEmbeddedFps = 25;

// The loop file that the build machine writes and the Windows build embeds:
// "TRVL", version 1, the count of loops, then for each its kind, channel,
// frame rate, picture size and frames (key flag, size, bytes); little-endian.
std::vector<uint8_t> WriteLoopFile(const std::vector<std::shared_ptr<VideoLoop>>& loops);
// False for anything but a whole, sound loop file. The loops point into
// `data`, which must outlive them.
bool ReadLoopFile(const uint8_t* data, size_t size, std::vector<std::shared_ptr<VideoLoop>>* loops);

}  // namespace sim
}  // namespace trsdk
