// Live streams of the stand-in SDK: packet order, the stop guarantee, key
// frames, the stream threads and the counters of the control API.
#include <atomic>
#include <future>
#include <memory>

#include "media_fixture.h"

namespace sdk_test {
namespace {

// Runs live streams of the media device and checks what reaches the callbacks and what no longer
// does after a stop. A test opens a stream with TR_RealPlayEx, attaches a PacketRecorder, waits
// for a number of data packets and stops the stream before it judges the recording. Stopping is
// tried from the test thread, from inside a callback and through TR_Cleanup, each time followed by
// StopReturned so that a later callback counts as late. The remaining tests cover requested key
// frames, the sharing of threads among many streams and the refusal of bad arguments.
TEST_F(MediaTest, LiveStreamDeliversNumberedPacketsInOrderOnAnSdkThread) {
    PacketRecorder recorder;
    const TR_HANDLE play = TR_RealPlayEx(login, 2, nullptr, 2);
    ASSERT_NE(play, 0);
    ASSERT_EQ(TR_SetRealDataCallBackEx(play, &PacketRecorder::Live, &recorder, 1), 1);
    // Sixty packets cover sequence numbers 0 to 59, so the recording contains the key frames at 0
    // and 50 and ordinary frames between them.
    ASSERT_TRUE(recorder.WaitForData(60));
    ASSERT_EQ(TR_StopRealPlay(play), 1);
    recorder.StopReturned();

    const std::vector<Packet> data = recorder.DataPackets();
    // Nothing is lost to a callback set after TR_RealPlayEx returned: the
    // stream begins with its head and frame 0.
    ASSERT_FALSE(recorder.Packets().empty());
    EXPECT_EQ(recorder.Packets().front().type, static_cast<uint32_t>(TR_DATA_SIDE));
    uint64_t first = data.front().header.qwSequence;
    EXPECT_EQ(first, 0u);
    unsigned long long bytes = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const TRSIM_PACKET_HEADER& h = data[i].header;
        // The unary plus yields a plain value, so the macro holds a temporary and not a reference
        // into the header.
        ASSERT_EQ(+h.dwMagic, TRSIM_PACKET_MAGIC);
        EXPECT_EQ(+h.dwChannel, 2u);
        EXPECT_EQ(+h.qwSequence, first + i) << "lost, repeated or reordered";
        // At 50 frames a second, packet 3 carries 3 * 1000 / 50 = 60 ms. The time follows from the
        // sequence number and not from a clock, so the check does not depend on load.
        EXPECT_EQ(+h.qwTimeMs, h.qwSequence * 1000 / 50);
        EXPECT_EQ(data[i].length, sizeof(TRSIM_PACKET_HEADER) + h.dwPayloadLength);
        // Key frames fall on multiples of 50, which is one a second at this rate.
        EXPECT_EQ((h.dwFlags & TRSIM_PACKET_KEY_FRAME) != 0, h.qwSequence % 50 == 0) << h.qwSequence;
        EXPECT_NE(data[i].thread, std::this_thread::get_id());
        bytes += data[i].length;
    }
    // The device's other data type turns up too.
    size_t side = 0;
    for (const Packet& p : recorder.Packets()) side += p.type == TR_DATA_SIDE ? 1 : 0;
    EXPECT_GE(side, 1u);

    unsigned long long sent = 0;
    unsigned long long sentBytes = 0;
    // The live stream was opened as channel 2 and its counters are read as 3: this call numbers
    // channels from one. The totals match the data packets alone, without the side packets, and
    // are read after the stop, when they no longer grow.
    ASSERT_EQ(TRSIM_StreamStats(kMediaDevice, kPort, 3, &sent, &sentBytes), 0);
    EXPECT_EQ(sent, data.size());
    EXPECT_EQ(sentBytes, bytes);
    EXPECT_FALSE(recorder.LateCalls());
    // The first stop used up the handle, so a second one is refused like an unknown stream.
    EXPECT_EQ(TR_StopRealPlay(play), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
}

TEST_F(MediaTest, StopFromInsideTheCallbackMakesThatCallbackTheLast) {
    PacketRecorder recorder;
    const TR_HANDLE play = TR_RealPlayEx(login, 0, nullptr, 3);
    ASSERT_NE(play, 0);
    std::atomic<int> stops{0};
    std::promise<void> stopped;
    recorder.OnPacket([&](const Packet& p) {
        // The counter lets only the first matching packet stop the stream. Should another arrive,
        // the hook does nothing, where a second set_value would throw.
        if (p.type == TR_DATA_STREAM && p.header.qwSequence >= 3 && stops.fetch_add(1) == 0) {
            // This runs on the stream's own thread. A stop that waited for the current callback to
            // finish would wait for itself.
            EXPECT_EQ(TR_StopRealPlay(play), 1);
            // The current packet was recorded before the hook ran, so it is not taken for a late
            // one.
            recorder.StopReturned();
            stopped.set_value();
        }
    });
    ASSERT_EQ(TR_SetRealDataCallBackEx(play, &PacketRecorder::Live, &recorder, 1), 1);
    // Waiting here keeps the recorder and the promise alive until the hook has used them, and the
    // time limit turns a deadlocked stop into a test failure.
    ASSERT_EQ(stopped.get_future().wait_for(kHangGuard), std::future_status::ready);
    // A further stream on the same thread pool runs its packets through, so
    // a late packet of the stopped one would have had its chance.
    PacketRecorder other;
    const TR_HANDLE second = TR_RealPlayEx(login, 1, nullptr, 2);
    ASSERT_EQ(TR_SetRealDataCallBackEx(second, &PacketRecorder::Live, &other, 1), 1);
    ASSERT_TRUE(other.WaitForData(20));
    EXPECT_EQ(TR_StopRealPlay(second), 1);
    EXPECT_FALSE(recorder.LateCalls());
}

TEST_F(MediaTest, KeyFrameRequestMakesTheNextPacketAKeyFrame) {
    PacketRecorder recorder;
    const TR_HANDLE play = TR_RealPlayEx(login, 1, nullptr, 2);
    ASSERT_NE(play, 0);
    recorder.OnPacket([&](const Packet& p) {
        // The request is made while packet 5 is being delivered, so packet 6 is the next one and
        // has to answer it.
        if (p.type == TR_DATA_STREAM && p.header.qwSequence == 5) {
            EXPECT_EQ(TR_MakeKeyFrame(login, 1, 0), 1);
        }
    });
    ASSERT_EQ(TR_SetRealDataCallBackEx(play, &PacketRecorder::Live, &recorder, 1), 1);
    ASSERT_TRUE(recorder.WaitForData(10));
    EXPECT_EQ(TR_StopRealPlay(play), 1);
    bool sawRequested = false;
    for (const Packet& p : recorder.DataPackets()) {
        // Regular key frames come at multiples of 50, so 6 can be one only because of the request.
        // Packet 4, before the request, must not be one.
        if (p.header.qwSequence == 6) {
            sawRequested = true;
            EXPECT_NE(p.header.dwFlags & TRSIM_PACKET_KEY_FRAME, 0u);
        }
        if (p.header.qwSequence == 4) {
            EXPECT_EQ(p.header.dwFlags & TRSIM_PACKET_KEY_FRAME, 0u);
        }
    }
    // Without this check the loop would pass silently if packet 6 had not been recorded.
    EXPECT_TRUE(sawRequested);
}

TEST_F(MediaTest, ManyStreamsShareAFewStreamThreads) {
    constexpr int kStreams = 64;
    // The SDK keeps the address of each recorder, so it must not move when the vector grows. A
    // recorder could not be moved anyway, since it holds a mutex.
    std::vector<std::unique_ptr<PacketRecorder>> recorders;
    std::vector<TR_HANDLE> plays;
    for (int i = 0; i < kStreams; ++i) {
        recorders.push_back(std::make_unique<PacketRecorder>());
        // Spreads the streams over the four channels and alternates play types 2 and 3; stream 5,
        // for example, gets channel 1 and type 3.
        const TR_HANDLE play = TR_RealPlayEx(login, i % 4, nullptr, 2 + i % 2);
        ASSERT_NE(play, 0);
        ASSERT_EQ(TR_SetRealDataCallBackEx(play, &PacketRecorder::Live, recorders.back().get(), 1), 1);
        plays.push_back(play);
    }
    // Every stream has to deliver before the first is stopped, so the 64 are open together when
    // their threads are compared.
    for (auto& r : recorders) ASSERT_TRUE(r->WaitForData(5));
    for (TR_HANDLE play : plays) EXPECT_EQ(TR_StopRealPlay(play), 1);
    std::set<std::thread::id> threads;
    for (auto& r : recorders) {
        r->StopReturned();
        for (const Packet& p : r->Packets()) threads.insert(p.thread);
    }
    // Thread ids are pooled over the recorders: 64 streams may use at most four different threads
    // between them.
    EXPECT_LE(threads.size(), 4u);
    for (auto& r : recorders) EXPECT_FALSE(r->LateCalls());
}

TEST_F(MediaTest, CleanupEndsEveryStream) {
    PacketRecorder recorder;
    const TR_HANDLE play = TR_RealPlayEx(login, 0, nullptr, 2);
    ASSERT_EQ(TR_SetRealDataCallBackEx(play, &PacketRecorder::Live, &recorder, 1), 1);
    ASSERT_TRUE(recorder.WaitForData(3));
    // Takes the place of TR_StopRealPlay: once it has returned, no callback may follow.
    TR_Cleanup();
    recorder.StopReturned();
    ASSERT_EQ(TR_Init(nullptr, nullptr), 1);  // TearDown cleans up again
    // The SDK is initialized again by now, but the stream from before the cleanup is not revived.
    EXPECT_EQ(TR_StopRealPlay(play), 0);
    EXPECT_FALSE(recorder.LateCalls());
}

TEST_F(MediaTest, LiveCallsRefuseBadArguments) {
    PacketRecorder recorder;
    // A valid stream is needed so that the flag 0 case fails because of its flag and not its
    // handle.
    const TR_HANDLE play = TR_RealPlayEx(login, 0, nullptr, 2);
    ASSERT_NE(play, 0);
    // Only its address is used, as a window argument that is not null.
    int marker = 0;
    struct Case {
        const char* what;
        // A common 64-bit result lets calls that return handles and calls that return TR_BOOL
        // share one table.
        std::function<int64_t()> call;
        unsigned int error;
    };
    // Each row has one thing wrong. Channel 4 is the first past the end, since live channels run
    // from 0 to 3.
    const Case cases[] = {
        {"unknown login", [] { return TR_RealPlayEx(12345, 0, nullptr, 2); }, TR_ERR_INVALID_HANDLE},
        {"channel past the last", [&] { return TR_RealPlayEx(login, 4, nullptr, 2); }, TR_ERR_CHANNEL},
        {"negative channel", [&] { return TR_RealPlayEx(login, -1, nullptr, 2); }, TR_ERR_CHANNEL},
        {"play type 1", [&] { return TR_RealPlayEx(login, 0, nullptr, 1); }, TR_ERR_PARAM},
        {"a window", [&] { return TR_RealPlayEx(login, 0, &marker, 2); }, TR_ERR_PARAM},
        {"callback of an unknown stream",
         [] { return int64_t{TR_SetRealDataCallBackEx(777, &PacketRecorder::Live, nullptr, 1)}; },
         TR_ERR_INVALID_HANDLE},
        {"callback flag 0",
         [&] { return int64_t{TR_SetRealDataCallBackEx(play, &PacketRecorder::Live, &recorder, 0)}; },
         TR_ERR_PARAM},
        {"key frame of an unknown login", [] { return int64_t{TR_MakeKeyFrame(999, 0, 0)}; }, TR_ERR_INVALID_HANDLE},
        {"key frame of a bad channel", [&] { return int64_t{TR_MakeKeyFrame(login, 9, 0)}; }, TR_ERR_CHANNEL},
        {"stop of an unknown stream", [] { return int64_t{TR_StopRealPlay(4242)}; }, TR_ERR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(TR_GetLastError(), c.error);
    }
    // The refused calls must not have disturbed the open stream, which still stops normally.
    EXPECT_EQ(TR_StopRealPlay(play), 1);

    unsigned long long packets = 0;
    unsigned long long bytes = 0;
    EXPECT_EQ(TRSIM_StreamStats("10.9.9.9", kPort, 1, &packets, &bytes), -1);
    EXPECT_EQ(TRSIM_StreamStats(kMediaDevice, kPort, 1, nullptr, &bytes), -1);
    // Number 4 is the device's last channel. It has had no stream, so the call succeeds with a
    // count of zero, unlike the unknown device and the null output above.
    EXPECT_EQ(TRSIM_StreamStats(kMediaDevice, kPort, 4, &packets, &bytes), 0);
    EXPECT_EQ(packets, 0u);
}

}  // namespace
}  // namespace sdk_test
