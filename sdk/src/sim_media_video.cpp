// The process-wide cache of video loops, the preparer of vexio-devsim and the
// loop file. How a loop is made is the platform's (sim_media_video_encode.cpp
// on Linux, sim_media_video_embedded.cpp on Windows).
#include "sim_media_video.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <map>

namespace trsdk {
namespace sim {

// The platform's way to a loop; null when there is none for it.
std::shared_ptr<const VideoLoop> MakeLoop(const VideoKey& key);

namespace {

constexpr int kMaxChannel = 255;
constexpr int kMaxFps = 120;

// Guards the cache: SharedLoop and ReadyLoop turn other keys away before looking, so no entry is
// made for them.
bool ValidKey(const VideoKey& key) {
    return (key.kind == StreamKind::kMain || key.kind == StreamKind::kSub) && key.channel >= 0 &&
           key.channel <= kMaxChannel && key.fps >= 1 && key.fps <= kMaxFps;
}

using CacheKey = std::tuple<int, int, int>;  // kind, channel, fps

// The state moves from kNew over kMaking to kMade and never back, so a null loop in a kMade entry
// is final and is not tried again.
struct Entry {
    enum State { kNew, kMaking, kMade } state = kNew;
    std::shared_ptr<const VideoLoop> loop;  // once made; null: none (filler)
};

struct Cache {
    std::mutex mutex;               // guards entries and their states
    // One condition serves every entry, so a waiter has to check its own entry's state on each
    // wake-up.
    std::condition_variable made;  // an entry became kMade
    std::map<CacheKey, Entry> entries;
};

// Never destroyed: a stream thread may still read a loop while the process ends.
Cache& TheCache() {
    // The pointer is set once, even with several threads arriving together, and its cache is never
    // deleted.
    static Cache* cache = new Cache();
    return *cache;
}

CacheKey KeyOf(const VideoKey& key) { return CacheKey(static_cast<int>(key.kind), key.channel, key.fps); }

}  // namespace

void PictureSize(StreamKind kind, int* width, int* height) {
    if (kind == StreamKind::kMain) {
        *width = 640;
        *height = 360;
    } else {
        *width = 320;
        *height = 180;
    }
}

int LoopBitrateKbps(StreamKind kind) { return kind == StreamKind::kMain ? 1024 : 256; }

VideoLoop::VideoLoop(StreamKind kind, int channel, int fps, int width, int height)
    : m_kind(kind), m_channel(channel), m_fps(fps), m_width(width), m_height(height) {}

// Frames are kept as offsets, not pointers, because m_bytes may move as it grows. Once
// KeepExternal has been called, offsets are read against the external bytes, so the two ways of
// building must not be mixed.
void VideoLoop::Append(const uint8_t* data, uint32_t size, bool key) {
    const uint32_t offset = static_cast<uint32_t>(m_bytes.size());
    m_bytes.insert(m_bytes.end(), data, data + size);
    m_frames.push_back(Frame{offset, size, key});
    m_largest = std::max<size_t>(m_largest, size);
}

// Nothing is copied or checked here: the caller must know that the range lies within the external
// bytes.
void VideoLoop::AppendExternal(uint32_t offset, uint32_t size, bool key) {
    m_frames.push_back(Frame{offset, size, key});
    m_largest = std::max<size_t>(m_largest, size);
}

// The first thread to ask makes the loop; others asking for the same key sleep until it is done.
std::shared_ptr<const VideoLoop> SharedLoop(const VideoKey& key) {
    if (!ValidKey(key)) return nullptr;
    Cache& cache = TheCache();
    std::unique_lock<std::mutex> lock(cache.mutex);
    // Creates the entry as kNew when the key is asked for the first time.
    Entry& entry = cache.entries[KeyOf(key)];
    if (entry.state == Entry::kNew) {
        entry.state = Entry::kMaking;
        // The making runs unlocked, so other keys can be looked up or made meanwhile. kMaking, set
        // before, keeps a second thread from starting the same loop.
        lock.unlock();
        std::shared_ptr<const VideoLoop> loop;
        // An exception leaving here would strand the entry in kMaking, and its waiters would sleep
        // forever.
        try {
            loop = MakeLoop(key);
        } catch (const std::exception&) {
            loop = nullptr;  // out of memory: filler
        }
        lock.lock();
        // std::map keeps its entries where they are.
        entry.loop = std::move(loop);
        entry.state = Entry::kMade;
        // Waiters for different keys share the condition; waking just one might pick a thread
        // whose loop is not this one.
        cache.made.notify_all();
        return entry.loop;
    }
    cache.made.wait(lock, [&] { return entry.state == Entry::kMade; });
    return entry.loop;
}

// Looks without creating an entry, so asking does not change the cache.
std::shared_ptr<const VideoLoop> ReadyLoop(const VideoKey& key, LoopState* state) {
    *state = LoopState::kNone;
    if (!ValidKey(key)) return nullptr;
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto it = cache.entries.find(KeyOf(key));
    // An entry still in kMaking counts as not made.
    if (it == cache.entries.end() || it->second.state != Entry::kMade) {
        *state = LoopState::kNotMade;
        return nullptr;
    }
    *state = it->second.loop ? LoopState::kReady : LoopState::kNone;
    return it->second.loop;
}

// ---- the preparer ----

VideoPreparer::~VideoPreparer() {
    {
        // Setting the flag under the mutex closes the gap between the worker's check and its
        // sleep, where the wake-up would otherwise be lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_work.notify_all();
    // The join has to come after the lock is released, as the worker needs m_mutex to see m_quit
    // and end.
    if (m_worker.joinable()) m_worker.join();
}

void VideoPreparer::Prepare(const std::vector<VideoKey>& keys) {
    if (!PicturesAvailable()) return;
    bool nothing = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool first = !m_started;
        m_started = true;
        for (const VideoKey& key : keys) {
            LoopState state = LoopState::kNone;
            // This takes the cache's mutex while m_mutex is held. Work therefore calls SharedLoop
            // without m_mutex, which keeps the two locks from being waited for in opposite orders.
            ReadyLoop(key, &state);
            if (!ValidKey(key) || state != LoopState::kNotMade) continue;
            // Repeated keys count once: A, A, B adds 2 to the count.
            if (first && m_prepared.insert(KeyOf(key)).second) ++m_preparedCount;
            Enqueue(key, false);
        }
        if (first) {
            m_preparedSince = std::chrono::steady_clock::now();
            nothing = m_prepared.empty();
        }
    }
    // Called after the lock is gone, so the callback may use the preparer without blocking on
    // m_mutex.
    if (nothing && m_onPrepared) m_onPrepared(0, 0.0);
}

std::shared_ptr<const VideoLoop> VideoPreparer::TryGet(const VideoKey& key, bool* pending) {
    *pending = false;
    LoopState state = LoopState::kNone;
    // The cache is asked first, without m_mutex. If the worker finishes the loop just after this,
    // the key is queued once more at no great cost: SharedLoop finds it made, and the next TryGet
    // returns it.
    std::shared_ptr<const VideoLoop> loop = ReadyLoop(key, &state);
    if (state != LoopState::kNotMade) return loop;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit) return nullptr;
    Enqueue(key, true);
    // No thread to make it: filler.
    *pending = m_worker.joinable();
    return nullptr;
}

// Keeps each key at most once in m_queue. With first, the key goes to the front: from A, B, C a
// request for C gives C, A, B, and a later one for B gives B, C, A.
void VideoPreparer::Enqueue(const VideoKey& key, bool first) {
    const Key k = KeyOf(key);
    // m_queued also holds the key being made, which is no longer in m_queue; for that one the
    // search below finds nothing and the order stays.
    if (!m_queued.insert(k).second) {
        if (!first) return;
        // Asked for by a stream: ahead of the loops merely prepared.
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (KeyOf(*it) == k) {
                // Copied before the erase, which destroys the element and invalidates the
                // iterator.
                const VideoKey moved = *it;
                m_queue.erase(it);
                m_queue.push_front(moved);
                break;
            }
        }
    } else if (first) {
        m_queue.push_front(key);
    } else {
        m_queue.push_back(key);
    }
    if (!m_worker.joinable() && !m_quit) {
        try {
            // The new thread stops at m_mutex until the caller lets go, so it cannot see the queue
            // half changed.
            m_worker = std::thread(&VideoPreparer::Work, this);
        } catch (const std::exception&) {
            // No thread: nothing is made here, and the streams carry filler.
            m_queue.clear();
            m_queued.clear();
            // Stops further attempts to start a thread; TryGet then answers null with *pending
            // false.
            m_quit = true;
            return;
        }
    }
    m_work.notify_one();
}

// The worker's loop: takes the front key, makes its loop unlocked and then does the bookkeeping.
void VideoPreparer::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_quit || !m_queue.empty(); });
        // Quitting wins over work: keys still queued are dropped.
        if (m_quit) return;
        const VideoKey key = m_queue.front();
        m_queue.pop_front();
        // Making a loop can take long, and TryGet and Prepare must be able to take m_mutex
        // meanwhile.
        lock.unlock();
        // The result is not needed here, since it stays in the cache, where TryGet finds it.
        SharedLoop(key);
        lock.lock();
        // Erased only after the making, so requests arriving meanwhile do not queue the key again.
        m_queued.erase(KeyOf(key));
        // Testing the erase makes the callback run once, when the last key of the first Prepare
        // leaves the set; later keys were never in it. A key whose loop came out null leaves the
        // set as well.
        if (m_prepared.erase(KeyOf(key)) != 0 && m_prepared.empty() && m_onPrepared) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_preparedSince).count();
            // Copied while locked, as the callback runs without the lock.
            const size_t count = m_preparedCount;
            lock.unlock();
            m_onPrepared(count, seconds);
            lock.lock();
        }
    }
}

// ---- the loop file ----
namespace {

constexpr uint32_t kLoopFileMagic = 0x4C565254u;  // "TRVL" in memory order
constexpr uint32_t kLoopFileVersion = 1;
// Bounds no loop of ours comes near: a file past them is not one of ours.
constexpr uint32_t kMaxLoops = 4096;
constexpr uint32_t kMaxFrames = 1024;
constexpr uint32_t kMaxFrameBytes = 8u << 20;

// Lowest byte first, whatever the machine's own order: 640 in 2 bytes is 0x80, 0x02. Bits beyond
// the given width are dropped.
void PutLe(std::vector<uint8_t>* out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads forward through a buffer it does not own. m_pos never passes m_size, so the remaining
// length can be had by subtraction without wrapping, and a failed call leaves the position where
// it was.
class LeReader {
public:
    LeReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // bytes may be 1 to 4, the width of the result.
    bool Get(int bytes, uint32_t* value) {
        if (m_size - m_pos < static_cast<size_t>(bytes)) return false;
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += static_cast<size_t>(bytes);
        *value = v;
        return true;
    }
    bool Skip(size_t bytes) {
        if (m_size - m_pos < bytes) return false;
        m_pos += bytes;
        return true;
    }
    size_t pos() const { return m_pos; }
    bool Done() const { return m_pos == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

}  // namespace

// Takes 12 bytes for the file header, 13 for each loop and 5 before each frame's data: one loop
// with frames of 100 and 40 bytes gives 12 + 13 + 105 + 45 = 175. ReadLoopFile reads the same
// fields in the same order and widths, so the two must change together.
std::vector<uint8_t> WriteLoopFile(const std::vector<std::shared_ptr<VideoLoop>>& loops) {
    std::vector<uint8_t> out;
    PutLe(&out, kLoopFileMagic, 4);
    PutLe(&out, kLoopFileVersion, 4);
    PutLe(&out, loops.size(), 4);
    for (const auto& loop : loops) {
        PutLe(&out, static_cast<uint8_t>(loop->kind()), 1);
        PutLe(&out, static_cast<uint32_t>(loop->channel()), 2);
        PutLe(&out, static_cast<uint32_t>(loop->fps()), 2);
        PutLe(&out, static_cast<uint32_t>(loop->width()), 2);
        PutLe(&out, static_cast<uint32_t>(loop->height()), 2);
        PutLe(&out, loop->frameCount(), 4);
        for (size_t i = 0; i < loop->frameCount(); ++i) {
            const VideoLoop::Frame& frame = loop->frame(i);
            PutLe(&out, frame.key ? 1 : 0, 1);
            PutLe(&out, frame.size, 4);
            out.insert(out.end(), loop->FrameData(i), loop->FrameData(i) + frame.size);
        }
    }
    return out;
}

bool ReadLoopFile(const uint8_t* data, size_t size, std::vector<std::shared_ptr<VideoLoop>>* loops) {
    // Offsets within the file are 32-bit.
    if (data == nullptr || size > UINT32_MAX) return false;
    LeReader r(data, size);
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t count = 0;
    if (!r.Get(4, &magic) || !r.Get(4, &version) || !r.Get(4, &count) || magic != kLoopFileMagic ||
        version != kLoopFileVersion || count > kMaxLoops) {
        return false;
    }
    // Collected apart, so that *loops stays untouched when a later part of the file is refused.
    std::vector<std::shared_ptr<VideoLoop>> read;
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t kind = 0, channel = 0, fps = 0, width = 0, height = 0, frames = 0;
        if (!r.Get(1, &kind) || !r.Get(2, &channel) || !r.Get(2, &fps) || !r.Get(2, &width) || !r.Get(2, &height) ||
            !r.Get(4, &frames)) {
            return false;
        }
        const VideoKey key{static_cast<StreamKind>(kind), static_cast<int>(channel), static_cast<int>(fps)};
        // kind is tested as the number read. A loop without frames is refused, as StreamPictures
        // divides by the frame count.
        if (kind > 1 || !ValidKey(key) || frames == 0 || frames > kMaxFrames) return false;
        int expectedWidth = 0;
        int expectedHeight = 0;
        PictureSize(key.kind, &expectedWidth, &expectedHeight);
        // The stored size has to be the one PictureSize gives for the kind.
        if (static_cast<int>(width) != expectedWidth || static_cast<int>(height) != expectedHeight) return false;
        auto loop = std::make_shared<VideoLoop>(key.kind, key.channel, key.fps, expectedWidth, expectedHeight);
        // Offsets count from the start of the file, so the base is data itself, not the first
        // frame.
        loop->KeepExternal(data);
        for (uint32_t i = 0; i < frames; ++i) {
            uint32_t keyFrame = 0;
            uint32_t bytes = 0;
            // The first frame, and only it, is a key frame.
            if (!r.Get(1, &keyFrame) || !r.Get(4, &bytes) || keyFrame > 1 || (keyFrame == 1) != (i == 0) ||
                bytes == 0 || bytes > kMaxFrameBytes) {
                return false;
            }
            const size_t offset = r.pos();
            // The frame must lie wholly in the buffer before its offset is recorded; nothing
            // checks it later.
            if (!r.Skip(bytes)) return false;
            loop->AppendExternal(static_cast<uint32_t>(offset), bytes, keyFrame == 1);
        }
        read.push_back(std::move(loop));
    }
    // Bytes left over after the last loop make the file invalid.
    if (!r.Done()) return false;
    *loops = std::move(read);
    return true;
}

}  // namespace sim
}  // namespace trsdk
