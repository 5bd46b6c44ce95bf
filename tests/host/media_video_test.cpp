// The simulated devices' pictures through the host's door: live streams
// and playbacks carry H.264 of the channel's test pattern (decoded where
// the build has FFmpeg), a device can be asked for filler, and a snapshot
// shows the picture of the channel's key frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/media_support.h"
#include "sim_media_pattern.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb_image.h>

#ifndef _WIN32
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#endif

namespace hosttest {
namespace {

using trsdk::sim::ChannelNumberBox;
using trsdk::sim::DigitBox;
using trsdk::sim::YuvPicture;

constexpr int kFps = 50;  // the media device's

std::vector<uint8_t> Payload(const Delivery& d) {
    const TRSIM_PACKET_HEADER h = PacketHeader(d);
    if (d.data.size() < sizeof(h) + h.dwPayloadLength) return {};
    return std::vector<uint8_t>(d.data.begin() + sizeof(h), d.data.begin() + sizeof(h) + h.dwPayloadLength);
}

// The NAL unit types of an Annex B access unit; empty when it does not start
// with a start code.
std::vector<int> NalTypes(const std::vector<uint8_t>& unit) {
    const bool starts = (unit.size() > 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1) ||
                        (unit.size() > 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1);
    std::vector<int> types;
    if (!starts) return types;
    for (size_t i = 0; i + 3 < unit.size(); ++i) {
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
            types.push_back(unit[i + 3] & 0x1F);
            i += 2;
        }
    }
    return types;
}

bool Has(const std::vector<int>& types, int type) {
    for (int t : types) {
        if (t == type) return true;
    }
    return false;
}

// Mean absolute difference of the luma in a box.
double BoxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, const DigitBox& box) {
    double sum = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        }
    }
    return sum / (static_cast<double>(box.width) * box.height);
}

#ifndef _WIN32
// The luma of the pattern of a channel (counted from 0) in its first frame.
std::vector<uint8_t> PatternLuma(int channel, int width, int height) {
    YuvPicture picture(width, height);
    picture.Draw(channel, 0, kFps);
    return picture.y;
}

// The access units decoded one after the other: every picture's luma.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> luma;
    bool error = false;
};

Decoded DecodeUnits(const std::vector<std::vector<uint8_t>>& units) {
    Decoded out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    out.error = context == nullptr || packet == nullptr || frame == nullptr;
    if (!out.error) {
        context->err_recognition = AV_EF_EXPLODE;
        out.error = avcodec_open2(context, codec, nullptr) != 0;
    }
    auto receive = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            out.width = frame->width;
            out.height = frame->height;
            std::vector<uint8_t> luma(static_cast<size_t>(frame->width) * frame->height);
            for (int y = 0; y < frame->height; ++y) {
                std::memcpy(&luma[static_cast<size_t>(y) * frame->width], frame->data[0] + y * frame->linesize[0],
                            static_cast<size_t>(frame->width));
            }
            out.luma.push_back(std::move(luma));
        }
    };
    for (size_t i = 0; !out.error && i < units.size(); ++i) {
        std::vector<uint8_t> padded(units[i]);
        padded.resize(units[i].size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = padded.data();
        packet->size = static_cast<int>(units[i].size());
        out.error = avcodec_send_packet(context, packet) < 0;
        receive();
    }
    if (!out.error) {
        out.error = avcodec_send_packet(context, nullptr) < 0;
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}
#endif

struct VideoCase {
    const char* what;
    int width;
    int height;
    // Starts the stream on dev with the recorder; 0 when it started.
    std::function<uint32_t(VexioDevice, StreamRecorder*)> start;
    std::function<uint32_t(VexioDevice)> stop;
};

TEST_F(MediaLibrary, LiveStreamsAndPlaybacksCarryTheChannelsPictureAsH264) {
    const VideoCase cases[] = {
        {"live main stream", 640, 360,
         [](VexioDevice dev, StreamRecorder* r) {
             StreamRequest request(3, 0);
             return api().StartStream(dev, &request.record, &StreamRecorder::Callback, r);
         },
         [](VexioDevice dev) { return api().StopStream(dev); }},
        {"live sub-stream", 320, 180,
         [](VexioDevice dev, StreamRecorder* r) {
             StreamRequest request(3, 1);
             return api().StartStream(dev, &request.record, &StreamRecorder::Callback, r);
         },
         [](VexioDevice dev) { return api().StopStream(dev); }},
        {"playback", 640, 360,
         [](VexioDevice dev, StreamRecorder* r) {
             PlayBack play(3, At(8), At(8, 0, 2));
             return api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, r);
         },
         [](VexioDevice dev) { return api().StopPlayBack(dev); }},
    };
    // The three at once, each on an object of its own.
    constexpr size_t kCases = sizeof(cases) / sizeof(cases[0]);
    StreamRecorder recorders[kCases];
    VexioDevice devs[kCases] = {};
    // Every stream stopped before its recorder goes, on every way out.
    struct StopAll {
        const VideoCase* cases;
        VexioDevice* devs;
        ~StopAll() {
            for (size_t i = 0; i < kCases; ++i) {
                if (devs[i] != nullptr) cases[i].stop(devs[i]);
            }
        }
    } stopAll{cases, devs};
    for (size_t i = 0; i < kCases; ++i) {
        devs[i] = Create();
        ASSERT_EQ(cases[i].start(devs[i], &recorders[i]), 0u) << cases[i].what;
    }
    for (size_t i = 0; i < kCases; ++i) {
        const VideoCase& c = cases[i];
        SCOPED_TRACE(c.what);
        // Past the second key frame.
        ASSERT_TRUE(recorders[i].WaitFor(VEXIO_DATA_STREAM, kFps + 5));
        EXPECT_EQ(c.stop(devs[i]), 0u);
        const std::vector<Delivery> data = recorders[i].OfType(VEXIO_DATA_STREAM);

        // Each packet one access unit: the key frame once a second with its
        // parameter sets, the frames between it without.
        std::vector<std::vector<uint8_t>> units;
        for (const Delivery& d : data) {
            const TRSIM_PACKET_HEADER h = PacketHeader(d);
            const std::vector<int> types = NalTypes(Payload(d));
            ASSERT_FALSE(types.empty()) << "packet " << h.qwSequence << " is no H.264 access unit";
            const bool key = h.qwSequence % kFps == 0;
            EXPECT_EQ((h.dwFlags & TRSIM_PACKET_KEY_FRAME) != 0, key) << h.qwSequence;
            EXPECT_EQ(Has(types, 7) && Has(types, 8) && Has(types, 5), key) << h.qwSequence;
            EXPECT_EQ(Has(types, 1), !key) << h.qwSequence;
            units.push_back(Payload(d));
        }
#ifndef _WIN32
        // A player sees the pattern of SDK channel 2 with the number 3.
        const Decoded decoded = DecodeUnits(units);
        ASSERT_FALSE(decoded.error);
        ASSERT_EQ(decoded.luma.size(), units.size());
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        const DigitBox box = ChannelNumberBox(2, c.height);
        EXPECT_LT(BoxDifference(decoded.luma.front(), PatternLuma(2, c.width, c.height), c.width, box), 12.0);
        EXPECT_GT(BoxDifference(decoded.luma.front(), PatternLuma(3, c.width, c.height), c.width, box), 40.0);
#endif
    }
}

TEST_F(MediaLibrary, ADeviceAskedForFillerSendsFillerOfItsBitRate) {
    ASSERT_EQ(TRSIM_AddDevices((std::string(R"({"devices": [{"address": "127.0.0.22", "port": 39000, "fps": 50,
        "bitrateKbps": 64, "video": "filler", "users": [{"name": ")") + kUser + R"(", "password": ")" +
                                kPassword + R"("}]}]})")
                                   .c_str()),
              0);
    VexioDevice dev = Create();
    StreamRecorder recorder;
    StreamRequest request(1);
    request.record.pszDevAddr = "127.0.0.22";
    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &recorder), 0u);
    ASSERT_TRUE(recorder.WaitFor(VEXIO_DATA_STREAM, 3));
    EXPECT_EQ(api().StopStream(dev), 0u);
    for (const Delivery& d : recorder.OfType(VEXIO_DATA_STREAM)) {
        const TRSIM_PACKET_HEADER h = PacketHeader(d);
        // 64 kbit/s at 50 frames a second, four times that for a key frame.
        EXPECT_EQ(+h.dwPayloadLength, h.qwSequence % kFps == 0 ? 640u : 160u);
        EXPECT_TRUE(NalTypes(Payload(d)).empty());
    }
    for (const char* value : {R"("mpeg4")", R"("H264")", "1", "null"}) {
        SCOPED_TRACE(value);
        const std::string fleet = std::string(R"({"devices": [{"address": "127.0.0.23", "port": 39000, "video": )") +
                                  value + "}]}";
        EXPECT_EQ(TRSIM_AddDevices(fleet.c_str()), -1);
    }
}

TEST_F(MediaLibrary, ASnapshotShowsTheChannelsKeyFramePictureWithItsNumber) {
    VexioDevice dev = Create();
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof(login));
    std::snprintf(login.szDevIp, sizeof(login.szDevIp), "%s", kMediaAddress);
    login.nPort = kMediaPort;
    std::snprintf(login.szUserName, sizeof(login.szUserName), "%s", kUser);
    std::snprintf(login.szPassword, sizeof(login.szPassword), "%s", kPassword);
    ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
    std::vector<uint8_t> buffer(512 * 1024);
    uint32_t written = 0;
    // Channel 3, picture size 1: the SDK's size 0, 704 x 576.
    ASSERT_EQ(api().CapturePicture(dev, 3, 0, 1, 2, buffer.data(), static_cast<uint32_t>(buffer.size()), &written,
                                   nullptr),
              0u);
    int width = 0;
    int height = 0;
    int components = 0;
    unsigned char* gray = stbi_load_from_memory(buffer.data(), static_cast<int>(written), &width, &height,
                                                &components, 1);
    ASSERT_NE(gray, nullptr);
    const std::vector<uint8_t> picture(gray, gray + static_cast<size_t>(width) * height);
    stbi_image_free(gray);
    ASSERT_EQ(width, 704);
    ASSERT_EQ(height, 576);
    // The JPEG's gray against the pattern's luma: the number 3 and not 4.
    const DigitBox box = ChannelNumberBox(2, height);
    auto lumaAsGray = [&](int channel) {
        YuvPicture pattern(width, height);
        pattern.Draw(channel, 0, kFps);
        const std::vector<uint8_t> rgb = pattern.Rgb();
        std::vector<uint8_t> out(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<uint8_t>((77 * rgb[i * 3] + 150 * rgb[i * 3 + 1] + 29 * rgb[i * 3 + 2]) >> 8);
        }
        return out;
    };
    EXPECT_LT(BoxDifference(picture, lumaAsGray(2), width, box), 12.0);
    EXPECT_GT(BoxDifference(picture, lumaAsGray(3), width, box), 40.0);
    // And the rest of it is the video's key frame picture too.
    EXPECT_LT(BoxDifference(picture, lumaAsGray(2), width, DigitBox{0, 0, width, height}), 12.0);
}

}  // namespace
}  // namespace hosttest
