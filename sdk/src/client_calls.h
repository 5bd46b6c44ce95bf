// The SDK's operations by name, with a call count each and the failures that
// tests inject into them.
#pragma once

#include <cstdint>

namespace trsdk {

// Every TR_ function of the public header, once. Adding an operation here
// makes it known to TRSIM_FailNext and TRSIM_CallCount.
#define TRSDK_OPERATIONS(X) \
    X(Init)                 \
    X(Cleanup)              \
    X(SetDVRMessCallBack)   \
    X(SetAutoReconnect)     \
    X(LogOpen)              \
    X(LogClose)             \
    X(GetLastError)         \
    X(Login)                \
    X(LoginEx)              \
    X(Logout)               \
    X(RebootDevice)         \
    X(StartListen)          \
    X(StartListenEx)        \
    X(StopListen)           \
    X(QueryDevState)        \
    X(IOControl)            \
    X(QueryIOControlState)  \
    X(RealPlayEx)           \
    X(SetRealDataCallBackEx) \
    X(StopRealPlay)         \
    X(MakeKeyFrame)         \
    X(FindFile)             \
    X(FindNextFile)         \
    X(FindClose)            \
    X(PlayBackByTimeEx)     \
    X(PausePlayBack)        \
    X(StopPlayBack)         \
    X(SetPlayBackSpeed)     \
    X(SnapPictureToFile)    \
    X(TalkSendData)         \
    X(StopTalkEx)           \
    X(GetDevConfig)         \
    X(SetDevConfig)         \
    X(GetConfig)            \
    X(SetConfig)            \
    X(GetNewDevConfig)      \
    X(SetNewDevConfig)      \
    X(ParseData)            \
    X(PacketData)           \
    X(QuerySystemInfo)      \
    X(QueryChannelName)     \
    X(QueryRecordState)     \
    X(QueryDevInfo)         \
    X(SearchDevices)        \
    X(PTZControl)           \
    X(PTZControlEx)         \
    X(QueryRemotDevState)   \
    X(QueryNewSystemInfo)   \
    X(QueryRecordStatus)    \
    X(QueryUserInfoEx)      \
    X(OperateUserInfoEx)    \
    X(QueryDeviceTime)      \
    X(SetupDeviceTime)      \
    X(ControlDevice)        \
    X(GetPtzOptAttr)

enum class Op : int {
#define TRSDK_OP_ENUM(name) name,
    TRSDK_OPERATIONS(TRSDK_OP_ENUM)
#undef TRSDK_OP_ENUM
        kCount
};

// The operation named "TR_<name>"; false for an unknown or null name.
bool OpFromName(const char* name, Op* op);

// Count one call of op. True when the call must fail with *injectedError
// (an injected failure is consumed).
bool EnterCall(Op op, uint32_t* injectedError);

int CallCount(Op op);
void InjectFailures(Op op, uint32_t sdkError, int times);
// Zero every count and forget every injected failure and returned length.
void ResetCalls();

// Whether op reports a returned length through an output of its own (the
// bytes it wrote, or for TR_QueryChannelName the bytes of its names).
bool ReportsLength(Op op);
// The next `times` successful calls of op report `length` as their returned
// length (TRSIM_ReturnLengthNext); replaces an earlier one, times 0 cancels.
void InjectReturnedLengths(Op op, uint32_t length, int times);
// At a successful call of op: the length it must report instead of its
// own, consuming one; false when none is set.
bool TakeReturnedLength(Op op, uint32_t* length);
// A successful call's returned length into *out (may be null): its own,
// or the injected one.
template <typename T>
void ReportLength(Op op, T own, T* out) {
    uint32_t injected = 0;
    const bool replaced = TakeReturnedLength(op, &injected);
    if (out != nullptr) *out = replaced ? static_cast<T>(injected) : own;
}

// Set the calling thread's SDK error, as TR_GetLastError answers it
// (client_api.cpp keeps it).
void SetThreadLastError(uint32_t error);
// Start a call of op: false, with the thread's error set to the injected
// one, when the call must fail at once.
bool EnterApiCall(Op op);

// TR_QueryDevInfo of type TR_QUERY_GPS_INFO: 0 or the SDK error.
uint32_t QueryGpsInfo(int64_t login, void* in, void* out, int waitMs);

// The TR_BOOL result of an operation: 1 for 0, else 0 with the thread's
// error set to the number.
inline int ApiResult(uint32_t error) {
    if (error == 0) return 1;
    SetThreadLastError(error);
    return 0;
}

}  // namespace trsdk
