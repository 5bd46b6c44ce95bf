#include "demo_video.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "trsim.h"

#ifdef VEXIO_PROBE_DECODER
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}
#endif

namespace probe {
namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

#ifdef VEXIO_PROBE_DECODER

std::string AvError(int rc) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    return text;
}

// Every frame out of the decoder; false on a decoding error.
bool Receive(AVCodecContext* context, AVFrame* frame, VideoFacts* facts) {
    for (;;) {
        const int rc = avcodec_receive_frame(context, frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            facts->error = "decoding failed: " + AvError(rc);
            return false;
        }
        if (facts->frames++ == 0) {
            facts->width = frame->width;
            facts->height = frame->height;
        }
        if (frame->pict_type == AV_PICTURE_TYPE_I) ++facts->keyFrames;
        av_frame_unref(frame);
    }
}

bool Decode(const std::vector<uint8_t>& bytes, VideoFacts* facts) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecParserContext* parser = codec != nullptr ? av_parser_init(codec->id) : nullptr;
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = parser != nullptr && context != nullptr && packet != nullptr && frame != nullptr;
    if (!ok) facts->error = "this build has no H.264 decoder";
    if (ok) {
        // Any damage in the stream is an error, not a picture patched up.
        context->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER;
        context->thread_count = 1;
        const int rc = avcodec_open2(context, codec, nullptr);
        ok = rc == 0;
        if (!ok) facts->error = "the H.264 decoder did not open: " + AvError(rc);
    }
    // The parser cuts the byte stream into access units; a last call with no
    // bytes hands over what it still holds.
    size_t at = 0;
    while (ok) {
        const bool last = at >= bytes.size();
        const int rest = last ? 0 : static_cast<int>(std::min<size_t>(bytes.size() - at, 1 << 20));
        const int used = av_parser_parse2(parser, context, &packet->data, &packet->size,
                                          last ? nullptr : bytes.data() + at, rest, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) {
            facts->error = "the stream cannot be parsed";
            ok = false;
            break;
        }
        at += static_cast<size_t>(used);
        if (packet->size > 0) {
            const int rc = avcodec_send_packet(context, packet);
            if (rc < 0) {
                facts->error = "decoding failed: " + AvError(rc);
                ok = false;
                break;
            }
            ok = Receive(context, frame, facts);
        }
        if (last) break;
    }
    if (ok) {
        ok = avcodec_send_packet(context, nullptr) == 0 && Receive(context, frame, facts);
        if (!ok && facts->error.empty()) facts->error = "decoding failed at the end";
    }
    if (ok && context->framerate.num > 0 && context->framerate.den > 0) {
        facts->fps = static_cast<double>(context->framerate.num) / context->framerate.den;
    }
    facts->h264 = facts->frames > 0 && facts->keyFrames > 0;
    facts->decoded = true;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    if (parser != nullptr) av_parser_close(parser);
    if (ok && !facts->h264) facts->error = "no H.264 picture in the file";
    return ok && facts->h264;
}

#else

// Without a decoder: the NAL units of the Annex B byte stream, counted (one
// slice a picture, as the simulated devices encode).
bool Decode(const std::vector<uint8_t>& bytes, VideoFacts* facts) {
    bool parameters = false;
    for (size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
        const int type = bytes[i + 3] & 0x1F;
        if (type == 7) parameters = true;
        if (type == 1 || type == 5) ++facts->frames;
        if (type == 5) ++facts->keyFrames;
        i += 2;
    }
    facts->h264 = parameters && facts->keyFrames > 0;
    if (!facts->h264) facts->error = "no H.264 key frame in the file";
    return facts->h264;
}

#endif

}  // namespace

bool CheckVideoFile(const std::string& path, VideoFacts* facts) {
    *facts = VideoFacts();
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes, &facts->error)) return false;
    if (bytes.empty()) {
        facts->error = path + " is empty";
        return false;
    }
    return Decode(bytes, facts);
}

std::string DescribeVideo(const VideoFacts& facts) {
    char text[160];
    if (!facts.h264) return "no H.264 stream";
    if (!facts.decoded) {
        std::snprintf(text, sizeof text, "H.264, %d frames (%d key frames); picture size and frame rate not checked: "
                      "this build has no decoder", facts.frames, facts.keyFrames);
        return text;
    }
    std::snprintf(text, sizeof text, "H.264 %dx%d, %g frames/s, %d frames (%d key frames)", facts.width, facts.height,
                  std::round(facts.fps * 100) / 100, facts.frames, facts.keyFrames);
    return text;
}

std::string PlayCommand(const std::string& path) {
    bool plain = !path.empty();
    for (char c : path) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '.' || c == '_' || c == '-' || c == ':' || c == '\\';
        if (!safe) plain = false;
    }
    if (plain) return "ffplay " + path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "ffplay " + quoted + "'";
}


bool DemoVideoDirectory(const std::string& asked, std::string* dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!asked.empty()) {
        *dir = asked;
        fs::create_directories(*dir, error);
        if (error || !fs::is_directory(*dir)) {
            std::fprintf(stderr, "vexio-probe: cannot make the directory '%s'\n", dir->c_str());
            return false;
        }
        return true;
    }
    const fs::path temporary = fs::temp_directory_path(error);
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int attempt = 0; !error && attempt < 100; ++attempt) {
        const fs::path candidate = temporary / ("vexio-demo-" + std::to_string(pick() % 1000000));
        // A new directory, never one that was there.
        if (fs::create_directory(candidate, error) && !error) {
            *dir = candidate.string();
            return true;
        }
    }
    std::fprintf(stderr, "vexio-probe: cannot make a directory for the demo's video among the temporary files\n");
    return false;
}

SavedStream::SavedStream(const std::string& dir, const std::string& name, VexioStreamDataCallback next,
                         void* nextUser)
    : m_next(next), m_nextUser(nextUser) {
    if (dir.empty()) return;
    m_path = dir + "/" + name;
    m_file = std::fopen(m_path.c_str(), "wb");
    m_openFailed = m_file == nullptr;
}

SavedStream::~SavedStream() {
    if (m_file != nullptr) std::fclose(m_file);
}

void SavedStream::Callback(void* reserved, uint32_t type, void* descriptor, void* user) {
    auto* self = static_cast<SavedStream*>(user);
    const auto* d = static_cast<const VexioStreamData*>(descriptor);
    if (type == VEXIO_DATA_STREAM && d->pData != nullptr && d->dwLength >= sizeof(TRSIM_PACKET_HEADER)) {
        TRSIM_PACKET_HEADER h;
        std::memcpy(&h, d->pData, sizeof(h));
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (h.dwMagic == TRSIM_PACKET_MAGIC) {
            if (self->m_packets++ == 0) {
                self->m_firstSequence = h.qwSequence;
                self->m_firstTimeMs = h.qwTimeMs;
            }
            self->m_lastSequence = h.qwSequence;
            self->m_lastTimeMs = h.qwTimeMs;
            // The payload as the header counts it, never past the packet.
            const size_t room = d->dwLength - sizeof(h);
            const size_t length = h.dwPayloadLength < room ? h.dwPayloadLength : room;
            if (self->m_file != nullptr && !self->m_writeFailed &&
                std::fwrite(static_cast<const uint8_t*>(d->pData) + sizeof(h), 1, length, self->m_file) != length) {
                self->m_writeFailed = true;
            }
        }
    }
    if (self->m_next != nullptr) self->m_next(reserved, type, descriptor, self->m_nextUser);
}

bool SavedStream::Check(const std::string& what, int width, int height,
                        const std::function<bool(bool, const std::string&)>& check,
                        const std::function<void(const std::string&)>& note) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_path.empty()) return true;
    if (m_openFailed) return check(false, "cannot write " + m_path);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    const bool written = closed && !m_writeFailed;
    // The stream's own frame rate, from its packets' times.
    const uint64_t ms = m_lastTimeMs - m_firstTimeMs;
    const double fps = m_packets > 1 && ms > 0 ? (m_lastSequence - m_firstSequence) * 1000.0 / ms : 0.0;
    VideoFacts facts;
    const bool read = written && CheckVideoFile(m_path, &facts);
    bool ok = read && m_packets > 0 && facts.frames == static_cast<int>(m_packets);
    if (facts.decoded) {
        ok = ok && facts.width == width && facts.height == height && std::lround(facts.fps) == std::lround(fps);
    }
    std::string text = what + " saved to " + m_path + ": ";
    if (!written) {
        text += "cannot write it";
    } else if (!read) {
        text += facts.error;
    } else {
        text += DescribeVideo(facts) + (facts.decoded ? ", decodes without an error" : "");
        if (!ok) {
            text += "; the stream had " + std::to_string(m_packets) + " frames at " + std::to_string(std::lround(fps)) +
                    " frames/s of " + std::to_string(width) + "x" + std::to_string(height);
        }
    }
    check(ok, text);
    if (ok && note) note("play it with: " + PlayCommand(m_path));
    return ok;
}

}  // namespace probe
