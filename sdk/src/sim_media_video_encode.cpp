// Video loops encoded in this process with FFmpeg's libavcodec (libx264):
// the Linux build's way to a loop.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "sim_media_pattern.h"
#include "sim_media_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

namespace trsdk {
namespace sim {
namespace {

const AVCodec* FindEncoder() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    return codec != nullptr ? codec : avcodec_find_encoder(AV_CODEC_ID_H264);
}

bool Drain(AVCodecContext* context, AVPacket* packet, VideoLoop* loop) {
    for (;;) {
        const int rc = avcodec_receive_packet(context, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        loop->Append(packet->data, static_cast<uint32_t>(packet->size), (packet->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(packet);
    }
}

// A loop as streams need it: every frame there, the first and only it a key frame.
bool WholeLoop(const VideoLoop& loop, int frames) {
    if (loop.frameCount() != static_cast<size_t>(frames)) return false;
    for (size_t i = 0; i < loop.frameCount(); ++i) {
        if (loop.frame(i).key != (i == 0) || loop.frame(i).size == 0) return false;
    }
    return true;
}

}  // namespace

bool PicturesAvailable() { return FindEncoder() != nullptr; }

std::shared_ptr<VideoLoop> EncodeLoop(StreamKind kind, int channel, int fps, int frames, int bitrateKbps) {
    const AVCodec* codec = FindEncoder();
    if (codec == nullptr) {
        static std::once_flag said;
        std::call_once(said, [] { std::fprintf(stderr, "trsim: no H.264 encoder; streams carry filler\n"); });
        return nullptr;
    }
    int width = 0;
    int height = 0;
    PictureSize(kind, &width, &height);
    auto loop = std::make_shared<VideoLoop>(kind, channel, fps, width, height);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = context != nullptr && frame != nullptr && packet != nullptr && fps > 0 && frames > 0;
    if (ok) {
        context->width = width;
        context->height = height;
        context->time_base = AVRational{1, fps};
        context->framerate = AVRational{fps, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->gop_size = frames;
        context->max_b_frames = 0;
        context->thread_count = 1;  // no encoder threads left behind
        context->bit_rate = static_cast<int64_t>(std::max(16, bitrateKbps)) * 1000;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "tune", "zerolatency", 0);
        // Parameter sets before the key frame, so that a viewer can start
        // at any key frame; one key frame a loop; and the encoder quiet (its
        // statistics are no line of ours, and the process's FFmpeg log level
        // may be its host's).
        const std::string params = "repeat-headers=1:keyint=" + std::to_string(frames) +
                                   ":min-keyint=" + std::to_string(frames) + ":scenecut=0:log=-1";
        av_dict_set(&options, "x264-params", params.c_str(), 0);
        ok = avcodec_open2(context, codec, &options) == 0;
        av_dict_free(&options);
    }
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) == 0;
    }
    for (int i = 0; ok && i < frames; ++i) {
        ok = av_frame_make_writable(frame) == 0;
        if (!ok) break;
        DrawPattern(channel, i, frames, width, height, PlaneView{frame->data[0], frame->linesize[0]},
                    PlaneView{frame->data[1], frame->linesize[1]}, PlaneView{frame->data[2], frame->linesize[2]});
        frame->pts = i;
        ok = avcodec_send_frame(context, frame) == 0 && Drain(context, packet, loop.get());
    }
    if (ok) ok = avcodec_send_frame(context, nullptr) == 0 && Drain(context, packet, loop.get());
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (!ok || !WholeLoop(*loop, frames)) {
        std::fprintf(stderr, "trsim: H.264 encoding of channel %d (%s stream, %d frames/s) failed; its streams carry filler\n",
                     channel + 1, kind == StreamKind::kMain ? "main" : "sub", fps);
        return nullptr;
    }
    return loop;
}

std::shared_ptr<const VideoLoop> MakeLoop(const VideoKey& key) {
    // One second of frames at the stream's own rate.
    return EncodeLoop(key.kind, key.channel, key.fps, key.fps, LoopBitrateKbps(key.kind));
}

}  // namespace sim
}  // namespace trsdk
