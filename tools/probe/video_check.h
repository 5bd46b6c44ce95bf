// A saved H.264 stream (the payloads that live and playback write with
// out=FILE), looked at as a player would: codec, picture size, frame rate,
// frames. Linux decodes it with FFmpeg's libavcodec; the Windows build has
// no decoder and only reads the stream's units.
#pragma once

#include <string>

namespace probe {

struct VideoFacts {
    bool h264 = false;    // an H.264 byte stream with a key frame
    bool decoded = false;  // the frames were decoded (false: this build only read the units)
    int width = 0;
    int height = 0;
    double fps = 0;       // from the stream's own timing; 0 when it has none
    int frames = 0;
    int keyFrames = 0;
    std::string error;    // the first decoding error, or why the file could not be read
};

// False with facts->error set when the file cannot be read or does not
// decode without an error.
bool CheckVideoFile(const std::string& path, VideoFacts* facts);

// "H.264 640x360, 25 frames/s, 75 frames (3 key frames)"
std::string DescribeVideo(const VideoFacts& facts);

// The command that plays the file ("ffplay FILE", the name quoted for a shell when it needs it).
std::string PlayCommand(const std::string& path);

}  // namespace probe
