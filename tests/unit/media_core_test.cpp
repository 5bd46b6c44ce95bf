// The stream data callbacks called directly and the talk frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/log.h"
#include "media/media_common.h"

namespace {

struct Seen {
    uint32_t type;
    uint32_t length;
    uint32_t payloadType;
    std::vector<uint8_t> zeroCheck;  // the whole descriptor, for type 100
};

std::vector<Seen>* g_seen = nullptr;
std::vector<std::string>* g_lines = nullptr;

void HostCallback(void*, uint32_t type, void* descriptor, void*) {
    const auto* d = static_cast<const VexioStreamData*>(descriptor);
    const auto* raw = static_cast<const uint8_t*>(descriptor);
    g_seen->push_back({type, d->dwLength, d->dwPayloadType, std::vector<uint8_t>(raw, raw + sizeof(*d))});
}

int CaptureLine(uint32_t, const char*, const char* line) {
    g_lines->push_back(line);
    return 0;
}

class StreamData : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = &seen;
        g_lines = &lines;
        vexio::SetLogCallback(&CaptureLine);
        vexio::media::ResetRejectionsForTest();
        dev.m_hPlayHandle.store(77);
        dev.m_pfnStreamDataCB.store(&HostCallback);
    }
    void TearDown() override {
        vexio::SetLogCallback(nullptr);
        vexio::media::ResetRejectionsForTest();
        g_seen = nullptr;
        g_lines = nullptr;
    }
    size_t LinesWith(const std::string& text) const {
        size_t n = 0;
        for (const std::string& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    CToriaDeviceObjectImplement dev;
    std::vector<Seen> seen;
    std::vector<std::string> lines;
    unsigned char packet[64] = {};
};

TEST_F(StreamData, DescriptionBlocksComeOncePerObjectWhateverTheFirstDataType) {
    pfnToriaDataCB(77, TR_DATA_SIDE, packet, sizeof(packet), 0, &dev);  // not forwarded itself
    pfnToriaDataCB(77, TR_DATA_STREAM, packet, sizeof(packet), 0, &dev);
    pfnToriaPlayBackDataCB(78, TR_DATA_STREAM, packet, 10, &dev);  // any handle but -1
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, 10u);
    EXPECT_EQ(seen[0].length, 1612u);
    EXPECT_EQ(seen[0].payloadType, 0u);
    EXPECT_EQ(seen[1].type, 1u);
    EXPECT_EQ(seen[1].length, 40u);
    EXPECT_EQ(seen[1].payloadType, 96u);
    EXPECT_EQ(seen[2].type, 2u);
    EXPECT_EQ(seen[2].payloadType, 0u);
    EXPECT_EQ(seen[3].type, 2u);
    EXPECT_EQ(seen[3].length, 10u);
    EXPECT_EQ(seen[3].payloadType, 96u);
    EXPECT_EQ(dev.m_bMediaHeaderPending.load(), 0u);
    EXPECT_EQ(LinesWith("VexioPlugin: pfnToriaDataCB Generate MediaInfo"), 1u);
}

TEST_F(StreamData, EndOfPlaybackIsTypeHundredWithAZeroDescriptor) {
    pfnToriaPlayBackPosCB(5, 100, 40, &dev);
    EXPECT_TRUE(seen.empty());
    pfnToriaPlayBackPosCB(5, 100, -1, &dev);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 100u);
    EXPECT_EQ(seen[0].zeroCheck, std::vector<uint8_t>(24, 0));
}

TEST_F(StreamData, RejectionsAreLoggedAtTheThousandAndFirstAndThenEveryThousandAndOne) {
    struct Case {
        const char* what;
        std::function<void()> reject;
        const char* line;
    };
    const Case cases[] = {
        {"live, stale handle", [&] { pfnToriaDataCB(5, 0, packet, 1, 0, &dev); },
         "VexioPlugin: pfnToriaDataCB Fail, lRealHandle != pStream->m_hPlayHandle"},
        {"live, no object", [&] { pfnToriaDataCB(77, 0, packet, 1, 0, nullptr); },
         "VexioPlugin: pfnToriaDataCB Fail, dwUser is NULL"},
        {"playback, handle -1", [&] { pfnToriaPlayBackDataCB(-1, 0, packet, 1, &dev); },
         "VexioPlugin: pfnToriaPlayBackDataCB Fail, lRealHandle is -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vexio::media::ResetRejectionsForTest();
        lines.clear();
        for (int i = 0; i < 1000; ++i) c.reject();
        EXPECT_EQ(LinesWith(c.line), 0u);
        c.reject();
        EXPECT_EQ(LinesWith(c.line), 1u);
        for (int i = 0; i < 1000; ++i) c.reject();
        EXPECT_EQ(LinesWith(c.line), 1u);
        c.reject();
        EXPECT_EQ(LinesWith(c.line), 2u);
    }
    EXPECT_TRUE(seen.empty());
    // The host callback gone: that is the line.
    vexio::media::ResetRejectionsForTest();
    dev.m_pfnStreamDataCB.store(nullptr);
    for (int i = 0; i < 1001; ++i) pfnToriaPlayBackDataCB(9, 0, packet, 1, &dev);
    EXPECT_EQ(LinesWith("VexioPlugin: pfnToriaPlayBackDataCB Fail, pStream->m_pfnStreamDataCB is NULL"), 1u);
}

TEST(TalkFrame, HeadLengthAndPlacementByAudioType) {
    struct Case {
        int32_t type;
        uint32_t length;
        bool fits;
        std::vector<uint8_t> head;  // first bytes of the frame
        uint32_t sent;
    };
    const Case cases[] = {
        {1, 320, true, {0x00, 0x00, 0x01, 0xF0, 0x0A, 0x02, 0x40, 0x01, 0x5A}, 328},
        {2, 320, true, {0x00, 0x00, 0x01, 0xF0, 0x0E, 0x02, 0x40, 0x01, 0x5A}, 328},
        {1, 10232, true, {0x00, 0x00, 0x01, 0xF0, 0x0A, 0x02, 0xF8, 0x27}, 10240},
        {1, 10233, false, {}, 0},
        {6, 160, true, {0x5A, 0x5A}, 160},  // no head of its own: the data as it is
        {-1, 10240, true, {0x5A}, 10240},
        {6, 10241, false, {}, 0},
    };
    std::vector<uint8_t> data(12000, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> frame(vexio::media::kTalkFrameSize, 0);
        uint32_t sent = 0;
        ASSERT_EQ(vexio::media::BuildTalkFrame(c.type, data.data(), c.length, frame.data(), &sent), c.fits);
        if (!c.fits) continue;
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(c.head.size())), c.head);
    }
}

}  // namespace
