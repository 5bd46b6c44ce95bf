// The demo's saved video: a stream's H.264 payloads written to a file while
// the stream runs, and the file then looked at as a player would (codec,
// picture size, frame rate, frames). Linux decodes it with FFmpeg's
// libavcodec; the Windows build has no decoder and only reads the stream's
// units.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vexio/vexio_plugin.h"

namespace probe {

struct VideoFacts {
    bool h264 = false;     // an H.264 byte stream with a key frame
    bool decoded = false;  // the frames were decoded (false: this build only read the units)
    int width = 0;
    int height = 0;
    double fps = 0;        // from the stream's own timing; 0 when it has none
    int frames = 0;
    int keyFrames = 0;
    std::string error;     // the first decoding error, or why the file could not be read
};

// False with facts->error set when the file cannot be read or does not
// decode without an error.
bool CheckVideoFile(const std::string& path, VideoFacts* facts);
// "H.264 640x360, 25 frames/s, 75 frames (3 key frames)"
std::string DescribeVideo(const VideoFacts& facts);
// "ffplay FILE", the name quoted for a shell when it needs it.
std::string PlayCommand(const std::string& path);

// The directory of the demo's saved video: `asked` (made when missing), or
// when that is empty a new directory among the temporary files; false with
// the reason printed.
bool DemoVideoDirectory(const std::string& asked, std::string* dir);

// A stream saved as it is delivered: the host's stream data callback hands
// everything on to `next`, and the payloads of the stream data (after our
// packet header) go to DIR/NAME. With an empty DIR nothing is saved.
class SavedStream {
public:
    SavedStream(const std::string& dir, const std::string& name, VexioStreamDataCallback next, void* nextUser);
    ~SavedStream();
    SavedStream(const SavedStream&) = delete;
    SavedStream& operator=(const SavedStream&) = delete;

    static void Callback(void* reserved, uint32_t type, void* descriptor, void* user);

    // Once the stream is stopped: close the file and check it: H.264 of the
    // picture size at the stream's own frame rate, one frame for every
    // packet, decoding without an error (where this build decodes). Goes
    // through check(ok, text), then note() tells how to play it. True when
    // nothing was to be saved.
    bool Check(const std::string& what, int width, int height, const std::function<bool(bool, const std::string&)>& check,
               const std::function<void(const std::string&)>& note);

private:
    VexioStreamDataCallback m_next;
    void* m_nextUser;
    std::string m_path;
    std::mutex m_mutex;  // guards everything below
    FILE* m_file = nullptr;
    bool m_openFailed = false;
    bool m_writeFailed = false;
    uint64_t m_packets = 0;
    uint64_t m_firstSequence = 0;
    uint64_t m_firstTimeMs = 0;
    uint64_t m_lastSequence = 0;
    uint64_t m_lastTimeMs = 0;
};

}  // namespace probe
