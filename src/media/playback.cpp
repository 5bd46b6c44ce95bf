// Playback members of the device object: StartPlayBack (and the Ex form),
// StopPlayBack, PauseStream, ResumeStream, SeekStreamByAbsTime (and Ex) and
// SetStreamScale.
#include <cstring>

#include "frame/channel.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/redact.h"
#include "frame/platform.h"
#include "frame/plugin_config.h"
#include "media/media_common.h"

namespace {

constexpr const char* kStartPlayBack = "CToriaDeviceObjectImplement::StartPlayBack";
// When all three tries fail the caller is blocked for at least 300 ms, because the pause follows
// the last failure as well.
constexpr int kOpenTries = 3;
constexpr uint32_t kRetrySleepMs = 100;
// TR_ERR_PARAM as the last error keeps it: the device refused the value.
constexpr int32_t kSdkParamRefused = static_cast<int32_t>(TR_ERR_PARAM & 0x7FFFFFFFu);

// Playback has its own reuse setting, separate from the one for live streams.
bool PlayBackReuse() { return vexio::CTRPluginConfig::Instance()->PlayBackHandleReuse.load() == 1; }

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Open the playback of the span: up to three tries, each failure followed
// by a pause. 0 when every try failed.
int64_t OpenPlayBack(CToriaDeviceObjectImplement* dev, const VexioTime& start, const VexioTime& end) {
    const TR_TIME from = vexio::media::ToSdkTime(start);
    const TR_TIME to = vexio::media::ToSdkTime(end);
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        // The object is passed twice, once as the user value of the position callback and once for
        // the data callback. Both may run before this call returns the handle.
        const int64_t handle = TR_PlayBackByTimeEx(dev->m_hPlayBackLoginHandle.load(), dev->m_nChannel, &from, &to,
                                                   nullptr, &pfnToriaPlayBackPosCB, dev, &pfnToriaPlayBackDataCB, dev);
        if (handle != 0) return handle;
        vexio::platform::SleepMs(kRetrySleepMs);
    }
    return 0;
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::StartPlayBack(void* request, VexioStreamDataCallback cb, void* user) {
    using namespace vexio;
    auto* req = static_cast<VexioPlayBackRequest*>(request);
    if (req->pStream == nullptr || req->pStartTime == nullptr || req->pEndTime == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: StartPlayBack, stream request or time is NULL");
        return KOR_INVALID_PARAM;
    }
    VexioStreamRequest* stream = req->pStream;
    // The URL may carry credentials: they never reach the log.
    VX_LOG(2, "VexioPlugin: StartPlayBack, Url:%s", vexio::RedactUrl(stream->pszUrl).c_str());
    if (cb == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: pfnDataCB is NULL");
        return KOR_INVALID_PARAM;
    }
    int32_t sdkChannel = 0;
    if (!SdkChannelOf(stream->nChannel, &sdkChannel)) return VX_REFUSE_CHANNEL(stream->nChannel);
    if (m_hPlayHandle.load() != 0) {
        // A stream still open would go on calling into this object unseen:
        // it ends by its own stop before the new one opens. An earlier
        // playback leaves its login to the new one.
        if (m_eStreamKind.load() == StreamKind::Live) {
            VX_LOG(4, "VexioPlugin: StartPlayBack on an object with an open live stream, the live stream is stopped");
            StopStream();
        } else {
            VX_LOG(4,
                   "VexioPlugin: StartPlayBack on an object with an open playback, the earlier playback is stopped");
            EndStreamHandle();
        }
    }
    stream->nChannel = sdkChannel;
    m_pfnStreamDataCB.store(cb);
    m_pStreamUser.store(user);
    m_nChannel = stream->nChannel;
    SetDvrInfo(VexioDvrInfo{});

    media::CallTrace trace;
    trace.Open(kStartPlayBack);

    const bool reuse = PlayBackReuse();
    if (m_hPlayBackLoginHandle.load() == 0) {
        trInfo key = LoginKey();  // the stream type stays as it is
        key.address = TextOrEmpty(stream->pszDevAddr);
        key.port = stream->wDevPort;
        key.userName = TextOrEmpty(stream->pszUserName);
        key.password = TextOrEmpty(stream->pszPassword);
        SetLoginKey(key);
        uint32_t code = 0;
        int32_t sdkErr = 0;
        if (!media::StreamLogin(this, reuse, &m_hPlayBackLoginHandle, kStartPlayBack, "", &code, &sdkErr)) {
            trace.Failed(kStartPlayBack, code, sdkErr, this, "TR_Login fail");
            return code;
        }
    }

    const VexioTime& s = *req->pStartTime;
    const VexioTime& e = *req->pEndTime;
    const trInfo key = LoginKey();
    VX_LOG(3, "device=[%s:%d] chan=%d time=[%d-%d-%d %d:%d:%d]-[%d-%d-%d %d:%d:%d]StartPlayBack",
           key.address.c_str(), static_cast<int>(key.port), m_nChannel, static_cast<int>(s.dwYear),
           static_cast<int>(s.dwMonth), static_cast<int>(s.dwDay), static_cast<int>(s.dwHour),
           static_cast<int>(s.dwMinute), static_cast<int>(s.dwSecond), static_cast<int>(e.dwYear),
           static_cast<int>(e.dwMonth), static_cast<int>(e.dwDay), static_cast<int>(e.dwHour),
           static_cast<int>(e.dwMinute), static_cast<int>(e.dwSecond));

    const int64_t play = OpenPlayBack(this, s, e);
    if (play == 0) {
        const SdkFailure failure = CaptureSdkFailure();
        VX_LOGC(5, failure.code, "[trnetsdk.errorcode=%d,DevIP=%s]TR_PlayBackByTimeEx fail.", failure.sdkErr,
                key.address.c_str());
        trace.Failed(kStartPlayBack, failure.code, failure.sdkErr, this, "TR_PlayBackByTimeEx fail");
        media::StreamLogout(this, reuse, m_hPlayBackLoginHandle.load());
        m_hPlayBackLoginHandle.store(0);
        return KOR_GENERAL;
    }
    m_eStreamKind.store(StreamKind::PlayBack);
    m_hPlayHandle.store(play);
    trace.Succeeded(kStartPlayBack);
    return 0;
}

// StartPlayBack lowers the channel in the record it is given; here that happens in the local copy,
// so a caller can pass the same record again and get the same channel.
uint32_t CToriaDeviceObjectImplement::StartPlayBackEx(void* request, VexioStreamDataCallback cb, void* user) {
    // Works on copies: the caller's records stay as they are.
    const auto* ex = static_cast<const VexioPlayBackRequestEx*>(request);
    VexioStreamRequest stream{};
    VexioTime start{};
    VexioTime end{};
    VexioPlayBackRequest copy{};
    // A missing part leaves its pointer in the copy null, and StartPlayBack then refuses the
    // request with KOR_INVALID_PARAM. Only the outer record must not be null.
    if (ex->pStream != nullptr) {
        stream = *ex->pStream;
        copy.pStream = &stream;
    }
    if (ex->pStartTime != nullptr) {
        start = *ex->pStartTime;
        copy.pStartTime = &start;
    }
    if (ex->pEndTime != nullptr) {
        end = *ex->pEndTime;
        copy.pEndTime = &end;
    }
    // The local records live until this call returns, which is as long as StartPlayBack uses them.
    return StartPlayBack(&copy, cb, user);
}

uint32_t CToriaDeviceObjectImplement::StopPlayBack() {
    // A live stream on the object ends by its own stop, with its login: else
    // the login stayed behind, given back by nothing (a destroy only ends
    // what still runs).
    if (m_hPlayHandle.load() != 0 && m_eStreamKind.load() == StreamKind::Live) {
        StopStream();
    } else {
        EndStreamHandle();
    }
    const int64_t login = m_hPlayBackLoginHandle.load();
    if (login != 0) {
        vexio::media::StreamLogout(this, PlayBackReuse(), login);
        m_hPlayBackLoginHandle.store(0);
    }
    return 0;
}

// Needs an open play handle and keeps it: the playback stays open while paused, so ResumeStream
// can continue it without a new login.
uint32_t CToriaDeviceObjectImplement::PauseStream() {
    using namespace vexio;
    VX_LOG(1, "VexioPlugin:PauseStream begin");
    const int64_t play = m_hPlayHandle.load();
    if (play == 0) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[m_hPlayHandle=0]PauseStream fail");
        VX_LOG(1, "VexioPlugin:PauseStream end");
        return KOR_INVALID_PARAM;
    }
    // The second argument selects the action, 1 to pause and 0 to resume; a non-zero result means
    // success.
    if (TR_PausePlayBack(play, 1) != 0) {
        VX_LOG(1, "VexioPlugin:PauseStream end");
        return 0;
    }
    uint32_t code = 0;
    VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]Call TR_PausePlayBack fail", VX_SDKERR);
    VX_LOG(1, "VexioPlugin:PauseStream end");
    return code;
}

// Counterpart of PauseStream through the same SDK call. With no open stream it returns
// KOR_GENERAL, where PauseStream returns KOR_INVALID_PARAM, so callers cannot compare the two
// codes alike.
uint32_t CToriaDeviceObjectImplement::ResumeStream() {
    using namespace vexio;
    VX_LOG(1, "VexioPlugin:ResumeStream begin");
    const int64_t play = m_hPlayHandle.load();
    if (play == 0) {
        VX_LOGC(5, KOR_GENERAL, "[m_hPlayHandle=0]ResumeStream fail");
        VX_LOG(1, "VexioPlugin:ResumeStream end");
        return KOR_GENERAL;
    }
    if (TR_PausePlayBack(play, 0) != 0) {
        VX_LOG(1, "VexioPlugin:ResumeStream end");
        return 0;
    }
    uint32_t code = 0;
    VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]Call TR_PausePlayBack fail", VX_SDKERR);
    VX_LOG(1, "VexioPlugin:ResumeStream end");
    return code;
}

uint32_t CToriaDeviceObjectImplement::SeekStreamByAbsTime(void* startTime, void* endTime) {
    using namespace vexio;
    if (startTime == nullptr || endTime == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: SeekStreamByAbsTime, time is NULL");
        return KOR_INVALID_PARAM;
    }
    const VexioTime& s = *static_cast<const VexioTime*>(startTime);
    const VexioTime& e = *static_cast<const VexioTime*>(endTime);
    VX_LOG(2, "Toria SeekStreamByAbsTime from: %d %d %d %d %d %d", static_cast<int>(s.dwYear),
           static_cast<int>(s.dwMonth), static_cast<int>(s.dwDay), static_cast<int>(s.dwHour),
           static_cast<int>(s.dwMinute), static_cast<int>(s.dwSecond));
    VX_LOG(2, "Toria SeekStreamByAbsTime to: %d %d %d %d %d %d", static_cast<int>(e.dwYear),
           static_cast<int>(e.dwMonth), static_cast<int>(e.dwDay), static_cast<int>(e.dwHour),
           static_cast<int>(e.dwMinute), static_cast<int>(e.dwSecond));
    // A live stream on the object ends by its own stop, with its login, as it
    // does before a playback starts; a playback ends here, its login stays.
    if (m_hPlayHandle.load() != 0 && m_eStreamKind.load() == StreamKind::Live) {
        StopStream();
    } else {
        EndStreamHandle();
    }
    const int64_t play = OpenPlayBack(this, s, e);
    if (play == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: SeekStreamByAbsTime TR_PlayBackByTimeEx fail",
                              VX_SDKERR);
    }
    m_eStreamKind.store(StreamKind::PlayBack);
    m_hPlayHandle.store(play);
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SeekStreamByAbsTimeEx(void* startTime, void* endTime) {
    // Null times are passed on unchanged, so the error line and the code come from the one check
    // in SeekStreamByAbsTime.
    if (startTime == nullptr || endTime == nullptr) return SeekStreamByAbsTime(startTime, endTime);
    VexioTime start = *static_cast<const VexioTime*>(startTime);
    VexioTime end = *static_cast<const VexioTime*>(endTime);
    return SeekStreamByAbsTime(&start, &end);
}

// Acts on the open play handle and hands the factor to the SDK without a range check; whether the
// device can play it shows only in the result.
uint32_t CToriaDeviceObjectImplement::SetStreamScale(double scale) {
    using namespace vexio;
    const int64_t play = m_hPlayHandle.load();
    if (play == 0) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[m_hPlayHandle=0]SetStreamScale fail");
        return KOR_INVALID_PARAM;
    }
    VX_LOG(2, "CToriaDeviceObjectImplement SetStreamScale:%f", scale);
    if (TR_SetPlayBackSpeed(play, scale) != 0) return 0;
    // Taken once, before logging, so the comparison, the log line and the returned code all rest
    // on the same SDK error.
    const SdkFailure failure = CaptureSdkFailure();
    // A speed the device cannot play is the caller's bad value.
    const uint32_t code = failure.sdkErr == kSdkParamRefused ? KOR_INVALID_PARAM : failure.code;
    VX_LOGC(5, code, "[trnetsdk.errorcode=%d,scale=%f]VexioPlugin: TR_SetPlayBackSpeed fail", failure.sdkErr, scale);
    return code;
}
