// The simulated devices' snapshot picture.
#pragma once

#include <cstdint>
#include <vector>

namespace trsdk {
namespace sim {

// The channel's test pattern (sim_media_pattern.h; channel counted from 0)
// as its video shows it at each key frame, as a JPEG image; quality 1
// (lowest) to 6 (best). False when encoding failed.
bool EncodeTestPicture(int channel, int width, int height, int quality, std::vector<uint8_t>* jpeg);

}  // namespace sim
}  // namespace trsdk
