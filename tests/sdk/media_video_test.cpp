// The video loops behind the simulated streams (Linux, where they are
// encoded): one loop per channel, stream kind and frame rate for the whole
// process, the background preparer of vexio-devsim and the loop file that
// the Windows build embeds.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "sim_media_video.h"

namespace sdk_test {
namespace {

using trsdk::sim::LoopState;
using trsdk::sim::StreamKind;
using trsdk::sim::VideoKey;
using trsdk::sim::VideoLoop;

// Covers the loops from three sides: the cache that the process shares, the preparer that fills it
// in the background, and the file that stores loops as bytes. SharedLoop makes a missing loop and
// hands it out, while ReadyLoop only looks and reports a state. The cache outlives a test, so the
// first two tests use different channels (5 and 6, then 20 to 22); a key used by both could be
// ready before its test expects it. The file test encodes its loops directly and compares them
// after a write and a read.
TEST(VideoLoops, OneLoopPerChannelKindAndRateMadeOnceForTheProcess) {
    const VideoKey key{StreamKind::kSub, 5, 10};
    // Starts at the opposite value, so kNotMade below can only come from the call.
    LoopState state = LoopState::kReady;
    EXPECT_EQ(trsdk::sim::ReadyLoop(key, &state), nullptr);
    EXPECT_EQ(state, LoopState::kNotMade);

    // Threads asking at once all get the one loop.
    std::vector<std::shared_ptr<const VideoLoop>> got(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i) {
        // Each thread writes its own slot of a vector sized beforehand, so no lock is needed. The
        // index is captured by value because the loop goes on changing it.
        threads.emplace_back([&, i] { got[i] = trsdk::sim::SharedLoop(key); });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_NE(got[0], nullptr);
    for (const auto& loop : got) EXPECT_EQ(loop, got[0]);
    const VideoLoop& loop = *got[0];
    EXPECT_EQ(loop.width(), 320);
    EXPECT_EQ(loop.height(), 180);
    ASSERT_EQ(loop.frameCount(), 10u);  // a second at 10 frames/s
    // Only frame 0 is a key frame, so decoding can begin there and again when the loop wraps from
    // frame 9 to frame 0.
    for (size_t i = 0; i < loop.frameCount(); ++i) EXPECT_EQ(loop.frame(i).key, i == 0) << i;
    EXPECT_EQ(trsdk::sim::ReadyLoop(key, &state), got[0]);
    EXPECT_EQ(state, LoopState::kReady);

    // Another rate, kind or channel is another loop; no loop for keys out of range.
    std::set<const VideoLoop*> others{got[0].get()};
    // Each key differs from the first in one field. The set compares addresses while made is
    // released every turn, so this relies on the cache keeping its loops alive.
    for (const VideoKey& other : {VideoKey{StreamKind::kSub, 5, 11}, VideoKey{StreamKind::kMain, 5, 10},
                                  VideoKey{StreamKind::kSub, 6, 10}}) {
        const auto made = trsdk::sim::SharedLoop(other);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(others.insert(made.get()).second);
    }
    for (const VideoKey& bad : {VideoKey{StreamKind::kSub, -1, 10}, VideoKey{StreamKind::kSub, 256, 10},
                                VideoKey{StreamKind::kSub, 0, 0}, VideoKey{StreamKind::kSub, 0, 121}}) {
        EXPECT_EQ(trsdk::sim::SharedLoop(bad), nullptr);
        EXPECT_EQ(trsdk::sim::ReadyLoop(bad, &state), nullptr);
        // kNone is distinct from kNotMade: the key can have no loop at all, rather than none yet.
        EXPECT_EQ(state, LoopState::kNone);
    }
}

TEST(VideoLoops, ThePreparerMakesLoopsWithoutEverWaiting) {
    trsdk::sim::VideoPreparer preparer;
    std::atomic<int> reports{0};
    std::atomic<size_t> reported{0};
    preparer.OnPrepared([&](size_t loops, double) {
        // The count is stored before reports goes up, so whoever sees a report also sees its
        // count.
        reported = loops;
        ++reports;
    });
    preparer.Prepare({VideoKey{StreamKind::kSub, 20, 5}, VideoKey{StreamKind::kSub, 21, 5}});
    // A stream's own ask: pending until made, then the loop of the cache.
    const VideoKey asked{StreamKind::kSub, 22, 5};
    bool pending = false;
    EXPECT_EQ(preparer.TryGet(asked, &pending), nullptr);
    EXPECT_TRUE(pending);
    std::shared_ptr<const VideoLoop> loop;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // against a hang only
    // Also ends when pending turns false without a loop, so a failed encoding shows at once
    // instead of after 30 seconds.
    while (!loop && pending && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        loop = preparer.TryGet(asked, &pending);
    }
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop, trsdk::sim::SharedLoop(asked));
    while (reports == 0 && std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(reports, 1);
    // Two are the keys given to Prepare; the loop asked for through TryGet is not counted.
    EXPECT_EQ(reported, 2u);
    LoopState state = LoopState::kNone;
    EXPECT_NE(trsdk::sim::ReadyLoop(VideoKey{StreamKind::kSub, 21, 5}, &state), nullptr);
}

TEST(VideoLoops, TheLoopFileCarriesLoopsWholeAndIsRefusedDamaged) {
    std::vector<std::shared_ptr<VideoLoop>> loops;
    for (StreamKind kind : {StreamKind::kSub, StreamKind::kMain}) {
        auto loop = trsdk::sim::EncodeLoop(kind, 2, 25, 3, 256);
        ASSERT_NE(loop, nullptr);
        loops.push_back(loop);
    }
    const std::vector<uint8_t> file = trsdk::sim::WriteLoopFile(loops);
    std::vector<std::shared_ptr<VideoLoop>> read;
    ASSERT_TRUE(trsdk::sim::ReadLoopFile(file.data(), file.size(), &read));
    ASSERT_EQ(read.size(), loops.size());
    for (size_t n = 0; n < loops.size(); ++n) {
        EXPECT_EQ(read[n]->kind(), loops[n]->kind());
        EXPECT_EQ(read[n]->channel(), 2);
        EXPECT_EQ(read[n]->fps(), 25);
        EXPECT_EQ(read[n]->width(), loops[n]->width());
        ASSERT_EQ(read[n]->frameCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(read[n]->frame(i).key, i == 0);
            const std::vector<uint8_t> a(loops[n]->FrameData(i), loops[n]->FrameData(i) + loops[n]->frame(i).size);
            const std::vector<uint8_t> b(read[n]->FrameData(i), read[n]->FrameData(i) + read[n]->frame(i).size);
            EXPECT_EQ(a, b);
        }
    }

    // The first loop starts at byte 12: kind, channel, fps, width, height,
    // frame count, then its first frame's key flag (25) and size.
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> apply;
    };
    // Numbers are little-endian, so a low byte is enough to change a small value: byte 8 turns two
    // loops into three, and byte 21 turns three frames into none.
    const Damage damages[] = {
        {"empty", [](std::vector<uint8_t>* f) { f->clear(); }},
        {"another magic", [](std::vector<uint8_t>* f) { (*f)[0] ^= 1; }},
        {"another version", [](std::vector<uint8_t>* f) { (*f)[4] = 2; }},
        {"one loop more than there are", [](std::vector<uint8_t>* f) { (*f)[8] += 1; }},
        {"a third stream kind", [](std::vector<uint8_t>* f) { (*f)[12] = 2; }},
        {"a wrong picture size", [](std::vector<uint8_t>* f) { (*f)[17] ^= 1; }},
        {"no frames", [](std::vector<uint8_t>* f) { (*f)[21] = 0; }},
        {"a first frame that is no key frame", [](std::vector<uint8_t>* f) { (*f)[25] = 0; }},
        {"a frame longer than the file", [](std::vector<uint8_t>* f) { (*f)[28] = 0x10; }},
        {"cut short", [](std::vector<uint8_t>* f) { f->pop_back(); }},
        {"a byte after the end", [](std::vector<uint8_t>* f) { f->push_back(0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy each time, so every case has exactly one damage.
        std::vector<uint8_t> damaged = file;
        d.apply(&damaged);
        std::vector<std::shared_ptr<VideoLoop>> none;
        EXPECT_FALSE(trsdk::sim::ReadLoopFile(damaged.data(), damaged.size(), &none));
        // Nothing is handed out even when both loops read well and only the byte after them is
        // wrong.
        EXPECT_TRUE(none.empty());
    }
}

}  // namespace
}  // namespace sdk_test

#endif  // _WIN32
