// The simulated devices' snapshot picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trsdk {
namespace sim {

// A test picture (colour bars, the channel number and the time text) as a
// JPEG image; quality 1 (lowest) to 6 (best). False when encoding failed.
bool EncodeTestPicture(int channel, const std::string& timeText, int width, int height, int quality,
                       std::vector<uint8_t>* jpeg);

}  // namespace sim
}  // namespace trsdk
