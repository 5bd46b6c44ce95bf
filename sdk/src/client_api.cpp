// The TR_ functions: count the call, apply an injected failure, run the
// operation on the client, and keep the calling thread's last error.
#include <cstring>

#include "client.h"
#include "client_calls.h"
#include "trnetsdk.h"

namespace {

using trsdk::Client;
using trsdk::Op;

// Exported entry points for SDK setup, logging, login and device reboot, each a thin layer over
// the single Client object. A call passes through Enter first, which counts it and may fail it at
// once, then runs the Client operation and turns its error number into the public return value.
// The thread-local value here links them: failures store their number in it and a success leaves
// the earlier one in place, so it means something only right after a failed call on the same
// thread.
thread_local uint32_t t_lastError = TR_NOERROR;

// Start a call; false (with the error in *error) when it must fail at once.
bool Enter(Op op, uint32_t* error) {
    // EnterCall answers true for a call that must fail, so the sense is reversed here: Enter
    // answers true to go on.
    if (trsdk::EnterCall(op, error)) {
        t_lastError = *error;
        return false;
    }
    return true;
}

// Zero becomes 1 without touching the stored error; another number is stored and becomes 0.
TR_BOOL Result(uint32_t error) {
    if (error == TR_NOERROR) return 1;
    t_lastError = error;
    return 0;
}

// The error value of a failed login: never negative.
int Reason(uint32_t error) { return static_cast<int>(error & 0x7FFFFFFFu); }

// The returned 0 is the failed handle. The optional output gets -1 when only the second login
// method would work, otherwise the error without its top bit, for example 0x80000007 becomes 7, so
// -1 cannot be mistaken for an ordinary error.
TR_HANDLE FailLogin(uint32_t error, bool secondMethodOnly, int* errorOut) {
    t_lastError = error;
    if (errorOut != nullptr) *errorOut = secondMethodOnly ? -1 : Reason(error);
    return 0;
}

// Copies no more than the 48 bytes of the field and writes nothing after a shorter serial, so
// callers must zero the structure first.
void CopySerial(const std::string& serial, char (&field)[48]) {
    std::memcpy(field, serial.data(), serial.size() < sizeof(field) ? serial.size() : sizeof(field));
}

}  // namespace

void trsdk::SetThreadLastError(uint32_t error) { t_lastError = error; }

// The local copy can be dropped because Enter has already stored the injected error for this
// thread.
bool trsdk::EnterApiCall(Op op) {
    uint32_t error = 0;
    return Enter(op, &error);
}

TR_API TR_BOOL TR_CALL TR_Init(fDisConnect cbDisConnect, void* pUser) {
    uint32_t error = 0;
    if (!Enter(Op::Init, &error)) return 0;
    return Result(Client::Instance().Init(cbDisConnect, pUser));
}

TR_API void TR_CALL TR_Cleanup(void) {
    uint32_t error = 0;
    if (!Enter(Op::Cleanup, &error)) return;
    // With no return value to carry it, a failure shows only through TR_GetLastError.
    Result(Client::Instance().Cleanup());
}

TR_API void TR_CALL TR_SetDVRMessCallBack(fMessCallBack cbMessage, void* pUser) {
    uint32_t error = 0;
    if (!Enter(Op::SetDVRMessCallBack, &error)) return;
    Result(Client::Instance().SetMessageCallback(cbMessage, pUser));
}

TR_API void TR_CALL TR_SetAutoReconnect(fHaveReConnect cbAutoConnect, void* pUser) {
    uint32_t error = 0;
    if (!Enter(Op::SetAutoReconnect, &error)) return;
    Result(Client::Instance().SetReconnectCallback(cbAutoConnect, pUser));
}

TR_API TR_BOOL TR_CALL TR_LogOpen(const TR_LOG_SET* pLogInfo) {
    uint32_t error = 0;
    if (!Enter(Op::LogOpen, &error)) return 0;
    return Result(Client::Instance().OpenLog(pLogInfo));
}

TR_API TR_BOOL TR_CALL TR_LogClose(void) {
    uint32_t error = 0;
    if (!Enter(Op::LogClose, &error)) return 0;
    return Result(Client::Instance().CloseLog());
}

TR_API unsigned int TR_CALL TR_GetLastError(void) {
    uint32_t error = 0;
    // An injected failure is returned as the answer itself, and Enter has also made it the
    // thread's stored error, so later calls see it too.
    if (!Enter(Op::GetLastError, &error)) return error;
    // Reading does not clear the value, so repeated calls give the same answer until another
    // failure on this thread.
    return t_lastError;
}

TR_API TR_HANDLE TR_CALL TR_Login(const char* pchDVRIP, unsigned short wDVRPort, const char* pchUserName,
                                  const char* pchPassword, TR_DEVICEINFO* lpDeviceInfo, int* error) {
    uint32_t injected = 0;
    if (!Enter(Op::Login, &injected)) return FailLogin(injected, false, error);
    Client::LoginResult login =
        Client::Instance().Login(trsdk::LoginMethod::First, pchDVRIP, wDVRPort, pchUserName, pchPassword);
    if (login.error != TR_NOERROR) return FailLogin(login.error, login.secondMethodOnly, error);
    if (lpDeviceInfo != nullptr) {
        // Clears the fields not filled below and supplies the zero bytes that end a short serial.
        std::memset(lpDeviceInfo, 0, sizeof(*lpDeviceInfo));
        CopySerial(login.facts.serial, lpDeviceInfo->sSerialNumber);
        lpDeviceInfo->byAlarmInPortNum = login.facts.alarmInputs;
        lpDeviceInfo->byAlarmOutPortNum = login.facts.alarmOutputs;
        lpDeviceInfo->byDiskNum = login.facts.disks;
        lpDeviceInfo->byDVRType = login.facts.deviceType;
        lpDeviceInfo->byChanNum = login.facts.channels;
    }
    if (error != nullptr) *error = 0;
    return login.handle;
}

TR_API TR_HANDLE TR_CALL TR_LoginEx(const char* pchDVRIP, unsigned short wDVRPort, const char* pchUserName,
                                    const char* pchPassword, int nSpecCap, void* pCapParam,
                                    TR_DEVICEINFO_EX* lpDeviceInfo, int* error) {
    uint32_t injected = 0;
    if (!Enter(Op::LoginEx, &injected)) return FailLogin(injected, false, error);
    Client::LoginResult login =
        Client::Instance().Login(trsdk::LoginMethod::Second, pchDVRIP, wDVRPort, pchUserName, pchPassword);
    // The -1 answer belongs to TR_Login alone, since this already is the second method.
    if (login.error != TR_NOERROR) return FailLogin(login.error, false, error);
    if (lpDeviceInfo != nullptr) {
        std::memset(lpDeviceInfo, 0, sizeof(*lpDeviceInfo));
        CopySerial(login.facts.serial, lpDeviceInfo->sSerialNumber);
        lpDeviceInfo->dwAlarmInPortNum = login.facts.alarmInputs;
        lpDeviceInfo->dwAlarmOutPortNum = login.facts.alarmOutputs;
        lpDeviceInfo->dwDiskNum = login.facts.disks;
        lpDeviceInfo->dwDVRType = login.facts.deviceType;
        lpDeviceInfo->byChanNum = login.facts.channels;
    }
    if (error != nullptr) *error = 0;
    return login.handle;
}

TR_API TR_BOOL TR_CALL TR_Logout(TR_HANDLE lLoginID) {
    uint32_t error = 0;
    if (!Enter(Op::Logout, &error)) return 0;
    return Result(Client::Instance().Logout(lLoginID));
}

TR_API TR_BOOL TR_CALL TR_RebootDevice(TR_HANDLE lLoginID) {
    uint32_t error = 0;
    if (!Enter(Op::RebootDevice, &error)) return 0;
    return Result(Client::Instance().Reboot(lLoginID));
}
