// Pieces shared by the media members of the device object: the SDK
// callbacks of stream data, the two description blocks, the stream logins
// and the talk frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "frame/device_object.h"
#include "trnetsdk.h"
#include "vexio/vexio_records.h"

// ---- SDK callbacks (stream_data.cpp); the user value is the device object ----
void TR_CALL pfnToriaDataCB(TR_HANDLE lRealHandle, unsigned int dwDataType, unsigned char* pBuffer,
                            unsigned int dwBufSize, int64_t lParam, void* dwUser);
int TR_CALL pfnToriaPlayBackDataCB(TR_HANDLE lRealHandle, unsigned int dwDataType, unsigned char* pBuffer,
                                   unsigned int dwBufSize, void* dwUser);
void TR_CALL pfnToriaPlayBackPosCB(TR_HANDLE lPlayHandle, unsigned int dwTotalSize, int dwDownLoadSize,
                                   void* dwUser);

namespace vexio {
namespace media {

// The two description blocks delivered before a device object's first data.
void BuildMediaHeader(VexioMediaHeader* header);
void BuildMediaInfo(VexioMediaInfo* info);  // holds a copy of the header

// Rejections counted by the two data callbacks (process-wide).
int32_t LiveRejections();
int32_t PlayBackRejections();
void ResetRejectionsForTest();

// ---- stream logins (stream_login.cpp) ----
// Log in for a stream into *handle: through the shared registry when reuse
// is set, else with an own SDK login (with the second login method as the
// fallback). Sets the device information of dev. On failure handles the SDK error
// (last error recorded), writes the error line in the name of `member`
// ("...VexioPlugin: Login dev Fail" and registrySuffix for the registry way,
// "...TR_Login Fail" for the own login) and returns false with the
// converted code and SDK error.
bool StreamLogin(CToriaDeviceObjectImplement* dev, bool reuse, std::atomic<int64_t>* handle, const char* member,
                 const char* registrySuffix, uint32_t* code, int32_t* sdkErr);
// Give a stream login back: to the registry when reuse is set, else an SDK
// logout. Does nothing for handle 0.
void StreamLogout(CToriaDeviceObjectImplement* dev, bool reuse, int64_t handle);

// The trace of the one SDK call sequence of StartStream and StartPlayBack.
struct CallTrace {
    char a[64] = {};
    char b[64] = {};
    bool traced() const { return a[0] != '\0' && b[0] != '\0'; }
    // Open it; writes the "Send Client" line in the name of `member`.
    void Open(const char* member);
    // Closing lines of a failed step (see StartStream): `what` names the
    // step ("TR_Login fail", ...).
    void Failed(const char* member, uint32_t code, int32_t sdkErr, const CToriaDeviceObjectImplement* dev,
                const char* what);
    // Closing lines of success.
    void Succeeded(const char* member);
};

// ---- talk (talk.cpp) ----
constexpr uint32_t kTalkFrameSize = 10240;
constexpr uint32_t kTalkHeadSize = 8;
// Build the talk frame for the audio type into frame (kTalkFrameSize bytes,
// zeroed by the caller); *sendLength gets the bytes to send. Types 1 and 2
// put the 8-byte head in front; any other type sends the data as it is.
// False when the data does not fit.
bool BuildTalkFrame(int32_t audioType, const uint8_t* data, uint32_t length, uint8_t* frame, uint32_t* sendLength);

// Host time record to the SDK's, field by field.
inline TR_TIME ToSdkTime(const VexioTime& t) {
    TR_TIME out;
    out.dwYear = t.dwYear;
    out.dwMonth = t.dwMonth;
    out.dwDay = t.dwDay;
    out.dwHour = t.dwHour;
    out.dwMinute = t.dwMinute;
    out.dwSecond = t.dwSecond;
    return out;
}
inline VexioTime FromSdkTime(const TR_TIME& t) {
    VexioTime out;
    out.dwYear = t.dwYear;
    out.dwMonth = t.dwMonth;
    out.dwDay = t.dwDay;
    out.dwHour = t.dwHour;
    out.dwMinute = t.dwMinute;
    out.dwSecond = t.dwSecond;
    return out;
}

}  // namespace media
}  // namespace vexio
