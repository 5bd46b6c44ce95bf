// Live streaming members of the device object: StartStream, StopStream and
// ForceIFrame.
#include <string>

#include "events/event_mgr.h"
#include "frame/channel.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/redact.h"
#include "frame/plugin_config.h"
#include "media/media_common.h"

namespace {

constexpr const char* kStartStream = "CToriaDeviceObjectImplement::StartStream";

// Only the value 1 selects the shared registry; with another value the stream gets its own SDK
// login.
bool PreviewReuse() { return vexio::CTRPluginConfig::Instance()->PreviewHandleReuse.load() == 1; }

// A std::string must not be built from a null pointer, so missing request texts become empty ones.
const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

uint32_t CToriaDeviceObjectImplement::StartStream(void* request, VexioStreamDataCallback cb, void* user) {
    using namespace vexio;
    if (cb == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: pfnDataCB is NULL");
        return KOR_INVALID_PARAM;
    }
    auto* req = static_cast<VexioStreamRequest*>(request);
    // A channel no device has is refused with the record as it was: one
    // below it would not be a number (INT32_MIN).
    int32_t sdkChannel = 0;
    if (!SdkChannelOf(req->nChannel, &sdkChannel)) return VX_REFUSE_CHANNEL(req->nChannel);
    if (m_hPlayHandle.load() != 0 || m_hPlayBackLoginHandle.load() != 0) {
        // A stream still open on this object would go on calling into it
        // unseen: it ends, with its login, by its own stop before the new
        // one opens. So does the playback login a failed seek left: a later
        // seek would open a playback on it that calls the live stream's
        // callback, also after its stop.
        VX_LOG(4, "VexioPlugin: StartStream on an object with an open stream, the earlier stream is stopped");
        if (m_hPlayHandle.load() != 0 && m_eStreamKind.load() != StreamKind::PlayBack) {
            StopStream();
        } else {
            StopPlayBack();
        }
    }
    if (m_hLoginHandle.load() != 0) {
        // The device login of an opened object: the live stream's login takes
        // its field, so it is given back now instead of being held for ever.
        VX_LOG(4, "VexioPlugin: StartStream on a logged-in object, its device login is given back");
        CloseDevice();
    }
    req->nChannel = sdkChannel;
    m_pfnStreamDataCB.store(cb);
    m_pStreamUser.store(user);
    m_nChannel = req->nChannel;
    SetDvrInfo(VexioDvrInfo{});
    trInfo key;
    key.address = TextOrEmpty(req->pszDevAddr);
    key.port = req->wDevPort;
    key.userName = TextOrEmpty(req->pszUserName);
    key.password = TextOrEmpty(req->pszPassword);
    key.streamType = req->nStreamType;
    SetLoginKey(key);
    const int port = static_cast<int>(key.port);

    // The URL may carry credentials: they never reach the log.
    VX_LOG(2, "[Url=%s]device=[%s:%d] chan=%d VexioPlugin: StartStream", vexio::RedactUrl(req->pszUrl).c_str(),
           key.address.c_str(), port, m_nChannel);

    media::CallTrace trace;
    trace.Open(kStartStream);

    const bool reuse = PreviewReuse();
    uint32_t code = 0;
    int32_t sdkErr = 0;
    if (!media::StreamLogin(this, reuse, &m_hLoginHandle, kStartStream, ", TR_Login Fail", &code, &sdkErr)) {
        trace.Failed(kStartStream, code, sdkErr, this, "TR_Login fail");
        return code;
    }
    // The stream's login is the object's now, also for its events.
    vexio::CToriaEventMgr::Instance()->RekeySubEventDev(this);

    const int64_t play = TR_RealPlayEx(m_hLoginHandle.load(), m_nChannel, nullptr, req->nStreamType + 2);
    if (play == 0) {
        const SdkFailure failure = CaptureSdkFailure();
        VX_LOGC(5, failure.code, "[trnetsdk.errorcode=%d]VexioPlugin: OpenStream Fail, TR_RealPlayEx Fail",
                failure.sdkErr);
        media::StreamLogout(this, reuse, m_hLoginHandle.load());
        m_hLoginHandle.store(0);
        trace.Failed(kStartStream, failure.code, failure.sdkErr, this, "TR_RealPlayEx fail");
        return failure.code;
    }
    // Set before the callback is registered: the first packet may follow at once.
    m_eStreamKind.store(StreamKind::Live);
    m_hPlayHandle.store(play);

    if (TR_SetRealDataCallBackEx(play, &pfnToriaDataCB, this, 1) == 0) {
        const SdkFailure failure = CaptureSdkFailure();
        VX_LOGC(5, failure.code, "[trnetsdk.errorcode=%d]VexioPlugin: OpenStream Fail, TR_SetRealDataCallBackEx Fail",
                failure.sdkErr);
        EndStreamHandle();
        media::StreamLogout(this, reuse, m_hLoginHandle.load());
        m_hLoginHandle.store(0);
        trace.Failed(kStartStream, failure.code, failure.sdkErr, this, "TR_SetRealDataCallBackEx fail");
        return failure.code;
    }
    trace.Succeeded(kStartStream);
    return 0;
}

// Ends the stream first and its login second. The result is 0 even when nothing was open.
uint32_t CToriaDeviceObjectImplement::StopStream() {
    VX_LOG(1, "VexioPlugin:StopStream begin");
    EndStreamHandle();
    const int64_t login = m_hLoginHandle.load();
    if (login != 0) {
        vexio::media::StreamLogout(this, PreviewReuse(), login);
        m_hLoginHandle.store(0);
    }
    VX_LOG(1, "VexioPlugin:StopStream end");
    return 0;
}

// Needs an open stream, but the SDK call itself addresses the device by login handle and channel,
// not by play handle.
uint32_t CToriaDeviceObjectImplement::ForceIFrame() {
    VX_LOG(1, "VexioPlugin:ForceIFrame begin");
    if (m_hPlayHandle.load() == 0) {
        VX_LOG(1, "VexioPlugin:ForceIFrame end");
        return vexio::KOR_GENERAL;
    }
    const uint32_t result = TR_MakeKeyFrame(m_hLoginHandle.load(), m_nChannel, 0) != 0 ? 0u : uint32_t{vexio::KOR_GENERAL};
    VX_LOG(1, "VexioPlugin:ForceIFrame end");
    return result;
}
