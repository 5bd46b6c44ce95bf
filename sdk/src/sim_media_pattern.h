// The simulated cameras' picture: a moving test pattern with the channel
// number, drawn the same for a stream's video frames and for a snapshot, at
// any picture size. Plain 4:2:0 planes, no codec in sight: the Windows build
// draws its snapshots with it too.
#pragma once

#include <cstdint>
#include <vector>

namespace trsdk {
namespace sim {

// One plane of a picture: its first byte and the bytes from one row to the next.
struct PlaneView {
    uint8_t* data;
    int stride;
};

// Frame `index` of the `frames` frames of one second of the pattern of a
// channel (counted from 0; shown counted from 1): diagonal bars drifting
// across the picture, a bright box crossing it once a second and the channel
// number in large digits at the top left, on a tint of the channel's own.
// y is width x height, u and v half of that each way (rounded up).
void DrawPattern(int channel, int index, int frames, int width, int height, PlaneView y, PlaneView u, PlaneView v);

// Where the channel number stands: the box that holds its digits, in pixels
// of a picture of that height (for tests that look for the number).
struct DigitBox {
    int x;
    int y;
    int width;
    int height;
};
DigitBox ChannelNumberBox(int channel, int height);

// A whole picture of the pattern in memory.
struct YuvPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;

    YuvPicture(int w, int h);
    int ChromaWidth() const { return (width + 1) / 2; }
    int ChromaHeight() const { return (height + 1) / 2; }
    void Draw(int channel, int index, int frames);
    // The picture as RGB, three bytes a pixel, row after row.
    std::vector<uint8_t> Rgb() const;
};

}  // namespace sim
}  // namespace trsdk
