// Video loops carried in the module's own data: the Windows build's way to a
// loop. The build machine encodes them (trsim_video_loops, Linux) into a loop
// file that the assembler takes in whole (VEXIO_VIDEO_LOOPS_FILE).
#include <cstdio>
#include <map>
#include <utility>

#include "sim_media_video.h"

#ifndef VEXIO_VIDEO_LOOPS_FILE
#error "VEXIO_VIDEO_LOOPS_FILE names the loop file to embed"
#endif

// The file's bytes, between two labels of our own, in the read-only data.
__asm__(".section .rdata,\"dr\"\n"
        ".balign 16\n"
        ".globl trsim_embedded_loops\n"
        "trsim_embedded_loops:\n"
        ".incbin \"" VEXIO_VIDEO_LOOPS_FILE "\"\n"
        ".globl trsim_embedded_loops_end\n"
        "trsim_embedded_loops_end:\n"
        ".byte 0\n"
        ".text\n");
extern "C" const uint8_t trsim_embedded_loops[];
extern "C" const uint8_t trsim_embedded_loops_end[];

namespace trsdk {
namespace sim {
namespace {

using Loops = std::map<std::pair<int, int>, std::shared_ptr<const VideoLoop>>;  // kind, channel

const Loops& Embedded() {
    static const Loops* loops = [] {
        auto* read = new Loops();
        std::vector<std::shared_ptr<VideoLoop>> list;
        const size_t size = static_cast<size_t>(trsim_embedded_loops_end - trsim_embedded_loops);
        if (!ReadLoopFile(trsim_embedded_loops, size, &list)) {
            std::fprintf(stderr, "trsim: the embedded video loops are unreadable; streams carry filler\n");
            return read;
        }
        for (auto& loop : list) (*read)[std::make_pair(static_cast<int>(loop->kind()), loop->channel())] = loop;
        return read;
    }();
    return *loops;
}

}  // namespace

bool PicturesAvailable() { return !Embedded().empty(); }

std::shared_ptr<const VideoLoop> MakeLoop(const VideoKey& key) {
    const auto it = Embedded().find(std::make_pair(static_cast<int>(key.kind), key.channel));
    if (it == Embedded().end()) {
        std::fprintf(stderr, "trsim: this build carries no pictures of channel %d (%s stream); its streams carry filler\n",
                     key.channel + 1, key.kind == StreamKind::kMain ? "main" : "sub");
        return nullptr;
    }
    // Encoded for every frame rate: a stream starts it again at each key
    // frame, once a second, before it runs out.
    return it->second;
}

}  // namespace sim
}  // namespace trsdk
