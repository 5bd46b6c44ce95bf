/*
 * Draws a synthetic camera frame straight into 4:2:0 planes and turns such a frame into RGB.
 * DrawPattern paints in layers, each covering the one before: diagonal bars over the luma plane, a
 * tint in the chroma planes, then the moving box, the dark ground and the digits. YuvPicture owns
 * planes of matching size, lends them to DrawPattern in Draw and reads them back in Rgb, so Draw
 * has to come first. Nothing is remembered between frames: the same arguments give the same
 * picture.
 */
#include "sim_media_pattern.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace trsdk {
namespace sim {
namespace {

// Digits 0-9 in a 3 x 5 grid, one row per 3 bits (top row first).
constexpr uint16_t kDigits[10] = {
    0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF,
};

// Bit 14 is the top left cell and bit 0 the bottom right one: column 1 of row 2 is bit 14 - 7 = 7.
// digit must be 0 to 9.
bool DigitCell(int digit, int column, int row) {
    const int bit = 14 - (row * 3 + column);
    return (kDigits[digit] >> bit) & 1;
}

// Side of one digit cell in pixels: 15 at height 360, 7 at 180, and never under 2, so tiny
// pictures still get a number.
int Cell(int height) { return std::max(2, height / 24); }

// Fills the part of a rectangle that lies inside the plane.
void FillRect(PlaneView plane, int planeWidth, int planeHeight, int x0, int y0, int w, int h, uint8_t value) {
    // The far edges are taken before x0 and y0 are raised to 0, so a rectangle hanging over the
    // left or top is cut, not moved.
    const int x1 = std::min(planeWidth, x0 + w);
    const int y1 = std::min(planeHeight, y0 + h);
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    // A negative width would turn into a huge size_t in the memset below. Rows need no such check,
    // as their loop simply does not run.
    if (x1 <= x0) return;
    for (int row = y0; row < y1; ++row) {
        std::memset(plane.data + static_cast<size_t>(row) * plane.stride + x0, value, static_cast<size_t>(x1 - x0));
    }
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::min(255, std::max(0, value))); }

}  // namespace

DigitBox ChannelNumberBox(int channel, int height) {
    // Digits are 3 cells wide with a gap of one, and the last gap is dropped. Channel 11 shows
    // "12": at height 360 that is 7 * 15 = 105 pixels wide and 75 high.
    const int digits = static_cast<int>(std::to_string(channel + 1).size());
    const int cell = Cell(height);
    return DigitBox{cell, cell, (4 * digits - 1) * cell, 5 * cell};
}

void DrawPattern(int channel, int index, int frames, int width, int height, PlaneView y, PlaneView u, PlaneView v) {
    // Must precede the bar formula, which divides by width.
    if (width <= 0 || height <= 0) return;
    frames = std::max(1, frames);
    // Bars of width / 40, drifting by width / 160 a frame.
    const int shift = index * width / 160;
    for (int row = 0; row < height; ++row) {
        uint8_t* line = y.data + static_cast<size_t>(row) * y.stride;
        for (int col = 0; col < width; ++col) {
            // At width 640 the value steps every 16 pixels, and adding row slants the bars.
            line[col] = static_cast<uint8_t>(((col + row + shift) * 40 / width) % 2 ? 170 : 60);
        }
    }
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    // Channel 0 gets neutral 128 in both planes; channel 1 gets 165 in u and 75 in v.
    FillRect(u, cw, ch, 0, 0, cw, ch, static_cast<uint8_t>(128 + (channel * 37) % 90));
    FillRect(v, cw, ch, 0, 0, cw, ch, static_cast<uint8_t>(128 - (channel * 53) % 90));
    // The box: once across the picture a second.
    const int box = std::max(1, height / 4);
    // The last frame puts the box flush right: 640 x 360 with 25 frames moves it from 0 to 550,
    // its width being 90. The divisor stays 1 for a single frame.
    const int bx = (width - box) * index / std::max(1, frames - 1);
    FillRect(y, width, height, bx, (height - box) / 2, box, box, 235);
    // The channel number on a dark ground half a cell wider all round, top left.
    const DigitBox at = ChannelNumberBox(channel, height);
    const int cell = Cell(height);
    FillRect(y, width, height, at.x - cell / 2, at.y - cell / 2, at.width + cell, at.height + cell, 16);
    const std::string text = std::to_string(channel + 1);
    for (size_t d = 0; d < text.size(); ++d) {
        const int digit = text[d] - '0';
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (!DigitCell(digit, c, r)) continue;
                FillRect(y, width, height, at.x + static_cast<int>(d) * 4 * cell + c * cell, at.y + r * cell, cell, cell,
                         255);
            }
        }
    }
}

// Chroma sizes round up: 5 x 3 pixels need 15 luma samples and 3 x 2 = 6 in each chroma plane.
YuvPicture::YuvPicture(int w, int h)
    : width(w),
      height(h),
      y(static_cast<size_t>(w) * h),
      u(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2)),
      v(static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2)) {}

void YuvPicture::Draw(int channel, int index, int frames) {
    DrawPattern(channel, index, frames, width, height, PlaneView{y.data(), width}, PlaneView{u.data(), ChromaWidth()},
                PlaneView{v.data(), ChromaWidth()});
}

std::vector<uint8_t> YuvPicture::Rgb() const {
    // ITU-R BT.601, limited range, in fixed point (factors times 256).
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Each chroma sample serves a block of 2 x 2 pixels.
            const size_t c = static_cast<size_t>(row / 2) * ChromaWidth() + col / 2;
            const int l = 298 * (y[static_cast<size_t>(row) * width + col] - 16);
            const int cb = u[c] - 128;
            const int cr = v[c] - 128;
            uint8_t* p = &rgb[(static_cast<size_t>(row) * width + col) * 3];
            // Adding 128 before the shift rounds to nearest. Luma 235 without colour gives (298 *
            // 219 + 128) >> 8 = 255; luma 255 would give 278, hence the clamp.
            p[0] = Clamp((l + 409 * cr + 128) >> 8);
            p[1] = Clamp((l - 100 * cb - 208 * cr + 128) >> 8);
            p[2] = Clamp((l + 516 * cb + 128) >> 8);
        }
    }
    return rgb;
}

}  // namespace sim
}  // namespace trsdk
