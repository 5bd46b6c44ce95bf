// Snapshot capture member of the device object: CapturePicture.
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "frame/error.h"
#include "frame/log.h"
#include "media/media_common.h"

namespace {

constexpr uint32_t kReceiveBufferSize = 2u * 1024u * 1024u;
constexpr int kSnapWaitMs = 8000;

uint32_t SdkQuality(uint32_t quality) {
    static const uint32_t kQuality[] = {1, 3, 5};
    return kQuality[quality];
}

uint32_t SdkImageSize(int32_t size) {
    switch (size) {
        case 0:
            return 1;
        case 2:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// Arguments after the channel: picture type, picture size, quality.
uint32_t CToriaDeviceObjectImplement::CapturePicture(uint32_t channel, uint32_t picType, uint32_t picSize,
                                                     uint32_t quality, uint8_t* buffer, uint32_t bufferSize,
                                                     uint32_t* written, void* reserved) {
    using namespace vexio;
    (void)reserved;
    const int32_t chan = static_cast<int32_t>(channel);
    const int32_t size = static_cast<int32_t>(picSize);
    VX_LOG(5, "VexioPlugin:CapturePicture begin :%p", static_cast<void*>(this));
    if (chan < 1 || buffer == nullptr || written == nullptr || picType != 0 || quality > 2) {
        VX_LOGC(5, KOR_INVALID_PARAM,
                "[nChanNum=%d,picType=%d,size=%d,quality=%d]VexioPlugin:CapturePicture input parameters wrong", chan,
                static_cast<int>(picType), size, static_cast<int>(quality));
        VX_LOG(1, "VexioPlugin:CapturePicture end");
        return KOR_INVALID_PARAM;
    }
    std::unique_ptr<uint8_t[]> receive(new (std::nothrow) uint8_t[kReceiveBufferSize]);
    if (!receive) {
        VX_LOGC(5, KOR_NO_MEMORY, "VexioPlugin:CapturePicture failed,new pBuffer is NULL");
        VX_LOG(1, "VexioPlugin:CapturePicture end");
        return KOR_GENERAL;
    }
    std::memset(receive.get(), 0, kReceiveBufferSize);
    std::unique_lock<std::mutex> capture(m_captureMutex);

    TR_SNAP_IN in;
    std::memset(&in, 0, sizeof(in));
    in.dwSize = sizeof(in);
    in.stuParam.Channel = static_cast<uint32_t>(chan - 1);
    in.stuParam.Quality = SdkQuality(quality);
    in.stuParam.ImageSize = SdkImageSize(size);
    in.stuParam.mode = 0;
    TR_SNAP_OUT out;
    std::memset(&out, 0, sizeof(out));
    out.dwSize = sizeof(out);
    out.szPicBuf = receive.get();
    out.dwPicBufLen = kReceiveBufferSize;

    uint32_t result = 0;
    if (TR_SnapPictureToFile(m_hLoginHandle.load(), &in, &out, kSnapWaitMs) == 0) {
        VX_SDK_FAILURE(result, "[trnetsdk.errorcode=%d]VexioPlugin: TR_SnapPictureToFile failed", VX_SDKERR);
    } else if (out.dwPicBufRetLen != 0 && out.dwPicBufRetLen <= bufferSize &&
               out.dwPicBufRetLen <= kReceiveBufferSize) {
        std::memcpy(buffer, receive.get(), out.dwPicBufRetLen);
        *written = out.dwPicBufRetLen;
    } else {
        VX_LOGC(5, KOR_GENERAL, "[dwBufSize=" VX_PRId64 ",SnapPicSize=%d]VexioPlugin: CapturePicture failed Recvbuffer",
                static_cast<int64_t>(bufferSize), static_cast<int>(out.dwPicBufRetLen));
        result = KOR_GENERAL;
    }
    receive.reset();
    VX_LOG(5, "VexioPlugin:CapturePicture end :%p", static_cast<void*>(this));
    capture.unlock();
    return result;
}
