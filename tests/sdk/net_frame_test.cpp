// The devsim link's frames and the link calls carried in them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net_calls.h"
#include "net_frame.h"
#include "trnetsdk.h"

namespace {

using trsdk::net::Frame;
using trsdk::net::FrameDecoder;
using trsdk::net::FrameKind;

// Checks the link in two layers. The lower one turns bodies into frames and back, through a
// decoder fed in pieces or a scan in place, and refuses lengths, kinds and bodies that do not fit.
// The upper one packs link calls into requests, lets ServeCall run them on a recording device side
// and reads the replies. Most values are picked so that a lost sign, a cut to 32 bits or a skipped
// field shows up in the comparison.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Uses EXPECT because the fatal ASSERT macros return without a value, which a function returning a
// vector cannot do. A failed encoding is reported and the test goes on with what was written.
std::vector<uint8_t> Encoded(FrameKind kind, uint32_t id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(trsdk::net::EncodeFrame(kind, id, body, &out));
    return out;
}

TEST(NetFrame, StreamFedInAnyPiecesGivesBackEveryFrameAndBody) {
    trsdk::LinkRequest request;
    // 4294967303 needs more than 32 bits; cut to 32 bits it would come back as 7.
    request.session = (uint64_t{1} << 32) + 7;
    request.address = "127.0.0.1";
    request.port = 39000;
    request.operation = "TR_GetNewDevConfig";
    request.type = -3;
    request.channel = 5;
    request.name = "ChannelTitle";
    // Zero bytes inside and at the end show that the payload travels by length and not as a
    // terminated string.
    request.payload = {0, 1, 0xFF, 0};
    request.answerSize = 4096;
    request.waitMs = 1500;
    trsdk::LinkReply reply;
    reply.error = TR_ERR_BUFFER_SMALL;
    reply.payload = Bytes("{\"Name\": \"Hall\"}");
    reply.detail = -1;
    trsdk::net::AlarmReport alarm;
    alarm.session = 9;
    alarm.address = "127.0.0.2";
    alarm.port = 39001;
    alarm.command = TR_MOTION_ALARM_EX;
    alarm.buffer = {1, 0, 1};

    std::vector<uint8_t> stream;
    // The order here fixes the indexes used below: 0 request, 1 answer, 2 alarm, 3 ping, 4
    // dropped. The ping has no body and the largest possible id, so it also covers a frame that is
    // nothing but a header.
    for (const auto& part : {Encoded(FrameKind::kRequest, 1, trsdk::net::EncodeRequest(request)),
                             Encoded(FrameKind::kAnswer, 1, trsdk::net::EncodeReply(reply)),
                             Encoded(FrameKind::kAlarm, 0, trsdk::net::EncodeAlarm(alarm)),
                             Encoded(FrameKind::kPing, 0xFFFFFFFFu, {}),
                             Encoded(FrameKind::kDropped, 0, trsdk::net::EncodeDropped(request.session))}) {
        stream.insert(stream.end(), part.begin(), part.end());
    }

    // One byte at a time puts a break at every position. Three bytes split the four-byte length
    // word, nine are as long as the length word, kind and id together, and the last size hands
    // over all five frames at once.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{9}, stream.size()}) {
        SCOPED_TRACE(piece);
        FrameDecoder decoder;
        std::vector<Frame> frames;
        for (size_t at = 0; at < stream.size(); at += piece) {
            // The last piece may be shorter than the others, so its size is capped at what is left
            // of the stream.
            decoder.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            // One Feed can complete several frames, or none, so Next is repeated until it no
            // longer gives a frame.
            Frame frame;
            while (decoder.Next(&frame) == FrameDecoder::Result::kFrame) frames.push_back(frame);
        }
        ASSERT_EQ(frames.size(), 5u);
        // No byte stays behind, so the lengths of the five frames add up to exactly the stream.
        EXPECT_EQ(decoder.Buffered(), 0u);
        for (const Frame& frame : frames) EXPECT_TRUE(trsdk::net::BodyValid(frame));

        trsdk::LinkRequest q;
        ASSERT_TRUE(trsdk::net::DecodeRequest(frames[0].body, &q));
        EXPECT_EQ(q.session, request.session);
        EXPECT_EQ(q.address, request.address);
        EXPECT_EQ(q.port, request.port);
        EXPECT_EQ(q.operation, request.operation);
        EXPECT_EQ(q.type, request.type);
        EXPECT_EQ(q.channel, request.channel);
        EXPECT_EQ(q.name, request.name);
        EXPECT_EQ(q.payload, request.payload);
        EXPECT_EQ(q.answerSize, request.answerSize);
        EXPECT_EQ(q.waitMs, request.waitMs);
        trsdk::LinkReply a;
        ASSERT_TRUE(trsdk::net::DecodeReply(frames[1].body, &a));
        EXPECT_EQ(a.error, reply.error);
        EXPECT_EQ(a.payload, reply.payload);
        EXPECT_EQ(a.detail, reply.detail);
        trsdk::net::AlarmReport m;
        ASSERT_TRUE(trsdk::net::DecodeAlarm(frames[2].body, &m));
        EXPECT_EQ(m.buffer, alarm.buffer);
        EXPECT_EQ(m.command, alarm.command);
        EXPECT_EQ(frames[3].kind, FrameKind::kPing);
        EXPECT_EQ(frames[3].id, 0xFFFFFFFFu);
        uint64_t dropped = 0;
        ASSERT_TRUE(trsdk::net::DecodeDropped(frames[4].body, &dropped));
        EXPECT_EQ(dropped, request.session);
    }
}

TEST(NetFrame, BadLengthsAndKindsMakeTheStreamMalformedForGood) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The length word is little-endian and counts what follows it. FD FF 7F 00 is 8388605, and
    // with its own four bytes the frame would be 8388609 long, one more than 8 MiB. Kind and id
    // take five bytes, so 5 is the smallest length and 4 is refused. The unknown kind 0x63 is
    // refused as soon as it arrives, before its id.
    const std::vector<Case> cases = {
        // Refused from the length word alone, before any of the body came.
        {"length beyond the bound", {0xF0, 0xFF, 0xFF, 0x7F}},
        {"length just beyond the bound", {0xFD, 0xFF, 0x7F, 0x00}},
        {"length shorter than kind and id", {0x04, 0, 0, 0, 5, 0, 0, 0, 0}},
        {"unknown kind", {0x05, 0, 0, 0, 0x63}},
        {"kind 0", {0x05, 0, 0, 0, 0x00, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDecoder decoder;
        decoder.Feed(c.bytes.data(), c.bytes.size());
        Frame frame;
        EXPECT_EQ(decoder.Next(&frame), FrameDecoder::Result::kMalformed);
        // A good frame after it is not read either.
        const std::vector<uint8_t> ping = Encoded(FrameKind::kPing, 1, {});
        // After a bad length nothing marks where the next frame would start, so the decoder keeps
        // its failed state instead of searching for one.
        decoder.Feed(ping.data(), ping.size());
        EXPECT_EQ(decoder.Next(&frame), FrameDecoder::Result::kMalformed);
    }

    // The largest frame is accepted, one byte more is not sent.
    std::vector<uint8_t> out;
    // The bound includes the header: a body of kMaxFrameBytes minus kFrameHeaderBytes makes a
    // frame of exactly kMaxFrameBytes. The decoder below has to accept it too, or the two ends
    // would disagree about the largest frame.
    EXPECT_TRUE(trsdk::net::EncodeFrame(
        FrameKind::kMedia, 0, std::vector<uint8_t>(trsdk::net::kMaxFrameBytes - trsdk::net::kFrameHeaderBytes), &out));
    FrameDecoder decoder;
    decoder.Feed(out.data(), out.size());
    Frame frame;
    EXPECT_EQ(decoder.Next(&frame), FrameDecoder::Result::kFrame);
    // Emptied first, so that the check at the end shows the refused call wrote nothing.
    out.clear();
    EXPECT_FALSE(trsdk::net::EncodeFrame(
        FrameKind::kMedia, 0, std::vector<uint8_t>(trsdk::net::kMaxFrameBytes - trsdk::net::kFrameHeaderBytes + 1),
        &out));
    EXPECT_TRUE(out.empty());
}

TEST(NetFrame, BodiesMustDecodeExactly) {
    trsdk::LinkReply reply;
    reply.payload = {1, 2, 3};
    std::vector<uint8_t> body = trsdk::net::EncodeReply(reply);
    struct Case {
        const char* what;
        FrameKind kind;
        std::vector<uint8_t> body;
    };
    std::vector<uint8_t> trailing = body;
    trailing.push_back(0);
    // Without its last byte the body ends inside its last field, though the payload before it is
    // whole.
    std::vector<uint8_t> truncated(body.begin(), body.end() - 1);
    // A payload length far beyond the body.
    std::vector<uint8_t> longText = body;
    // The payload length sits in bytes 4 to 7, after the error. The real length 3 becomes FF 00 00
    // 7F, which is 2130706687, so a reader has to compare it with the bytes left before it takes
    // any.
    longText[4] = 0xFF;
    longText[7] = 0x7F;
    // A ping has to have an empty body, while an empty request lacks all its fields. The dropped
    // body has three bytes where a 64-bit session is needed.
    const std::vector<Case> cases = {
        {"trailing byte", FrameKind::kAnswer, trailing},
        {"truncated", FrameKind::kAnswer, truncated},
        {"payload length past the end", FrameKind::kAnswer, longText},
        {"ping with a body", FrameKind::kPing, {0}},
        {"dropped without a session", FrameKind::kDropped, {1, 2, 3}},
        {"empty request", FrameKind::kRequest, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame is filled in by hand, so only the check of the body is tested and neither the
        // encoder nor the decoder plays a part.
        Frame frame;
        frame.kind = c.kind;
        frame.body = c.body;
        EXPECT_FALSE(trsdk::net::BodyValid(frame));
    }
}

// A media frame written whole (header and payload in one go) is the frame
// EncodeFrame makes of its body; read in place, its packet lies within the
// frame's bytes.
TEST(NetFrame, MediaFramesAreWrittenWholeAndReadInPlace) {
    // Header and payload are separate pieces for the caller but one run of bytes in the frame; the
    // reader gets them back as a single packet.
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        std::vector<uint8_t> data;
    };
    // The first case makes a packet of 4 + 3000 = 3004 bytes. An empty vector may give a null
    // pointer, so the other two also require that a null pointer with size 0 is accepted.
    const std::vector<Case> cases = {
        {"header and payload", {1, 2, 3, 4}, std::vector<uint8_t>(3000, 0x5A)},
        {"payload alone", {}, {9, 8, 7}},
        {"an empty packet (the end of a playback)", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The byte in front also shifts the frame to an odd offset, so reading in place cannot
        // count on alignment.
        std::vector<uint8_t> wire = {0xEE};  // what was already there stays
        ASSERT_TRUE(trsdk::net::AppendMediaFrame(77, 3, c.head.data(), c.head.size(), c.data.data(), c.data.size(),
                                                 &wire));
        trsdk::net::MediaPacket packet;
        packet.stream = 77;
        packet.dataType = 3;
        packet.data = c.head;
        packet.data.insert(packet.data.end(), c.data.begin(), c.data.end());
        std::vector<uint8_t> expected = {0xEE};
        // The plain way joins the two pieces in a packet, encodes it as a body and then frames it.
        // Both ways must agree byte for byte, since a receiver cannot tell which one was used.
        const std::vector<uint8_t> frame = Encoded(FrameKind::kMedia, 0, trsdk::net::EncodeMedia(packet));
        expected.insert(expected.end(), frame.begin(), frame.end());
        EXPECT_EQ(wire, expected);

        trsdk::net::FrameView view;
        size_t bytes = 0;
        ASSERT_EQ(trsdk::net::ScanFrame(wire.data() + 1, wire.size() - 1, &view, &bytes), trsdk::net::ScanResult::kFrame);
        // The size reported is that of the whole frame with its header, which is how far a reader
        // has to move on to reach the next one.
        EXPECT_EQ(bytes, wire.size() - 1);
        trsdk::net::MediaView media;
        // view and media point into wire and own nothing, so wire must not grow or change while
        // they are in use.
        ASSERT_TRUE(trsdk::net::DecodeMedia(view.body, view.size, &media));
        EXPECT_EQ(media.stream, 77u);
        EXPECT_EQ(media.dataType, 3u);
        EXPECT_EQ(std::vector<uint8_t>(media.data, media.data + media.size), packet.data);
        // The packet ends at the very address where wire ends, which a copy could not do.
        EXPECT_EQ(media.data + media.size, wire.data() + wire.size());
        // Cut short anywhere, the frame waits for its rest; its length is
        // known once the length word is there.
        for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, bytes - 1}) {
            // Starts at 99 so that the 0 expected for cuts of 0 and 3 bytes has to be written by
            // the call. From 4 bytes on the full size is known, and a caller can tell how much is
            // still to come.
            size_t whole = 99;
            EXPECT_EQ(trsdk::net::ScanFrame(wire.data() + 1, cut, &view, &whole), trsdk::net::ScanResult::kNeedMore);
            EXPECT_EQ(whole, cut >= 4 ? bytes : 0u) << "cut at " << cut;
        }
    }
    // Too large for a frame: refused, nothing appended.
    std::vector<uint8_t> wire;
    // The payload alone already has the size of the largest frame, so there is no room left for a
    // header.
    const std::vector<uint8_t> huge(trsdk::net::kMaxFrameBytes, 0);
    EXPECT_FALSE(trsdk::net::AppendMediaFrame(1, 0, nullptr, 0, huge.data(), huge.size(), &wire));
    EXPECT_TRUE(wire.empty());
}

// Records what the device side was asked and answers with fixed facts.
class RecordingDevices final : public trsdk::DeviceLink {
public:
    void SetEvents(trsdk::LinkEvents*) override {}
    // Keeps the request for the test to inspect. The error is left at its default, which the tests
    // expect to read as TR_NOERROR.
    trsdk::LoginReply Login(const trsdk::LoginRequest& request) override {
        login = request;
        trsdk::LoginReply reply;
        reply.facts.serial = "REC-0001";
        reply.facts.channels = 8;
        reply.facts.alarmOutputs = 2;
        reply.facts.model = "NVR-8";
        reply.facts.structuredConfig = true;
        // The first name holds the UTF-8 bytes C3 A9. The literal is split before the last letter
        // because a hex escape takes in every hex digit after it, and e is one. The second name is
        // empty, to show that it keeps its place in the list.
        reply.facts.channelNames = {"Entr\xc3\xa9" "e", ""};
        return reply;
    }
    // Only session 5 is known, so a test can get a refusal by logging out any other.
    uint32_t Logout(uint64_t session) override { return session == 5 ? TR_NOERROR : TR_ERR_INVALID_HANDLE; }
    uint32_t Reboot(uint64_t) override { return TR_NOERROR; }
    uint32_t OpenMedia(uint64_t, int channel, trsdk::MediaProfile* profile) override {
        // Fits the eight channels named at login: 7 is the last one and 8 is refused, with the
        // profile left untouched.
        if (channel > 7) return TR_ERR_CHANNEL;
        // Differs from the default of 25, so a profile that was never filled in cannot pass for an
        // answer.
        profile->fps = 50;
        profile->bitrateKbps = 64;
        return TR_NOERROR;
    }
    uint32_t FindRecords(uint64_t, int channel, int type, int64_t start, int64_t end,
                         std::vector<trsdk::RecordFile>* files) override {
        trsdk::RecordFile file;
        file.channel = channel;
        file.type = type;
        file.start = start;
        file.end = end;
        file.name = "ch02_20261201_080000.rec";
        // Two equal entries, so a reader that does not move past the first one correctly gets the
        // second wrong.
        files->assign(2, file);
        return TR_NOERROR;
    }
    uint32_t Snapshot(uint64_t, int, int quality, int imageSize, std::vector<uint8_t>* jpeg) override {
        // FF D8 is the marker that opens a JPEG. The two arguments follow as bytes, so the picture
        // itself shows whether they arrived in the right order.
        jpeg->assign({0xFF, 0xD8, static_cast<uint8_t>(quality), static_cast<uint8_t>(imageSize)});
        return TR_NOERROR;
    }
    uint32_t Listen(uint64_t, bool start, bool extended) override {
        // Packs both flags into one number: start counts 2 and extended 1, so starting with
        // extended is 3 and stopping without it is 0.
        listens.push_back(start * 2 + extended);
        return TR_NOERROR;
    }
    uint32_t SetAlarmOutputs(uint64_t, const std::vector<trsdk::AlarmOutput>& outputs) override {
        switched = outputs;
        return TR_NOERROR;
    }
    uint32_t GetAlarmOutputs(uint64_t, std::vector<uint16_t>* states) override {
        *states = {1, 0};
        return TR_NOERROR;
    }
    trsdk::LinkReply Request(const trsdk::LinkRequest& request) override {
        passed = request;
        trsdk::LinkReply reply;
        // A value no other method here sets, by which a test can tell that the call ended up in
        // Request.
        reply.detail = 7;
        return reply;
    }
    std::vector<trsdk::LinkReply> Broadcast(const trsdk::LinkRequest&) override { return {}; }

    trsdk::LoginRequest login;
    std::vector<int> listens;
    std::vector<trsdk::AlarmOutput> switched;
    trsdk::LinkRequest passed;
};

// Each call as it crosses the wire: request frame, device side, answer frame.
trsdk::LinkReply OverTheWire(RecordingDevices& devices, const trsdk::LinkRequest& request) {
    // Only the bodies are encoded and decoded here, without frame headers. Decoding into fresh
    // objects makes sure that whatever reaches the devices or the caller has really passed through
    // the bytes.
    trsdk::LinkRequest arrived;
    EXPECT_TRUE(trsdk::net::DecodeRequest(trsdk::net::EncodeRequest(request), &arrived));
    trsdk::LinkReply answer;
    EXPECT_TRUE(trsdk::net::DecodeReply(trsdk::net::EncodeReply(trsdk::net::ServeCall(devices, arrived)), &answer));
    return answer;
}

TEST(NetCalls, LinkCallsCarryTheirArgumentsAndAnswers) {
    RecordingDevices devices;
    trsdk::LoginRequest login;
    login.session = 5;
    login.address = "127.0.0.1";
    login.port = 39000;
    login.user = "admin";
    login.password = "rec-Adm1n";
    login.method = trsdk::LoginMethod::Second;
    // The whole path of a call: MakeLogin packs the arguments into a request, ServeCall unpacks
    // them and calls Login, and ReadLogin turns the reply back into facts.
    const trsdk::LoginReply logged = trsdk::net::ReadLogin(OverTheWire(devices, trsdk::net::MakeLogin(login)));
    EXPECT_EQ(logged.error, TR_NOERROR);
    EXPECT_EQ(devices.login.user, "admin");
    EXPECT_EQ(devices.login.password, "rec-Adm1n");
    EXPECT_EQ(devices.login.method, trsdk::LoginMethod::Second);
    EXPECT_EQ(devices.login.session, 5u);
    EXPECT_EQ(logged.facts.serial, "REC-0001");
    EXPECT_EQ(logged.facts.channels, 8);
    EXPECT_EQ(logged.facts.alarmOutputs, 2);
    EXPECT_TRUE(logged.facts.structuredConfig);
    // Calls the devices directly to get the expected names. That overwrites the recorded login, so
    // it has to come after the checks on it.
    EXPECT_EQ(logged.facts.channelNames, devices.Login(login).facts.channelNames);

    trsdk::MediaProfile profile;
    EXPECT_EQ(trsdk::net::ReadOpenMedia(OverTheWire(devices, trsdk::net::MakeOpenMedia(5, 3)), &profile), TR_NOERROR);
    EXPECT_EQ(profile.fps, 50);
    EXPECT_EQ(profile.bitrateKbps, 64);
    EXPECT_EQ(trsdk::net::ReadOpenMedia(OverTheWire(devices, trsdk::net::MakeOpenMedia(5, 8)), &profile),
              TR_ERR_CHANNEL);

    std::vector<trsdk::RecordFile> files;
    // A negative start and an end of 1099511627776 (2 to the power of 40) both need signed 64-bit
    // fields.
    EXPECT_EQ(trsdk::net::ReadFindRecords(
                  OverTheWire(devices, trsdk::net::MakeFindRecords(5, 1, 2, -86400, int64_t{1} << 40)), &files),
              TR_NOERROR);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].channel, 1);
    EXPECT_EQ(files[1].type, 2);
    EXPECT_EQ(files[1].start, -86400);
    EXPECT_EQ(files[1].end, int64_t{1} << 40);
    EXPECT_EQ(files[1].name, "ch02_20261201_080000.rec");

    std::vector<uint8_t> jpeg;
    EXPECT_EQ(trsdk::net::ReadSnapshot(OverTheWire(devices, trsdk::net::MakeSnapshot(5, 0, 6, 2)), &jpeg),
              TR_NOERROR);
    EXPECT_EQ(jpeg, (std::vector<uint8_t>{0xFF, 0xD8, 6, 2}));

    for (bool start : {true, false}) {
        for (bool extended : {true, false}) {
            EXPECT_EQ(OverTheWire(devices, trsdk::net::MakeListen(5, start, extended)).error, TR_NOERROR);
        }
    }
    // The loops run true before false, which gives 2+1, 2+0, 0+1 and 0+0 in that order.
    EXPECT_EQ(devices.listens, (std::vector<int>{3, 2, 1, 0}));

    // Output 1 comes before output 0, so the list has to keep its order and carry each index
    // instead of counting.
    EXPECT_EQ(OverTheWire(devices, trsdk::net::MakeSetAlarmOutputs(5, {{1, 1}, {0, 0}})).error, TR_NOERROR);
    ASSERT_EQ(devices.switched.size(), 2u);
    EXPECT_EQ(devices.switched[0].index, 1);
    EXPECT_EQ(devices.switched[0].state, 1);
    std::vector<uint16_t> states;
    EXPECT_EQ(trsdk::net::ReadGetAlarmOutputs(OverTheWire(devices, trsdk::net::MakeGetAlarmOutputs(5)), &states),
              TR_NOERROR);
    EXPECT_EQ(states, (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(OverTheWire(devices, trsdk::net::MakeLogout(5)).error, TR_NOERROR);
    // An error from the device side comes back as the same code, not as a failure of the link.
    EXPECT_EQ(OverTheWire(devices, trsdk::net::MakeLogout(6)).error, TR_ERR_INVALID_HANDLE);

    // Any other operation passes through as it is.
    trsdk::LinkRequest config;
    config.session = 5;
    config.operation = "TR_GetDevConfig";
    config.type = TR_DEV_CHANNELCFG;
    config.channel = 2;
    config.answerSize = 100;
    // The 7 shows that ServeCall handed the request to Request, as it does for a name it has no
    // call of its own for.
    EXPECT_EQ(OverTheWire(devices, config).detail, 7);
    EXPECT_EQ(devices.passed.operation, "TR_GetDevConfig");
    EXPECT_EQ(devices.passed.channel, 2);
    EXPECT_EQ(devices.passed.answerSize, 100u);
}

TEST(NetCalls, ALoginNamesTheClientsCodePageWhenItIsAPlainName) {
    struct Case {
        const char* sent;
        const char* named;
    };
    // Letters, digits and hyphens pass. A slash does not, which rules out both a path and a
    // conversion suffix such as //TRANSLIT, and neither does a name of 41 characters.
    const Case cases[] = {
        {"", ""},
        {"CP1252", "CP1252"},
        {"ISO-8859-15", "ISO-8859-15"},
        {"UTF-8", "UTF-8"},
        {"../../tmp/x", ""},
        {"UTF-8//TRANSLIT", ""},
        {"CP1252CP1252CP1252CP1252CP1252CP1252CP125", ""},  // 41 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        trsdk::LoginRequest login;
        login.session = 5;
        login.user = "admin";
        const trsdk::LinkRequest request = trsdk::net::MakeLogin(login, c.sent);
        // A name that is not plain reads as empty, the same as no name at all; it is no reason to
        // refuse the login.
        EXPECT_EQ(trsdk::net::LoginCodeset(request), c.named);
        // The device side takes the login with or without the name.
        RecordingDevices devices;
        EXPECT_EQ(trsdk::net::ReadLogin(OverTheWire(devices, request)).error, TR_NOERROR);
        EXPECT_EQ(devices.login.user, "admin");
    }
    // A request that is not a login has no code page to give, so asking for one yields the empty
    // name.
    EXPECT_EQ(trsdk::net::LoginCodeset(trsdk::net::MakeLogout(5)), "");
}

TEST(NetCalls, ArgumentsOrAnswersThatDoNotDecodeAreRefused) {
    RecordingDevices devices;
    // The device side refuses arguments it cannot read, without calling the devices.
    trsdk::LinkRequest login = trsdk::net::MakeLogin(trsdk::LoginRequest());
    // One missing byte at the end is enough for a refusal, since arguments have to decode exactly.
    login.payload.pop_back();
    EXPECT_EQ(trsdk::net::ServeCall(devices, login).error, TR_ERR_PARAM);
    trsdk::LinkRequest outputs = trsdk::net::MakeSetAlarmOutputs(5, {{1, 1}});
    // The payload opens with the number of outputs, low byte first.
    outputs.payload[0] = 2;  // two outputs announced, one sent
    EXPECT_EQ(trsdk::net::ServeCall(devices, outputs).error, TR_ERR_PARAM);
    // Not even the one output that did arrive is switched: the list is read to its end before the
    // devices are called.
    EXPECT_TRUE(devices.switched.empty());
    trsdk::LinkRequest listen = trsdk::net::MakeListen(5, true, true);
    // The choice of start and extended travels in the type, and 4 stands for none of the four
    // combinations.
    listen.type = 4;
    EXPECT_EQ(trsdk::net::ServeCall(devices, listen).error, TR_ERR_PARAM);
    EXPECT_TRUE(devices.listens.empty());

    // The client side reads an answer it cannot decode as the link-down error.
    trsdk::LinkReply garbage;
    // Read as a count, the first four bytes promise 4294967295 entries, with a single byte to
    // follow. The error keeps its default, so the network error below comes from the failed
    // decoding alone.
    garbage.payload = {0xFF, 0xFF, 0xFF, 0xFF, 1};
    trsdk::MediaProfile profile;
    std::vector<trsdk::RecordFile> files;
    std::vector<uint16_t> states;
    EXPECT_EQ(trsdk::net::ReadLogin(garbage).error, TR_ERR_NETWORK);
    EXPECT_EQ(trsdk::net::ReadOpenMedia(garbage, &profile), TR_ERR_NETWORK);
    EXPECT_EQ(trsdk::net::ReadFindRecords(garbage, &files), TR_ERR_NETWORK);
    EXPECT_EQ(trsdk::net::ReadGetAlarmOutputs(garbage, &states), TR_ERR_NETWORK);
    // The profile still has its default rate, so a failed read does not leave half-decoded values
    // with the caller.
    EXPECT_EQ(profile.fps, 25);
    // An error answer is read as that error, whatever its payload.
    garbage.error = TR_ERR_CHANNEL;
    // The payload is the same undecodable one, so the error has to be looked at before the
    // payload.
    EXPECT_EQ(trsdk::net::ReadOpenMedia(garbage, &profile), TR_ERR_CHANNEL);
}

}  // namespace

// The replies of a request to every device travel as one answer; a body
// cut anywhere, or one whose count promises more, is refused whole.
TEST(NetFrame, BroadcastRepliesRoundTripAndTruncationIsRefused) {
    // Each reply sets a different field, so a reader that loses its place between two replies
    // shows up.
    std::vector<trsdk::LinkReply> replies(3);
    replies[0].payload = {1, 2, 3};
    replies[1].error = TR_ERR_NOT_SUPPORTED;
    replies[2].detail = -4;
    const std::vector<uint8_t> body = trsdk::net::EncodeReplies(replies);
    std::vector<trsdk::LinkReply> decoded;
    ASSERT_TRUE(trsdk::net::DecodeReplies(body, &decoded));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0].payload, replies[0].payload);
    EXPECT_EQ(decoded[1].error, TR_ERR_NOT_SUPPORTED);
    EXPECT_EQ(decoded[2].detail, -4);
    // Runs from an empty body to one that lacks only its last byte, so the breaks also fall inside
    // the count and between two whole replies.
    for (size_t cut = 0; cut < body.size(); ++cut) {
        std::vector<trsdk::LinkReply> partial;
        EXPECT_FALSE(trsdk::net::DecodeReplies(std::vector<uint8_t>(body.begin(), body.begin() + cut), &partial))
            << "cut at " << cut;
    }
    std::vector<uint8_t> inflated = body;
    // The low byte of the count goes from 3 to 255, while the body still holds three replies.
    inflated[0] = 0xFF;
    EXPECT_FALSE(trsdk::net::DecodeReplies(inflated, &decoded));
}
