// Channels that no device has, in the host's signed and unsigned channel
// fields: 0 and 0x80000000 (INT32_MIN, whose channel below does not exist
// as a number). Live streams, playbacks, record searches and record
// configuration refuse them before any device traffic, and the caller's
// records stay as they were. (The channel-taking configuration reads are in
// config_reads_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "host/media_support.h"

namespace hosttest {
namespace {

constexpr int32_t kNoChannels[] = {0, INT32_MIN, -1};

class ChannelRange : public MediaLibrary {};

TEST_F(ChannelRange, StreamsAndPlaybacksRefuseThemWithTheRecordAsItWas) {
    StreamRecorder recorder;
    for (int32_t channel : kNoChannels) {
        SCOPED_TRACE(channel);
        VexioDevice live = Create();
        VexioDevice playback = Create();
        StreamRequest request(channel);
        PlayBack play(channel, At(8), At(9));
        const std::map<std::string, int> before = SdkCallCounts();
        EXPECT_EQ(api().StartStream(live, &request.record, &StreamRecorder::Callback, &recorder),
                  VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(request.record.nChannel, channel);
        EXPECT_EQ(api().StartPlayBack(playback, &play.request, &StreamRecorder::Callback, &recorder),
                  VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(play.stream.record.nChannel, channel);
        EXPECT_EQ(ReadLastError().code, VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(SdkCallCounts(), before);
        EXPECT_EQ(api().StopStream(live), 0u);
        EXPECT_EQ(api().StopPlayBack(playback), 0u);
    }
    EXPECT_TRUE(recorder.All().empty());
}

TEST_F(ChannelRange, RecordSearchesRefuseThem) {
    VexioDevice dev = LoggedIn(SimDevice{kMediaAddress, kMediaPort, "", 4, 0, 0, 0, 0});
    for (uint32_t channel : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(channel);
        VexioFindRecordPara find = Search(channel, '1');
        const int searches = TRSIM_CallCount("TR_FindFile");
        Log().Clear();
        EXPECT_EQ(api().FindRecordFiles(dev, &find), VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(TRSIM_CallCount("TR_FindFile"), searches);
        EXPECT_GE(Log().Find("[chan=" + std::to_string(channel) + "]VexioPlugin: no such channel"), 0);
    }
    // Channel 3, the device's, searches its SDK channel 2.
    VexioFindRecordPara find = Search(3, '1');
    EXPECT_EQ(api().FindRecordFiles(dev, &find), 0u);
    VexioRecordFileInfo file;
    EXPECT_EQ(api().FindNextRecordFile(dev, &file), VEXIO_FIND_FILE);
    EXPECT_EQ(api().CloseFindRecord(dev), 0u);
}

}  // namespace
}  // namespace hosttest
