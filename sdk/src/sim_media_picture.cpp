// Snapshot pictures of the simulated devices, encoded with stb_image_write.
#include "sim_media_picture.h"

#include "sim_media_pattern.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace trsdk {
namespace sim {
namespace {

// The encoder's write callback: it may be called many times with pieces of the image, so it
// appends.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodeTestPicture(int channel, int width, int height, int quality, std::vector<uint8_t>* jpeg) {
    YuvPicture picture(width, height);
    // Frame 0 of a one-frame second puts the box at the left edge.
    picture.Draw(channel, 0, 1);
    const std::vector<uint8_t> rgb = picture.Rgb();
    static const int kQuality[] = {20, 35, 50, 65, 80, 95};
    // Out-of-range qualities take the nearest end: 0 gives 20, 3 gives 50 and 9 gives 95.
    const int q = kQuality[quality < 1 ? 0 : quality > 6 ? 5 : quality - 1];
    // AppendBytes only adds, so old contents must go first.
    jpeg->clear();
    return stbi_write_jpg_to_func(&AppendBytes, jpeg, width, height, 3, rgb.data(), q) != 0 && !jpeg->empty();
}

}  // namespace sim
}  // namespace trsdk
