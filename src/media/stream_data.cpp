// Stream data delivery: the SDK's live and playback callbacks hand every
// packet to the host's stream data callback, with the media information
// block and the media header once per device object in front.
#include <cstring>

#include "frame/error.h"
#include "frame/log.h"
#include "media/media_common.h"

namespace {

constexpr int32_t kSilentRejections = 1000;
constexpr uint32_t kPayloadType = 96;
constexpr const char* kFormatParams =
    "profile-level-id=8;config=000001B0F5000001B50900000100000001200886C400670C58112051";

// Shared by all device objects; updated by SDK threads.
std::atomic<int32_t> g_liveRejections{0};
std::atomic<int32_t> g_playBackRejections{0};

// The rejection rule: true when this rejection is the one to log (the
// counter had reached the limit and starts again).
bool CountRejection(std::atomic<int32_t>& counter) {
    int32_t seen = counter.load(std::memory_order_relaxed);
    for (;;) {
        if (seen < kSilentRejections) {
            if (counter.compare_exchange_weak(seen, seen + 1, std::memory_order_relaxed)) return false;
        } else if (counter.compare_exchange_weak(seen, 0, std::memory_order_relaxed)) {
            return true;
        }
    }
}

void Deliver(CToriaDeviceObjectImplement* dev, VexioStreamDataCallback cb, uint32_t dataType, const uint8_t* data,
             uint32_t length, uint32_t payloadType) {
    VexioStreamData descriptor;
    descriptor.pData = data;
    descriptor.dwLength = length;
    descriptor.dwPayloadType = payloadType;
    descriptor.dwValid = 1;
    descriptor.dwReserved = 0;
    cb(nullptr, dataType, &descriptor, dev->m_pStreamUser.load());
}

// Media information block (type 10) and media header (type 1), once per
// device object, before its first data.
bool DeliverDescriptionBlocksOnce(CToriaDeviceObjectImplement* dev, VexioStreamDataCallback cb) {
    if (dev->m_bMediaHeaderPending.load() == 0) return false;
    if (dev->m_bMediaHeaderPending.exchange(0) == 0) return false;
    VexioMediaInfo info;
    vexio::media::BuildMediaInfo(&info);
    Deliver(dev, cb, VEXIO_DATA_MEDIA_INFO, reinterpret_cast<const uint8_t*>(&info), sizeof(info), 0);
    Deliver(dev, cb, VEXIO_DATA_MEDIA_HEADER, info.byHeader, sizeof(VexioMediaHeader), kPayloadType);
    return true;
}

}  // namespace

namespace vexio {
namespace media {

void BuildMediaHeader(VexioMediaHeader* header) {
    std::memset(header, 0, sizeof(*header));
    std::memcpy(header->szMagic, "ZTQB", 4);
    header->byVersion[0] = 0x01;
    header->byVersion[1] = 0x01;
    header->byVideoFlags[0] = 0xC0;
    header->byAudioFlags[0] = 0xC0;
    std::memcpy(header->szMaker, "toria", 6);
}

void BuildMediaInfo(VexioMediaInfo* info) {
    std::memset(info, 0, sizeof(*info));
    std::memcpy(info->szMediaKind, "video", 6);
    VexioMediaHeader header;
    BuildMediaHeader(&header);
    static_assert(sizeof(info->byHeader) >= sizeof(header), "the header area holds the media header");
    std::memcpy(info->byHeader, &header, sizeof(header));
    info->dwHeaderLength = sizeof(header);
    info->dwPayloadType = kPayloadType;
    info->dwClockRate = 90000;
    std::memcpy(info->szEncodingName, "MP4V-ES", 8);
    static_assert(sizeof(info->szFormatParams) > 83, "the format parameters fit");
    std::memcpy(info->szFormatParams, kFormatParams, std::strlen(kFormatParams) + 1);
    info->dwStreamCount = 1;
    info->dwReserved = 0;
}

int32_t LiveRejections() { return g_liveRejections.load(); }
int32_t PlayBackRejections() { return g_playBackRejections.load(); }
void ResetRejectionsForTest() {
    g_liveRejections.store(0);
    g_playBackRejections.store(0);
}

}  // namespace media
}  // namespace vexio

void TR_CALL pfnToriaDataCB(TR_HANDLE lRealHandle, unsigned int dwDataType, unsigned char* pBuffer,
                            unsigned int dwBufSize, int64_t lParam, void* dwUser) {
    (void)lParam;
    auto* dev = static_cast<CToriaDeviceObjectImplement*>(dwUser);
    VexioStreamDataCallback cb = dev != nullptr ? dev->m_pfnStreamDataCB.load() : nullptr;
    if (dev == nullptr || lRealHandle != dev->m_hPlayHandle.load() || cb == nullptr) {
        if (!CountRejection(g_liveRejections)) return;
        // Logged unless everything holds by now.
        if (dev == nullptr) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: pfnToriaDataCB Fail, dwUser is NULL");
        } else if (lRealHandle != dev->m_hPlayHandle.load()) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM,
                    "VexioPlugin: pfnToriaDataCB Fail, lRealHandle != pStream->m_hPlayHandle");
        } else if (dev->m_pfnStreamDataCB.load() == nullptr) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: pfnToriaDataCB Fail, pStream->m_pfnStreamDataCB is NULL");
        }
        return;
    }
    if (dev->m_bMediaHeaderPending.load() != 0) {
        VX_LOG(2, "VexioPlugin: pfnToriaDataCB Generate MediaInfo");
        DeliverDescriptionBlocksOnce(dev, cb);
    }
    if (dwDataType == TR_DATA_STREAM) Deliver(dev, cb, VEXIO_DATA_STREAM, pBuffer, dwBufSize, 0);
}

int TR_CALL pfnToriaPlayBackDataCB(TR_HANDLE lRealHandle, unsigned int dwDataType, unsigned char* pBuffer,
                                   unsigned int dwBufSize, void* dwUser) {
    auto* dev = static_cast<CToriaDeviceObjectImplement*>(dwUser);
    VexioStreamDataCallback cb = dev != nullptr ? dev->m_pfnStreamDataCB.load() : nullptr;
    if (dev == nullptr || lRealHandle == -1 || cb == nullptr) {
        if (!CountRejection(g_playBackRejections)) return 1;
        if (dev == nullptr) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: pfnToriaPlayBackDataCB Fail, dwUser is NULL");
        } else if (lRealHandle == -1) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: pfnToriaPlayBackDataCB Fail, lRealHandle is -1");
        } else if (dev->m_pfnStreamDataCB.load() == nullptr) {
            VX_LOGC(5, vexio::KOR_INVALID_PARAM,
                    "VexioPlugin: pfnToriaPlayBackDataCB Fail, pStream->m_pfnStreamDataCB is NULL");
        }
        return 1;
    }
    if (dev->m_bMediaHeaderPending.load() != 0) {
        VX_LOG(2, "VexioPlugin: pfnToriaPlayBackDataCB Generate MediaInfo");
        DeliverDescriptionBlocksOnce(dev, cb);
    }
    if (dwDataType == TR_DATA_STREAM) Deliver(dev, cb, VEXIO_DATA_STREAM, pBuffer, dwBufSize, kPayloadType);
    return 1;
}

void TR_CALL pfnToriaPlayBackPosCB(TR_HANDLE lPlayHandle, unsigned int dwTotalSize, int dwDownLoadSize,
                                   void* dwUser) {
    (void)lPlayHandle;
    (void)dwTotalSize;
    if (dwDownLoadSize != -1) return;
    auto* dev = static_cast<CToriaDeviceObjectImplement*>(dwUser);
    VexioStreamDataCallback cb = dev != nullptr ? dev->m_pfnStreamDataCB.load() : nullptr;
    if (cb == nullptr) return;
    VexioStreamData descriptor;
    std::memset(&descriptor, 0, sizeof(descriptor));
    cb(nullptr, VEXIO_DATA_END, &descriptor, dev->m_pStreamUser.load());
}
