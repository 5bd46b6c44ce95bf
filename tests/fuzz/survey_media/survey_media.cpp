// What vexio-probe survey reads of a device's media: a snapshot made into a
// thumbnail (the device's JPEG decoded, scaled and encoded again), and a
// stream's bytes searched for the picture size of its H.264 parameters.
// The first byte chooses which.
#include <vector>

#include "cmd_survey.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::ExactBuffer input(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        std::vector<uint8_t> thumbnail;
        int width = 0;
        int height = 0;
        if (probe::survey::MakeThumbnail(input.data(), input.size(), 240, 160, &thumbnail, &width, &height)) {
            fuzz::Require(!thumbnail.empty() && width > 0 && height > 0 && width <= 8192 && height <= 8192,
                          "a thumbnail made has a picture behind it");
            fuzz::Require(thumbnail.size() >= 2 && thumbnail[0] == 0xFF && thumbnail[1] == 0xD8,
                          "a thumbnail is a JPEG image");
        }
    } else {
        int width = 0;
        int height = 0;
        if (probe::survey::FindH264PictureSize(input.data(), input.size(), &width, &height)) {
            fuzz::Require(width > 0 && height > 0 && width <= 16384 && height <= 16384, "a picture size found is one");
        }
    }
    return 0;
}
