// The SDK's live and playback data callbacks and the playback position
// callback, with arbitrary data types, buffers and lengths, on a device
// object with a host stream callback that reads every byte it is handed.
//
// Input: callback (1 byte: live, playback, position), flags (1 byte: bit 0
// the handle matches the object's, bit 1 the handle is -1, bit 2 the
// description blocks are still due, bit 3 no host callback), the SDK data
// type (4 bytes; the downloaded size for the position callback), then the
// SDK buffer.
#include <cstring>

#include "frame/device_object.h"
#include "fuzz_support.h"
#include "media/media_common.h"

namespace {

constexpr int64_t kPlayHandle = 9001;

void OnData(void* reserved, uint32_t dataType, void* descriptor, void* user) {
    (void)reserved;
    (void)user;
    fuzz::Require(descriptor != nullptr, "every delivery has a descriptor");
    const auto* d = static_cast<const VexioStreamData*>(descriptor);
    if (dataType == VEXIO_DATA_END) {
        fuzz::Require(d->pData == nullptr && d->dwLength == 0, "the end of playback carries no data");
        return;
    }
    fuzz::Require(d->pData != nullptr || d->dwLength == 0, "data with a length has an address");
    // Touch every byte: a length beyond the buffer shows here.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < d->dwLength; ++i) sum = static_cast<uint8_t>(sum + d->pData[i]);
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const uint8_t which = in.Byte() % 3;
    const uint8_t flags = in.Byte();
    const uint32_t sdkType = in.U32();
    fuzz::ExactBuffer buffer(in.rest(), in.restSize());
    const int64_t handle = (flags & 2) != 0 ? -1 : (flags & 1) != 0 ? kPlayHandle : kPlayHandle + 1;

    CToriaDeviceObjectImplement dev;
    dev.m_hPlayHandle.store(kPlayHandle);
    dev.m_bMediaHeaderPending.store((flags & 4) != 0 ? 1 : 0);
    dev.m_pfnStreamDataCB.store((flags & 8) != 0 ? nullptr : &OnData);
    const auto length = static_cast<unsigned int>(buffer.size());
    switch (which) {
        case 0:
            pfnToriaDataCB(handle, sdkType, buffer.data(), length, 0, &dev);
            break;
        case 1:
            pfnToriaPlayBackDataCB(handle, sdkType, buffer.data(), length, &dev);
            break;
        default:
            pfnToriaPlayBackPosCB(handle, length, static_cast<int>(sdkType), &dev);
            break;
    }
    return 0;
}
