// The framed protocol between the SDK's network link and vexio-devsim.
//
// A frame is a little-endian 32-bit length (of what follows it), then a
// one-byte kind, a 32-bit id and the kind's body:
//
//   kRequest    id: the caller's, answered by a kAnswer of the same id;
//               body: one LinkRequest (every operation travels as one)
//   kAnswer     body: one LinkReply
//   kAlarm      id 0; body: session, address, port, command, buffer
//   kMedia      id 0; body: stream, data type, bytes
//   kPing       either side; answered by a kPong of the same id, empty body
//   kPong       empty body
//   kDropped    id 0; body: the session the device ended
//
// Frames are bounded (kMaxFrameBytes). A length out of bounds, an unknown
// kind or a body that does not decode exactly (missing or trailing bytes)
// makes the frame malformed, and the side that read it closes the link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link.h"

namespace trsdk {
namespace net {

enum class FrameKind : uint8_t {
    kRequest = 1,
    kAnswer = 2,
    kAlarm = 3,
    kMedia = 4,
    kPing = 5,
    kPong = 6,
    kDropped = 7,
};

// Length word, kind and id.
constexpr size_t kFrameHeaderBytes = 9;
// The largest frame either side sends or accepts, length word included.
constexpr size_t kMaxFrameBytes = 8u << 20;

struct Frame {
    FrameKind kind = FrameKind::kPing;
    uint32_t id = 0;
    std::vector<uint8_t> body;
};

// The frame as bytes on the wire; false when it would exceed kMaxFrameBytes.
bool EncodeFrame(FrameKind kind, uint32_t id, const std::vector<uint8_t>& body, std::vector<uint8_t>* out);

// A frame where it lies in a buffer: its body is the buffer's bytes.
struct FrameView {
    FrameKind kind = FrameKind::kPing;
    uint32_t id = 0;
    const uint8_t* body = nullptr;
    size_t size = 0;
};

enum class ScanResult { kFrame, kNeedMore, kMalformed };
// The frame at the start of `size` bytes: kFrame with the frame and its
// length on the wire (*frameBytes), kNeedMore when it has not arrived whole
// (*frameBytes then holds its whole length once its length word is there,
// else 0), or kMalformed (a length out of bounds or an unknown kind, seen
// as soon as those bytes are there).
ScanResult ScanFrame(const uint8_t* data, size_t size, FrameView* frame, size_t* frameBytes);

// Cuts a byte stream into frames. Once malformed it stays so.
class FrameDecoder {
public:
    enum class Result { kFrame, kNeedMore, kMalformed };

    void Feed(const uint8_t* data, size_t size);
    // The next complete frame.
    Result Next(Frame* frame);
    bool Malformed() const { return m_malformed; }
    size_t Buffered() const { return m_buffer.size() - m_start; }

private:
    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;  // first byte not yet consumed
    bool m_malformed = false;
};

// ---- bodies -------------------------------------------------------------
// Fields are little-endian; texts and byte strings are a 32-bit length and
// the bytes.
class Writer {
public:
    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Text(const std::string& v);
    void Bytes(const std::vector<uint8_t>& v);
    std::vector<uint8_t>& out() { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

// Every read is checked against the end; the first one past it fails the
// reader for good.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit Reader(const std::vector<uint8_t>& bytes) : Reader(bytes.data(), bytes.size()) {}

    bool U8(uint8_t* v);
    bool U16(uint16_t* v);
    bool U32(uint32_t* v);
    bool U64(uint64_t* v);
    bool I32(int32_t* v);
    bool I64(int64_t* v);
    bool Text(std::string* v);
    bool Bytes(std::vector<uint8_t>* v);
    // Everything read and nothing left over.
    bool Done() const { return m_ok && m_pos == m_size; }
    bool ok() const { return m_ok; }

private:
    bool Take(size_t n, const uint8_t** at);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

std::vector<uint8_t> EncodeRequest(const LinkRequest& request);
bool DecodeRequest(const std::vector<uint8_t>& body, LinkRequest* request);
std::vector<uint8_t> EncodeReply(const LinkReply& reply);
bool DecodeReply(const std::vector<uint8_t>& body, LinkReply* reply);
// A request to every device (DeviceLink::Broadcast) goes to the control
// port as this operation with the request encoded as its payload; the
// answer's payload holds the replies, one after the other.
constexpr const char* kBroadcastCall = "TRLINK_Broadcast";
std::vector<uint8_t> EncodeReplies(const std::vector<LinkReply>& replies);
bool DecodeReplies(const std::vector<uint8_t>& body, std::vector<LinkReply>* replies);

struct AlarmReport {
    uint64_t session = 0;
    std::string address;
    int32_t port = 0;
    uint32_t command = 0;
    std::vector<uint8_t> buffer;
};
std::vector<uint8_t> EncodeAlarm(const AlarmReport& alarm);
bool DecodeAlarm(const std::vector<uint8_t>& body, AlarmReport* alarm);

struct MediaPacket {
    uint64_t stream = 0;
    uint32_t dataType = 0;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> EncodeMedia(const MediaPacket& packet);
bool DecodeMedia(const std::vector<uint8_t>& body, MediaPacket* packet);
// A media body read in place: its bytes stay where they are.
struct MediaView {
    uint64_t stream = 0;
    uint32_t dataType = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};
bool DecodeMedia(const uint8_t* body, size_t size, MediaView* packet);
// A whole media frame appended to out, its bytes the concatenation of
// `head` and `data` (a packet header and its payload, say), without a body
// built first; false (nothing appended) when it would exceed kMaxFrameBytes.
bool AppendMediaFrame(uint64_t stream, uint32_t dataType, const uint8_t* head, size_t headSize, const uint8_t* data,
                      size_t dataSize, std::vector<uint8_t>* out);

std::vector<uint8_t> EncodeDropped(uint64_t session);
bool DecodeDropped(const std::vector<uint8_t>& body, uint64_t* session);

// Whether a kind's body decodes (the empty bodies of kPing and kPong
// included); what a reader checks before it acts on a frame.
bool BodyValid(const Frame& frame);
bool BodyValid(const FrameView& frame);

}  // namespace net
}  // namespace trsdk
