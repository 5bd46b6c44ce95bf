// The byte stream of the devsim link as either side reads it: frames cut
// from the stream in pieces of any size (devsim) and where they lie (the
// client), each frame's body decoded as its kind says, and the link calls'
// answers read back as the client reads them.
//
// Input: one byte that sets the size of the pieces the stream arrives in
// (1 to 256 bytes), then the stream.
#include <algorithm>

#include "fuzz_support.h"
#include "net_calls.h"
#include "net_frame.h"

namespace {

using trsdk::net::Frame;
using trsdk::net::FrameDecoder;
using trsdk::net::FrameKind;

// A decoded body encodes back to the very same bytes.
template <typename T, typename Decode, typename Encode>
void RoundTrip(const Frame& frame, Decode decode, Encode encode) {
    T value;
    if (!decode(frame.body, &value)) return;
    fuzz::Require(encode(value) == frame.body, "a decoded body encodes back to its bytes");
}

void ReadAnswers(const trsdk::LinkReply& reply) {
    trsdk::MediaProfile profile;
    std::vector<trsdk::RecordFile> files;
    std::vector<uint8_t> jpeg;
    std::vector<uint16_t> states;
    trsdk::net::ReadLogin(reply);
    trsdk::net::ReadOpenMedia(reply, &profile);
    trsdk::net::ReadFindRecords(reply, &files);
    trsdk::net::ReadSnapshot(reply, &jpeg);
    trsdk::net::ReadGetAlarmOutputs(reply, &states);
}

// Devices that accept everything, so that the device side decodes each
// link call's arguments all the way.
class AcceptingDevices final : public trsdk::DeviceLink {
public:
    void SetEvents(trsdk::LinkEvents*) override {}
    trsdk::LoginReply Login(const trsdk::LoginRequest&) override { return {}; }
    uint32_t Logout(uint64_t) override { return 0; }
    uint32_t Reboot(uint64_t) override { return 0; }
    uint32_t OpenMedia(uint64_t, int, trsdk::MediaProfile*) override { return 0; }
    uint32_t FindRecords(uint64_t, int, int, int64_t, int64_t, std::vector<trsdk::RecordFile>* files) override {
        files->assign(2, trsdk::RecordFile());
        return 0;
    }
    uint32_t Snapshot(uint64_t, int, int, int, std::vector<uint8_t>* jpeg) override {
        jpeg->assign(4, 0xFF);
        return 0;
    }
    uint32_t Listen(uint64_t, bool, bool) override { return 0; }
    uint32_t SetAlarmOutputs(uint64_t, const std::vector<trsdk::AlarmOutput>&) override { return 0; }
    uint32_t GetAlarmOutputs(uint64_t, std::vector<uint16_t>* states) override {
        states->assign(3, 1);
        return 0;
    }
    trsdk::LinkReply Request(const trsdk::LinkRequest&) override { return {}; }
    std::vector<trsdk::LinkReply> Broadcast(const trsdk::LinkRequest&) override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const size_t piece = 1 + in.Byte();
    fuzz::ExactBuffer stream(in.rest(), in.restSize());

    FrameDecoder decoder;
    size_t fed = 0;
    size_t frames = 0;
    while (fed < stream.size() && !decoder.Malformed()) {
        const size_t n = std::min(piece, stream.size() - fed);
        decoder.Feed(stream.data() + fed, n);
        fed += n;
        Frame frame;
        FrameDecoder::Result result;
        while ((result = decoder.Next(&frame)) == FrameDecoder::Result::kFrame) {
            ++frames;
            fuzz::Require(frame.body.size() + trsdk::net::kFrameHeaderBytes <= trsdk::net::kMaxFrameBytes,
                          "a frame stays within the bound");
            trsdk::net::BodyValid(frame);
            switch (frame.kind) {
                case FrameKind::kRequest: {
                    RoundTrip<trsdk::LinkRequest>(frame, trsdk::net::DecodeRequest, trsdk::net::EncodeRequest);
                    trsdk::LinkRequest request;
                    if (trsdk::net::DecodeRequest(frame.body, &request)) {
                        static AcceptingDevices devices;
                        ReadAnswers(trsdk::net::ServeCall(devices, request));
                        fuzz::Require(trsdk::net::LoginCodeset(request).size() <= 40,
                                      "a login's code page name stays short");
                    }
                    break;
                }
                case FrameKind::kAnswer: {
                    RoundTrip<trsdk::LinkReply>(frame, trsdk::net::DecodeReply, trsdk::net::EncodeReply);
                    trsdk::LinkReply reply;
                    if (trsdk::net::DecodeReply(frame.body, &reply)) {
                        reply.error = 0;
                        ReadAnswers(reply);
                    }
                    break;
                }
                case FrameKind::kAlarm:
                    RoundTrip<trsdk::net::AlarmReport>(frame, trsdk::net::DecodeAlarm, trsdk::net::EncodeAlarm);
                    break;
                case FrameKind::kMedia:
                    RoundTrip<trsdk::net::MediaPacket>(
                        frame,
                        static_cast<bool (*)(const std::vector<uint8_t>&, trsdk::net::MediaPacket*)>(
                            trsdk::net::DecodeMedia),
                        trsdk::net::EncodeMedia);
                    break;
                default:
                    break;
            }
        }
        if (result == FrameDecoder::Result::kMalformed) break;
    }
    // Whatever is left is less than a frame: never more than the stream held.
    fuzz::Require(decoder.Buffered() <= stream.size(), "the decoder keeps no more than it was fed");

    // The client cuts the same stream in place: the same frames, and media
    // read where they lie as the decoder's copies read them.
    size_t pos = 0;
    size_t scanned = 0;
    for (;;) {
        trsdk::net::FrameView view;
        size_t bytes = 0;
        const trsdk::net::ScanResult result = trsdk::net::ScanFrame(stream.data() + pos, stream.size() - pos, &view,
                                                                    &bytes);
        if (result != trsdk::net::ScanResult::kFrame) {
            fuzz::Require((result == trsdk::net::ScanResult::kMalformed) == decoder.Malformed(),
                          "cutting in place and by the decoder find the same fault");
            break;
        }
        fuzz::Require(view.body >= stream.data() + pos && view.body + view.size == stream.data() + pos + bytes,
                      "a frame's body lies within the frame");
        ++scanned;
        trsdk::net::MediaView media;
        if (view.kind == FrameKind::kMedia && trsdk::net::DecodeMedia(view.body, view.size, &media)) {
            std::vector<uint8_t> again;
            fuzz::Require(trsdk::net::AppendMediaFrame(media.stream, media.dataType, media.data, media.size, nullptr, 0,
                                                       &again),
                          "a media frame read in place can be written again");
            // Media frames are written with id 0; a reader takes any.
            fuzz::Require(again.size() == bytes && std::equal(again.begin(), again.begin() + 5, stream.data() + pos) &&
                              std::equal(again.begin() + trsdk::net::kFrameHeaderBytes, again.end(),
                                         stream.data() + pos + trsdk::net::kFrameHeaderBytes),
                          "a media frame written whole is the frame read");
        }
        pos += bytes;
    }
    fuzz::Require(scanned == frames, "cutting in place finds the frames the decoder finds");
    return 0;
}
