// Voice talk members of the device object: StopVoiceTalk and SendVoiceData.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/error.h"
#include "frame/log.h"
#include "media/media_common.h"
#include "trplay.h"

namespace vexio {
namespace media {

bool BuildTalkFrame(int32_t audioType, const uint8_t* data, uint32_t length, uint8_t* frame, uint32_t* sendLength) {
    if (audioType == 1 || audioType == 2) {
        if (length > kTalkFrameSize - kTalkHeadSize) return false;
        const uint8_t head[6] = {0x00, 0x00, 0x01, 0xF0, static_cast<uint8_t>(audioType == 1 ? 0x0A : 0x0E), 0x02};
        std::memcpy(frame, head, sizeof(head));
        frame[6] = static_cast<uint8_t>(length & 0xFFu);
        frame[7] = static_cast<uint8_t>((length >> 8) & 0xFFu);
        if (length != 0) std::memcpy(frame + kTalkHeadSize, data, length);
        *sendLength = length + kTalkHeadSize;
        return true;
    }
    // Other voice types have no head of their own: the data goes out as it is.
    if (length > kTalkFrameSize) return false;
    if (length != 0) std::memcpy(frame, data, length);
    *sendLength = length;
    return true;
}

}  // namespace media
}  // namespace vexio

uint32_t CToriaDeviceObjectImplement::StopVoiceTalk() {
    using namespace vexio;
    VX_LOG(1, "VexioPlugin:StopVoiceTalk begin");
    TRPLAY_Stop(m_nTalkPlayPort);
    TRPLAY_CloseStream(m_nTalkPlayPort);
    TRPLAY_FreePort(m_nTalkPlayPort);
    if (m_nTalkAudioType == 6 && m_pTalkBuffer != nullptr) {
        std::free(m_pTalkBuffer);
        m_pTalkBuffer = nullptr;
    }
    if (m_hTalkHandle != 0) {
        if (TR_StopTalkEx(static_cast<int64_t>(m_hTalkHandle)) == 0) {
            const SdkFailure failure = CaptureSdkFailure(false);
            VX_LOGC(5, failure.code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_StopTalkEx fail", failure.sdkErr);
            VX_LOG(1, "VexioPlugin:StopVoiceTalk end");
            return KOR_FAIL;
        }
        VX_LOG(2, "VexioPlugin: TR_StopTalkEx success %d!", m_hTalkHandle);
    }
    VX_LOG(1, "VexioPlugin:StopVoiceTalk end");
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SendVoiceData(const uint8_t* data, uint32_t length) {
    using namespace vexio;
    if (data == nullptr && length != 0) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[length=%u]VexioPlugin: SendVoiceData data is NULL", length);
        return KOR_INVALID_PARAM;
    }
    std::vector<uint8_t> frame(media::kTalkFrameSize, 0);
    uint32_t sendLength = 0;
    if (!media::BuildTalkFrame(m_nTalkAudioType, data, length, frame.data(), &sendLength)) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[length=%u,audioType=%d]VexioPlugin: SendVoiceData data too long", length,
                m_nTalkAudioType);
        return KOR_INVALID_PARAM;
    }
    if (TR_TalkSendData(static_cast<int64_t>(m_hTalkHandle), reinterpret_cast<const char*>(frame.data()),
                        sendLength) != 0) {
        return 0;
    }
    VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TR_TalkSendData fail", VX_SDKERR);
}
