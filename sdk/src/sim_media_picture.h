// The simulated devices' snapshot picture.
#pragma once

#include <cstdint>
#include <vector>

namespace trsdk {
namespace sim {

// Frame `index` of a second of `frames` frames of the channel's test pattern
// (sim_media_pattern.h, the picture its video shows; channel counted from 0)
// as a JPEG image; quality 1 (lowest) to 6 (best). False when encoding failed.
bool EncodeTestPicture(int channel, int index, int frames, int width, int height, int quality,
                       std::vector<uint8_t>* jpeg);

}  // namespace sim
}  // namespace trsdk
