/*
 * Keeps a cache of short H.264 test loops and hands them out without waiting for the encoder.
 * Prepare and TryGet feed one queue; a single worker thread, started by the first request, takes
 * the entries off it, encodes each with the mutex released and files the result under its key as a
 * loop or as a failure. Both ends are final, so a key is neither encoded twice nor retried.
 * EncodeLoop draws the frames, sends them through libavcodec and collects the packets. In a build
 * without VEXIO_DEVSIM_VIDEO, Available is false and both entry points stop before the queue.
 */
#include "devsim_video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#ifdef VEXIO_DEVSIM_VIDEO
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}
#endif

namespace devsim {
namespace {

// Seconds of pictures in a loop; a key frame starts each second.
constexpr int kLoopSeconds = 1;

}  // namespace

void PictureSize(StreamKind kind, int* width, int* height) {
    if (kind == StreamKind::kMain) {
        *width = 640;
        *height = 360;
    } else {
        *width = 320;
        *height = 180;
    }
}

VideoLoops::~VideoLoops() {
    {
        // m_quit is set under the mutex, so the worker cannot miss it between testing its
        // condition and going to sleep. An encoding under way is finished first, as the worker
        // looks at m_quit only between loops.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_work.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void VideoLoops::Prepare(const std::vector<Wanted>& wanted) {
    if (!Available()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Wanted& w : wanted) Enqueue(w, false);
}

std::shared_ptr<const VideoLoop> VideoLoops::TryGet(const Wanted& wanted, bool* pending) {
    *pending = false;
    // The frame rate becomes the divisor of the encoder's time base, and DrawPattern looks up each
    // character of the channel number as a digit, which a minus sign is not.
    if (!Available() || wanted.fps < 1 || wanted.fps > 120 || wanted.channel < 0) return nullptr;
    const Key key = KeyOf(wanted);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_loops.find(key);
    if (it != m_loops.end()) return it->second;
    if (m_failed.count(key) != 0 || m_quit) return nullptr;
    Enqueue(wanted, true);
    // No thread to encode it: filler.
    *pending = m_worker.joinable();
    return nullptr;
}

// The bitrate is not part of the key: a loop already queued keeps the bitrate of its first
// request, even when a later request moves it to the front.
void VideoLoops::Enqueue(const Wanted& wanted, bool first) {
    const Key key = KeyOf(wanted);
    if (m_loops.count(key) != 0 || m_failed.count(key) != 0) return;
    if (!m_queued.insert(key).second) {
        if (!first) return;
        // Asked for by a stream: ahead of the loops merely prepared.
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            // A key that is in m_queued but not in m_queue is being encoded right now; the search
            // then finds nothing to move.
            if (KeyOf(*it) == key) {
                const Wanted moved = *it;
                m_queue.erase(it);
                m_queue.push_front(moved);
                break;
            }
        }
    } else if (first) {
        m_queue.push_front(wanted);
    } else {
        m_queue.push_back(wanted);
    }
    if (!m_worker.joinable()) {
        try {
            m_worker = std::thread(&VideoLoops::Work, this);
        } catch (const std::exception&) {
            // No thread: every loop is filler.
            for (const Wanted& w : m_queue) m_failed.insert(KeyOf(w));
            m_queue.clear();
            m_queued.clear();
            return;
        }
    }
    m_work.notify_one();
}

void VideoLoops::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_quit || !m_queue.empty(); });
        if (m_quit) return;
        const Wanted w = m_queue.front();
        m_queue.pop_front();
        // The mutex is released for the slow part, so that TryGet can answer meanwhile. The key
        // stays in m_queued, which keeps a second request from encoding the same loop again.
        lock.unlock();
        auto loop = EncodeLoop(w.kind, w.channel, w.fps, w.bitrateKbps, kLoopSeconds);
        lock.lock();
        const Key key = KeyOf(w);
        // Leaving m_queued and entering m_loops or m_failed happen under one lock; a caller in
        // between would find the key nowhere and queue it anew.
        m_queued.erase(key);
        if (loop) {
            m_loops[key] = std::move(loop);
        } else {
            m_failed.insert(key);
        }
    }
}

#ifndef VEXIO_DEVSIM_VIDEO

bool VideoLoops::Available() { return false; }

std::shared_ptr<const VideoLoop> EncodeLoop(StreamKind, int, int, int, int) { return nullptr; }

#else

bool VideoLoops::Available() { return true; }

namespace {

// Digits 0-9 in a 3 x 5 grid, one row per 3 bits (top row first).
constexpr uint16_t kDigits[10] = {
    0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF,
};

// Bit 14 is the top left cell and bit 0 the bottom right: row 1, column 2 gives 14 - 5, bit 9. The
// digit must be 0 to 9.
bool DigitCell(int digit, int column, int row) {
    const int bit = 14 - (row * 3 + column);
    return (kDigits[digit] >> bit) & 1;
}

// Frame i of the test pattern: moving diagonal bars, a box crossing the
// picture and the channel number (counted from 1) in large digits.
void DrawPattern(AVFrame* frame, int channel, int i, int frames) {
    const int w = frame->width;
    const int h = frame->height;
    uint8_t* y = frame->data[0];
    const int shift = i * 4;
    for (int row = 0; row < h; ++row) {
        uint8_t* line = y + row * frame->linesize[0];
        for (int col = 0; col < w; ++col) line[col] = static_cast<uint8_t>(((col + row + shift) / 16 % 2) ? 170 : 60);
    }
    for (int plane = 1; plane <= 2; ++plane) {
        for (int row = 0; row < h / 2; ++row) {
            uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
            // The tint differs with the channel; the remainders reach 89 at most, so the values
            // stay within 39 to 217 and fit a byte.
            const uint8_t tint = static_cast<uint8_t>(plane == 1 ? 128 + (channel * 37) % 90 : 128 - (channel * 53) % 90);
            std::memset(line, tint, static_cast<size_t>(w / 2));
        }
    }
    // The box: once across the picture per loop.
    const int box = h / 4;
    // Runs from 0 to w - box: at 640 x 360 the box is 90 wide, and frame 24 of 25 puts it at 550,
    // flush with the right edge. The max avoids a division by zero in a one-frame loop.
    const int bx = (w - box) * i / std::max(1, frames - 1);
    const int by = (h - box) / 2;
    for (int row = by; row < by + box; ++row) std::memset(y + row * frame->linesize[0] + bx, 235, static_cast<size_t>(box));
    // The channel number, top left.
    const std::string text = std::to_string(channel + 1);
    const int cell = std::max(2, h / 24);
    for (size_t d = 0; d < text.size(); ++d) {
        const int digit = text[d] - '0';
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                const bool on = DigitCell(digit, c, r);
                for (int py = 0; py < cell; ++py) {
                    const int yy = cell + r * cell + py;
                    // Digits are 3 cells wide and start 4 cells apart, which leaves a gap of one.
                    // With cells of 15 pixels (360 / 24) the second digit starts at 15 + 60 = 75.
                    const int xx = cell + static_cast<int>(d) * 4 * cell + c * cell;
                    if (yy >= h || xx + cell > w) continue;
                    std::memset(y + yy * frame->linesize[0] + xx, on ? 255 : 16, static_cast<size_t>(cell));
                }
            }
        }
    }
}

bool Drain(AVCodecContext* context, AVPacket* packet, VideoLoop* loop) {
    for (;;) {
        const int rc = avcodec_receive_packet(context, packet);
        // EAGAIN means the encoder wants another frame first, EOF that it has been flushed empty;
        // both end this round without being errors.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        VideoLoop::Frame frame;
        frame.bytes.assign(packet->data, packet->data + packet->size);
        frame.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        loop->frames.push_back(std::move(frame));
        av_packet_unref(packet);
    }
}

}  // namespace

std::shared_ptr<const VideoLoop> EncodeLoop(StreamKind kind, int channel, int fps, int bitrateKbps, int seconds) {
    // The encoder's statistics are no line of ours.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        std::fprintf(stderr, "vexio-devsim: no H.264 encoder; streams carry filler\n");
        return nullptr;
    }
    auto loop = std::make_shared<VideoLoop>();
    PictureSize(kind, &loop->width, &loop->height);
    loop->fps = fps;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = context != nullptr && frame != nullptr && packet != nullptr;
    if (ok) {
        context->width = loop->width;
        context->height = loop->height;
        context->time_base = AVRational{1, fps};
        context->framerate = AVRational{fps, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->gop_size = fps;
        // Without B-frames the packets come out in picture order, so the first one collected is
        // frame 0.
        context->max_b_frames = 0;
        context->thread_count = 1;  // once at start-up: no encoder threads left running
        context->bit_rate = static_cast<int64_t>(std::max(16, bitrateKbps)) * 1000;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "tune", "zerolatency", 0);
        // Parameter sets before every key frame, so that a viewer can start
        // at any of them; key frames exactly once a second.
        const std::string params = "repeat-headers=1:keyint=" + std::to_string(fps) +
                                   ":min-keyint=" + std::to_string(fps) + ":scenecut=0";
        av_dict_set(&options, "x264-params", params.c_str(), 0);
        // Options an encoder does not know are left in the dictionary instead of failing the call,
        // so an encoder other than libx264 can still open; av_dict_free releases what remains.
        ok = avcodec_open2(context, codec, &options) == 0;
        av_dict_free(&options);
    }
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = loop->width;
        frame->height = loop->height;
        ok = av_frame_get_buffer(frame, 0) == 0;
    }
    const int frames = seconds * fps;
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is drawn over.
        ok = av_frame_make_writable(frame) == 0;
        if (!ok) break;
        DrawPattern(frame, channel, i, frames);
        frame->pts = i;
        ok = avcodec_send_frame(context, frame) == 0 && Drain(context, packet, loop.get());
    }
    // A null frame starts the flush: packets the encoder still holds come out now, and the loop
    // would lack its last pictures without them.
    if (ok) ok = avcodec_send_frame(context, nullptr) == 0 && Drain(context, packet, loop.get());
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    // A loop is replayed from its first frame, which a decoder can only start on when it is a key
    // frame.
    if (!ok || loop->frames.empty() || !loop->frames.front().key) {
        std::fprintf(stderr, "vexio-devsim: H.264 encoding failed; streams carry filler\n");
        return nullptr;
    }
    return loop;
}

#endif  // VEXIO_DEVSIM_VIDEO

}  // namespace devsim
