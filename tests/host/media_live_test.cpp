// Live streams through the host's door: StartStream, the description blocks,
// the packets, StopStream, ForceIFrame and the shared stream login.
#include <cstring>

#include "host/media_support.h"

namespace hosttest {
namespace {

TEST_F(MediaLibrary, FirstStreamOfAnObjectGetsBothDescriptionBlocksThenThePackets) {
    VexioDevice dev = Create();
    StreamRecorder recorder;
    StreamRequest request(3);
    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &recorder), 0u);
    EXPECT_EQ(request.record.nChannel, 2);  // left one lower
    ASSERT_TRUE(recorder.WaitFor(VEXIO_DATA_STREAM, 20));
    EXPECT_EQ(api().StopStream(dev), 0u);
    recorder.Stopped();

    const std::vector<Delivery> all = recorder.All();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].type, VEXIO_DATA_MEDIA_INFO);
    EXPECT_EQ(all[0].data.size(), 1612u);
    EXPECT_EQ(all[0].payloadType, 0u);
    EXPECT_EQ(all[1].type, VEXIO_DATA_MEDIA_HEADER);
    ASSERT_EQ(all[1].data.size(), 40u);
    EXPECT_EQ(all[1].payloadType, 96u);
    const std::vector<uint8_t> header = all[1].data;
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "ZTQB");
    EXPECT_EQ(header[4], 0x01);
    EXPECT_EQ(header[5], 0x01);
    EXPECT_EQ((std::vector<uint8_t>(header.begin() + 8, header.begin() + 12)),
              (std::vector<uint8_t>{0xC0, 0x00, 0xC0, 0x00}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&header[24])), "toria");

    VexioMediaInfo info;
    std::memcpy(&info, all[0].data.data(), sizeof(info));
    EXPECT_STREQ(info.szMediaKind, "video");
    EXPECT_EQ(std::memcmp(info.byHeader, header.data(), header.size()), 0);
    EXPECT_EQ(info.dwHeaderLength, 40u);
    EXPECT_EQ(info.dwPayloadType, 96u);
    EXPECT_EQ(info.dwClockRate, 90000u);
    EXPECT_STREQ(info.szEncodingName, "MP4V-ES");
    EXPECT_STREQ(info.szFormatParams,
                 "profile-level-id=8;config=000001B0F5000001B50900000100000001200886C400670C58112051");
    EXPECT_EQ(info.dwStreamCount, 1u);

    // Then the packets, unchanged, in order; nothing of the device's other
    // data type and nothing after StopStream returned.
    uint64_t expected = PacketHeader(all[2]).qwSequence;
    for (size_t i = 2; i < all.size(); ++i) {
        ASSERT_EQ(all[i].type, VEXIO_DATA_STREAM);
        const TRSIM_PACKET_HEADER h = PacketHeader(all[i]);
        EXPECT_EQ(+h.dwMagic, TRSIM_PACKET_MAGIC);
        EXPECT_EQ(+h.dwChannel, 2u);  // SDK channel: the request's minus one
        EXPECT_EQ(+h.qwSequence, expected++);
        EXPECT_EQ(all[i].payloadType, 0u);
        EXPECT_EQ(all[i].valid, 1u);
        EXPECT_EQ(all[i].reserved, 0u);
        EXPECT_EQ(all[i].user, &recorder);
        EXPECT_EQ(all[i].first, nullptr);
    }
    EXPECT_FALSE(recorder.Late());

    // A second stream on the same object: data without the blocks.
    StreamRecorder second;
    StreamRequest again(1, 1);
    ASSERT_EQ(api().StartStream(dev, &again.record, &StreamRecorder::Callback, &second), 0u);
    ASSERT_TRUE(second.WaitFor(VEXIO_DATA_STREAM, 2));
    EXPECT_EQ(api().StopStream(dev), 0u);
    EXPECT_EQ(second.All().front().type, VEXIO_DATA_STREAM);
    // Stream type 1 is the sub-stream: smaller packets than the main stream's.
    // Sizes vary with key frames (and, from a device that sends pictures,
    // with the pictures): the largest of each are compared, the main
    // stream's being a key frame.
    auto largest = [](const std::vector<Delivery>& packets, bool* key) {
        uint32_t most = 0;
        for (const Delivery& d : packets) {
            if (d.type != VEXIO_DATA_STREAM) continue;
            const TRSIM_PACKET_HEADER h = PacketHeader(d);
            if (h.dwPayloadLength > most) most = h.dwPayloadLength;
            if (h.dwFlags & TRSIM_PACKET_KEY_FRAME) *key = true;
        }
        return most;
    };
    bool mainKey = false;
    bool subKey = false;
    const uint32_t main = largest(all, &mainKey);
    const uint32_t sub = largest(second.OfType(VEXIO_DATA_STREAM), &subKey);
    ASSERT_TRUE(mainKey);
    EXPECT_LT(sub, main);
}

TEST_F(MediaLibrary, StopStreamOnAnIdleObjectMakesNoSdkCall) {
    VexioDevice dev = Create();
    const auto before = SdkCallCounts();
    EXPECT_EQ(api().StopStream(dev), 0u);
    EXPECT_EQ(api().StopStream(dev), 0u);
    EXPECT_EQ(api().ForceIFrame(dev), 0x8190005Cu);
    EXPECT_EQ(SdkCallCounts(), before);
}

TEST_F(MediaLibrary, NullCallbackLeavesTheRecordAndTheObjectAlone) {
    VexioDevice dev = Create();
    StreamRequest request(2);
    const auto before = SdkCallCounts();
    EXPECT_EQ(api().StartStream(dev, &request.record, nullptr, nullptr), 0x81900017u);
    EXPECT_EQ(request.record.nChannel, 2);
    EXPECT_EQ(SdkCallCounts(), before);
}

TEST_F(MediaLibrary, StreamsWithOneKeyShareOneLoginAndStopIndependently) {
    VexioDevice a = Create();
    VexioDevice b = Create();
    StreamRecorder ra;
    StreamRecorder rb;
    StreamRequest qa(1);
    StreamRequest qb(2);
    ASSERT_EQ(api().StartStream(a, &qa.record, &StreamRecorder::Callback, &ra), 0u);
    ASSERT_EQ(api().StartStream(b, &qb.record, &StreamRecorder::Callback, &rb), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    ASSERT_TRUE(rb.WaitFor(VEXIO_DATA_STREAM, 2));
    EXPECT_EQ(api().StopStream(a), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 0);
    const size_t seen = rb.OfType(VEXIO_DATA_STREAM).size();
    ASSERT_TRUE(rb.WaitFor(VEXIO_DATA_STREAM, seen + 5));  // b plays on
    EXPECT_EQ(api().ForceIFrame(b), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_MakeKeyFrame"), 1);
    EXPECT_EQ(api().StopStream(b), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
}

TEST_F(MediaLibrary, FailedStepsReleaseWhatTheyTookAndReportTheSdkError) {
    struct Case {
        const char* operation;
        uint32_t sdkError;
        uint32_t code;
        int stopRealPlay;  // calls expected
        const char* closing;
    };
    const Case cases[] = {
        {"TR_Login", 0x80000064u, 0x8190003Fu, 0, "]TR_Login fail"},
        {"TR_RealPlayEx", 0x80000069u, 0x819000AEu, 0, "]TR_RealPlayEx fail"},
        {"TR_SetRealDataCallBackEx", 0x8000006Cu, 0x8190004Au, 1, "]TR_SetRealDataCallBackEx fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(MediaFleetJson().c_str()), 0);
        Log().Clear();
        VexioDevice dev = Create();
        StreamRecorder recorder;
        StreamRequest request(2);
        ASSERT_EQ(TRSIM_FailNext(c.operation, c.sdkError, 1), 0);
        EXPECT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &recorder), c.code);
        EXPECT_EQ(request.record.nChannel, 1);
        const LastError last = ReadLastError();
        EXPECT_EQ(last.code, c.sdkError & 0x7FFFFFFFu);
        EXPECT_EQ(TRSIM_CallCount("TR_StopRealPlay"), c.stopRealPlay);
        // The login went back: the next stream logs in afresh.
        const int logins = TRSIM_CallCount("TR_Login");
        ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &recorder), 0u);
        EXPECT_EQ(TRSIM_CallCount("TR_Login"), logins + 1);
        EXPECT_EQ(api().StopStream(dev), 0u);
        EXPECT_GE(Log().Find(std::string("[DevIP=127.0.0.21,port=39000,chan=1") + c.closing), 0);
    }
}

TEST_F(MediaLibrary, StreamUrlIsLoggedWithoutItsCredentials) {
    VexioDevice dev = Create();
    StreamRecorder recorder;
    StreamRequest request(1, 0, "rtsp://admin:Url-Secret-7@127.0.0.21:554/live?channel=1&password=Url-Secret-8");
    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &recorder), 0u);
    EXPECT_EQ(api().StopStream(dev), 0u);
    EXPECT_GE(Log().Find("[Url=rtsp://***@127.0.0.21:554/live?channel=1&password=***]device=[127.0.0.21:39000] chan=0 "
                         "VexioPlugin: StartStream"),
              0);
    EXPECT_EQ(Log().Count("Url-Secret"), 0);
    EXPECT_EQ(Log().Count(kPassword), 0);
}

}  // namespace
}  // namespace hosttest
