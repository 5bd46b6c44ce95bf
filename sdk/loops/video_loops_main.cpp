// trsim_video_loops FILE: encode the video loops that the Windows build of
// the stand-in SDK carries (main and sub-stream of the first channels, long
// enough for any frame rate) into a loop file. Run on the build machine
// (Linux, FFmpeg). The file is rewritten only when its bytes change, so that
// an unchanged loop rebuilds nothing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sim_media_video.h"

namespace {

bool SameBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: trsim_video_loops FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    using trsdk::sim::StreamKind;
    std::vector<std::shared_ptr<trsdk::sim::VideoLoop>> loops;
    for (int channel = 0; channel < trsdk::sim::kEmbeddedChannels; ++channel) {
        for (StreamKind kind : {StreamKind::kMain, StreamKind::kSub}) {
            auto loop = trsdk::sim::EncodeLoop(kind, channel, trsdk::sim::kEmbeddedFps, trsdk::sim::kEmbeddedFrames,
                                               trsdk::sim::LoopBitrateKbps(kind));
            if (!loop) {
                std::fprintf(stderr, "trsim_video_loops: encoding channel %d failed\n", channel + 1);
                return 1;
            }
            loops.push_back(std::move(loop));
        }
    }
    const std::vector<uint8_t> bytes = trsdk::sim::WriteLoopFile(loops);
    if (SameBytes(path, bytes)) {
        std::printf("trsim_video_loops: %s is up to date (%zu loops, %zu bytes)\n", path.c_str(), loops.size(),
                    bytes.size());
        return 0;
    }
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "trsim_video_loops: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "trsim_video_loops: cannot write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("trsim_video_loops: wrote %s (%zu loops, %zu bytes)\n", path.c_str(), loops.size(), bytes.size());
    return 0;
}
