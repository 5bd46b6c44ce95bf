/*
 * Turns frames and their bodies into bytes and back, without touching a socket. On the way out, an
 * Encode function builds a body with a Writer and EncodeFrame puts the header before it. On the
 * way in, received bytes go to FrameDecoder::Feed, and Next is called until it stops returning
 * kFrame; the frame's body then goes to the Decode function of its kind. Encode and Decode
 * functions come in pairs that must name the same fields in the same order, since nothing in a
 * body tags its fields.
 */
#include "net_frame.h"

#include <cstring>

namespace trsdk {
namespace net {
namespace {

// Each byte is widened before its shift: a plain uint8_t would be promoted to signed int, and a
// top byte of 0x80 or more would not fit there after shifting by 24.
uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A range check, so it relies on the FrameKind values being contiguous. A kind added after
// kDropped must be taken in here and in BodyValid.
bool KnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(FrameKind::kRequest) && kind <= static_cast<uint8_t>(FrameKind::kDropped);
}

}  // namespace

// Appends to *out, so several frames can be gathered in one buffer; on false *out is left as it
// was.
bool EncodeFrame(FrameKind kind, uint32_t id, const std::vector<uint8_t>& body, std::vector<uint8_t>* out) {
    if (body.size() > kMaxFrameBytes - kFrameHeaderBytes) return false;
    Writer w;
    // The length leaves out its own four bytes: a 3-byte body gives 3 + 9 - 4 = 8, and 12 bytes on
    // the wire.
    w.U32(static_cast<uint32_t>(body.size() + kFrameHeaderBytes - 4));
    w.U8(static_cast<uint8_t>(kind));
    w.U32(id);
    out->insert(out->end(), w.out().begin(), w.out().end());
    out->insert(out->end(), body.begin(), body.end());
    return true;
}

void FrameDecoder::Feed(const uint8_t* data, size_t size) {
    if (m_malformed || size == 0) return;
    // Drop what was consumed before the buffer grows again.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > (64u << 10)) {
        // Erasing moves the unread bytes to the front, so it waits until more than 64 KiB have
        // been consumed instead of running after each small frame.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

// Takes at most one frame per call, and one Feed may have completed several. On kNeedMore nothing
// is consumed and *frame is untouched, so the same bytes are looked at again after the next Feed.
FrameDecoder::Result FrameDecoder::Next(Frame* frame) {
    if (m_malformed) return Result::kMalformed;
    const size_t available = m_buffer.size() - m_start;
    if (available < 4) return Result::kNeedMore;
    const uint8_t* p = m_buffer.data() + m_start;
    const uint32_t length = ReadLe32(p);
    // Checked before the rest arrives: an oversized length is refused at
    // once instead of being buffered.
    if (length < kFrameHeaderBytes - 4 || length > kMaxFrameBytes - 4) {
        m_malformed = true;
        return Result::kMalformed;
    }
    // The kind is the fifth byte, so an unknown one is refused before its body has arrived.
    if (available >= 5 && !KnownKind(p[4])) {
        m_malformed = true;
        return Result::kMalformed;
    }
    if (available < 4 + static_cast<size_t>(length)) return Result::kNeedMore;
    frame->kind = static_cast<FrameKind>(p[4]);
    frame->id = ReadLe32(p + 5);
    // The length counts kind and id too, so a length of 5 makes both ends equal and the body
    // empty. The bytes are copied because p points into m_buffer, which a later Feed may move.
    frame->body.assign(p + kFrameHeaderBytes, p + 4 + length);
    m_start += 4 + static_cast<size_t>(length);
    return Result::kFrame;
}

// ---- Writer / Reader ----------------------------------------------------
void Writer::U16(uint16_t v) {
    m_out.push_back(static_cast<uint8_t>(v));
    m_out.push_back(static_cast<uint8_t>(v >> 8));
}

void Writer::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::Text(const std::string& v) {
    U32(static_cast<uint32_t>(v.size()));
    m_out.insert(m_out.end(), v.begin(), v.end());
}

void Writer::Bytes(const std::vector<uint8_t>& v) {
    U32(static_cast<uint32_t>(v.size()));
    m_out.insert(m_out.end(), v.begin(), v.end());
}

// All reads pass through here. m_pos never exceeds m_size, so comparing n with the remainder
// cannot wrap, as m_pos + n could for a huge length taken from the wire. The pointer handed out
// refers to the caller's bytes, which must outlive the Reader.
bool Reader::Take(size_t n, const uint8_t** at) {
    if (!m_ok || n > m_size - m_pos) {
        m_ok = false;
        return false;
    }
    *at = m_data + m_pos;
    m_pos += n;
    return true;
}

bool Reader::U8(uint8_t* v) {
    const uint8_t* p = nullptr;
    if (!Take(1, &p)) return false;
    *v = p[0];
    return true;
}

bool Reader::U16(uint16_t* v) {
    const uint8_t* p = nullptr;
    if (!Take(2, &p)) return false;
    *v = static_cast<uint16_t>(p[0] | p[1] << 8);
    return true;
}

bool Reader::U32(uint32_t* v) {
    const uint8_t* p = nullptr;
    if (!Take(4, &p)) return false;
    *v = ReadLe32(p);
    return true;
}

bool Reader::U64(uint64_t* v) {
    const uint8_t* p = nullptr;
    if (!Take(8, &p)) return false;
    *v = static_cast<uint64_t>(ReadLe32(p)) | static_cast<uint64_t>(ReadLe32(p + 4)) << 32;
    return true;
}

bool Reader::I32(int32_t* v) {
    uint32_t u = 0;
    if (!U32(&u)) return false;
    // Copies the bit pattern, undoing the cast in Writer::I32: 0xFFFFFFFF comes back as -1.
    std::memcpy(v, &u, sizeof u);
    return true;
}

bool Reader::I64(int64_t* v) {
    uint64_t u = 0;
    if (!U64(&u)) return false;
    std::memcpy(v, &u, sizeof u);
    return true;
}

bool Reader::Text(std::string* v) {
    uint32_t n = 0;
    const uint8_t* p = nullptr;
    if (!U32(&n) || !Take(n, &p)) return false;
    v->assign(reinterpret_cast<const char*>(p), n);
    return true;
}

bool Reader::Bytes(std::vector<uint8_t>* v) {
    uint32_t n = 0;
    const uint8_t* p = nullptr;
    if (!U32(&n) || !Take(n, &p)) return false;
    v->assign(p, p + n);
    return true;
}

// ---- bodies -------------------------------------------------------------
std::vector<uint8_t> EncodeRequest(const LinkRequest& request) {
    Writer w;
    w.U64(request.session);
    w.Text(request.address);
    w.U16(request.port);
    w.Text(request.operation);
    w.I32(request.type);
    w.I32(request.channel);
    w.Text(request.name);
    w.Bytes(request.payload);
    w.U32(request.answerSize);
    w.I32(request.waitMs);
    // out() returns a reference to the Writer's member, so without the move the whole buffer would
    // be copied.
    return std::move(w.out());
}

bool DecodeRequest(const std::vector<uint8_t>& body, LinkRequest* request) {
    Reader r(body);
    LinkRequest q;
    // The single results can be ignored: after one failed read the later ones fail too, and Done()
    // reports it. Decoding into a local keeps *request unchanged on failure.
    r.U64(&q.session);
    r.Text(&q.address);
    r.U16(&q.port);
    r.Text(&q.operation);
    r.I32(&q.type);
    r.I32(&q.channel);
    r.Text(&q.name);
    r.Bytes(&q.payload);
    r.U32(&q.answerSize);
    r.I32(&q.waitMs);
    if (!r.Done()) return false;
    *request = std::move(q);
    return true;
}

std::vector<uint8_t> EncodeReply(const LinkReply& reply) {
    Writer w;
    w.U32(reply.error);
    w.Bytes(reply.payload);
    w.I32(reply.detail);
    return std::move(w.out());
}

bool DecodeReply(const std::vector<uint8_t>& body, LinkReply* reply) {
    Reader r(body);
    LinkReply a;
    r.U32(&a.error);
    r.Bytes(&a.payload);
    r.I32(&a.detail);
    if (!r.Done()) return false;
    *reply = std::move(a);
    return true;
}

std::vector<uint8_t> EncodeReplies(const std::vector<LinkReply>& replies) {
    Writer w;
    w.U32(static_cast<uint32_t>(replies.size()));
    // Each reply gets its own length word, so DecodeReply can check it as a complete body. Two
    // replies with empty payloads take 4 + 2 * (4 + 12) = 36 bytes.
    for (const LinkReply& reply : replies) w.Bytes(EncodeReply(reply));
    return std::move(w.out());
}

bool DecodeReplies(const std::vector<uint8_t>& body, std::vector<LinkReply>* replies) {
    Reader r(body);
    uint32_t count = 0;
    if (!r.U32(&count)) return false;
    std::vector<LinkReply> decoded;
    for (uint32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> one;
        LinkReply reply;
        // Each entry takes at least its length word: a count larger than the
        // body fails at its end rather than reserving for it.
        if (!r.Bytes(&one) || !DecodeReply(one, &reply)) return false;
        decoded.push_back(std::move(reply));
    }
    // A count smaller than the entries present leaves bytes over and fails here. A count of 0 with
    // nothing after it is valid and empties *replies.
    if (!r.Done()) return false;
    *replies = std::move(decoded);
    return true;
}

std::vector<uint8_t> EncodeAlarm(const AlarmReport& alarm) {
    Writer w;
    w.U64(alarm.session);
    w.Text(alarm.address);
    // The port is a 32-bit field here but 16 bits in a request, so the two layouts are not
    // interchangeable.
    w.I32(alarm.port);
    w.U32(alarm.command);
    w.Bytes(alarm.buffer);
    return std::move(w.out());
}

bool DecodeAlarm(const std::vector<uint8_t>& body, AlarmReport* alarm) {
    Reader r(body);
    AlarmReport a;
    r.U64(&a.session);
    r.Text(&a.address);
    r.I32(&a.port);
    r.U32(&a.command);
    r.Bytes(&a.buffer);
    if (!r.Done()) return false;
    *alarm = std::move(a);
    return true;
}

std::vector<uint8_t> EncodeMedia(const MediaPacket& packet) {
    Writer w;
    w.U64(packet.stream);
    w.U32(packet.dataType);
    w.Bytes(packet.data);
    return std::move(w.out());
}

bool DecodeMedia(const std::vector<uint8_t>& body, MediaPacket* packet) {
    Reader r(body);
    MediaPacket m;
    r.U64(&m.stream);
    r.U32(&m.dataType);
    r.Bytes(&m.data);
    if (!r.Done()) return false;
    *packet = std::move(m);
    return true;
}

std::vector<uint8_t> EncodeDropped(uint64_t session) {
    Writer w;
    w.U64(session);
    return std::move(w.out());
}

bool DecodeDropped(const std::vector<uint8_t>& body, uint64_t* session) {
    Reader r(body);
    uint64_t s = 0;
    r.U64(&s);
    if (!r.Done()) return false;
    *session = s;
    return true;
}

// The decoded value is thrown away, so a caller that needs the content decodes the body again.
bool BodyValid(const Frame& frame) {
    switch (frame.kind) {
        case FrameKind::kRequest: {
            LinkRequest request;
            return DecodeRequest(frame.body, &request);
        }
        case FrameKind::kAnswer: {
            LinkReply reply;
            return DecodeReply(frame.body, &reply);
        }
        case FrameKind::kAlarm: {
            AlarmReport alarm;
            return DecodeAlarm(frame.body, &alarm);
        }
        case FrameKind::kMedia: {
            MediaPacket packet;
            return DecodeMedia(frame.body, &packet);
        }
        case FrameKind::kPing:
        case FrameKind::kPong:
            return frame.body.empty();
        case FrameKind::kDropped: {
            uint64_t session = 0;
            return DecodeDropped(frame.body, &session);
        }
    }
    // Reached when kind holds a value outside the enumerators, which a cast can produce.
    return false;
}

}  // namespace net
}  // namespace trsdk
