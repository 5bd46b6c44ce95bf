// Exported entry points: argument checks, forwarding to the device object,
// library start and stop, and the callbacks handed to the SDK.
#include <cstring>
#include <locale>
#include <new>
#include <sstream>

#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/plugin_config.h"
#include "frame/trace.h"
#include "login/handle_mgr.h"
#include "status/dev_search.h"
#include "trnetsdk.h"
#include "vexio/vexio_plugin.h"

using vexio::CToriaEventMgr;
using vexio::KOR_FAIL;
using vexio::KOR_INVALID_PARAM;
using vexio::KOR_MISSING_ARGUMENT;
using vexio::KOR_NOT_SUPPORTED;
using vexio::LASTERR_NOT_SUPPORTED;
using vexio::LASTERR_NULL_ARGUMENT;

namespace {

// Forms the C boundary of the plugin: each call checks some of its arguments, casts the untyped
// handle through this helper and passes the work to the device object, the event manager or the
// search module. DeviceObject_Init has to come first, because it starts the disconnect pool and
// the SDK and registers the callbacks through which disconnects and messages reach CToriaEventMgr.
// DeviceObject_Fini takes this down in a fixed order. What a null argument gives differs between
// calls, both in the result and in whether the thread's last error is set, so a changed check
// alters what the host sees.
CToriaDeviceObjectImplement* Dev(VexioDevice dev) {
    return static_cast<CToriaDeviceObjectImplement*>(dev);
}

// Null argument answered with last error 4012 and the given result.
uint32_t NullArgument(uint32_t result) {
    // No description is given, so the stored text ends in the default "toriasdk err".
    vexio::SetLastError(LASTERR_NULL_ARGUMENT);
    return result;
}

// The last error and the result differ: the thread's entry holds 0xFFFFFFFF, which its text shows
// as code:-1, while the caller receives KOR_NOT_SUPPORTED.
uint32_t NotSupported() {
    vexio::SetLastError(LASTERR_NOT_SUPPORTED, "toria not support");
    return KOR_NOT_SUPPORTED;
}

// Physical id present, parsable and naming a channel from 1 on.
bool ValidPhysicalId(const char* physicalId, int32_t* channel) {
    // The order matters: *channel is read only after parsing has succeeded and written it. "cam_3"
    // passes with channel 3; "cam_0", "cam_-1" and "cam" are refused.
    return physicalId != nullptr && vexio::ParsePhysicalId(physicalId, channel) && *channel >= 1;
}

}  // namespace

// Reads the number after the first underscore and stops at the first character that cannot belong
// to it: "cam_12" gives 12, "a_2_5" gives 2. Zero and negative numbers are accepted here;
// ValidPhysicalId is what limits the range. On failure *channel is not written.
bool vexio::ParsePhysicalId(const char* physicalId, int32_t* channel) {
    if (physicalId == nullptr || channel == nullptr) return false;
    const char* underscore = std::strchr(physicalId, '_');
    if (underscore == nullptr) return false;
    std::istringstream in(underscore + 1);
    // A stream starts with the global locale, whose digit grouping could change how a number is
    // read. The classic locale keeps parsing independent of what the host process has set.
    in.imbue(std::locale::classic());
    int32_t value = 0;
    if (!(in >> value)) return false;  // no digits, or out of 32-bit range
    *channel = value;
    return true;
}

// ---- SDK callbacks ------------------------------------------------------------

static void TR_CALL DisConnectFunc(TR_HANDLE loginId, const char* address, int port, void* user) {
    // The address is both printed with %s and handed to the event manager, so a null pointer
    // becomes an empty string before either use.
    const char* ip = address != nullptr ? address : "";
    VX_LOG(3, "id " VX_PRId64 " ip %s port %d DisConnectFunc", static_cast<int64_t>(loginId), ip, port);
    CToriaEventMgr::Instance()->ProcDisconnect(loginId, ip, port, user);
}

// A plain function with the SDK's calling convention, as the SDK cannot call a member function
// directly. The event manager's result goes back to the SDK unchanged.
static int TR_CALL MessCallBackTrampoline(unsigned int command, TR_HANDLE loginId, char* buffer, unsigned int length,
                                          const char* address, int port, void* user) {
    return CToriaEventMgr::Instance()->EventMsgCb(command, loginId, buffer, length, address, port, user);
}

// ---- library and instances ------------------------------------------------------

extern "C" {

void DeviceObject_SetLogCB(VexioLogCallback cb) {
    vexio::SetLogCallback(cb);
}

// Starts things in dependency order and returns 0, or KOR_FAIL when TR_Init refuses. In that case
// the two later callbacks are not registered and the plugin configuration is not initialised.
uint32_t DeviceObject_Init(void* runtimeArg) {
    (void)runtimeArg;  // the runtime services need no start on this platform
    VX_LOG(3, "VexioPlugin:DeviceObject_Init begin");
    // A log trace that cannot be enabled is only reported; startup goes on without it.
    if (vexio::ZelkLogTraceEnable() != 0) {
        VX_LOG(3, "ZelkLogTraceEnable fail");
    }
    // The pool is started before TR_Init receives DisConnectFunc, so it is already there if the
    // SDK reports a disconnect straight away.
    CToriaEventMgr::Instance()->StartDisconnectPool();
    if (TR_Init(DisConnectFunc, nullptr) == 0) {
        uint32_t code = 0;
        // The macro also records the SDK's number as this thread's last error, so the host can
        // still read the cause although the result is the general KOR_FAIL and not the converted
        // code.
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin DeviceObject_Init Fail: TR_Init Fail", VX_SDKERR);
        (void)code;
        VX_LOG(3, "VexioPlugin:DeviceObject_Init end");
        return KOR_FAIL;  // the pool stays up; DeviceObject_Fini stops it
    }
    // Both registrations need an initialised SDK, so they follow the successful TR_Init. Their
    // user pointer is null because the handlers reach their state through the event manager.
    TR_SetDVRMessCallBack(MessCallBackTrampoline, nullptr);
    TR_SetAutoReconnect(&CToriaEventMgr::ProcDevReconnect, nullptr);
    vexio::CTRPluginConfig::Instance()->Init();
    VX_LOG(3, "VexioPlugin:DeviceObject_Init end");
    return 0;
}

// Undoes DeviceObject_Init. The steps depend on one another: the SDK log closes while the SDK is
// still up, the SDK ends before the pool that serves its disconnects, and the registry goes after
// the workers that use it.
void DeviceObject_Fini(void) {
    VX_LOG(3, "VexioPlugin:DeviceObject_Fini begin");
    vexio::CTRPluginConfig* config = vexio::CTRPluginConfig::Instance();
    // exchange reads and clears the flag in one step, so a repeated or concurrent call does not
    // close the same log twice.
    if (config->m_bSdkLogOpened.exchange(0) != 0) {
        TR_LogClose();
    }
    TR_Cleanup();
    vexio::LogTraceDisable();
    // The disconnect workers use the login registry until they have ended:
    // they are stopped (and waited for) before the registry goes.
    CToriaEventMgr::Instance()->StopDisconnectPool();
    vexio::CTRHandleMgr::Destroy();
    VX_LOG(3, "VexioPlugin:DeviceObject_Fini end");
}

// A failed allocation gives a null handle instead of an exception crossing the C boundary. The
// caller owns the handle and gives it back through DeviceObject_DestroyInstance.
VexioDevice DeviceObject_CreateInstance(void) {
    return new (std::nothrow) CToriaDeviceObjectImplement();
}

uint32_t DeviceObject_DestroyInstance(VexioDevice dev) {
    // Runs first, while the object still exists, so the event manager can drop its entry before
    // the object is stopped and deleted. It is also called for a null handle, ahead of the null
    // check.
    CToriaEventMgr::Instance()->RemoveSubEventDev(Dev(dev));
    if (dev != nullptr) {
        // Nothing the SDK still calls back into may outlive the object.
        Dev(dev)->StopActivities();
        // Deleting through the concrete type runs the right destructor. The handle must not be
        // used after this, and no other call may still be running on it.
        delete Dev(dev);
    }
    return 0;
}

// A fixed answer that looks at no state. The recorded error is available through
// DeviceObject_GetLastErrorEx.
uint32_t DeviceObject_GetLastError(void) {
    return KOR_NOT_SUPPORTED;
}

// Reads the entry of the calling thread, so the host has to ask on the thread whose call failed.
// The result is 0 even if nothing was recorded; a caller who needs to notice that should preset
// *code and the buffer.
uint32_t DeviceObject_GetLastErrorEx(uint32_t* code, char* buffer, int32_t bufferLen) {
    vexio::CDeviceObjectTRError::Instance()->GetLastErrorInfo(code, buffer, bufferLen);
    return 0;
}

uint32_t DeviceObject_GetPluginAbility(VexioPluginAbility* ability) {
    if (ability == nullptr) {
        // The log line carries KOR_INVALID_PARAM, the caller gets KOR_FAIL and the last error
        // becomes 4012: three different values for one mistake.
        VX_LOGC(5, KOR_INVALID_PARAM, "param ability should not be NULL");
        return NullArgument(KOR_FAIL);
    }
    // Every ability word is set to 1 without asking a device, so the answer does not depend on a
    // login.
    for (uint32_t& word : ability->dwAbility) word = 1;
    return 0;
}

uint32_t Plugin_SetConfig(const char* command, const char* message) {
    return vexio::SetConfigProcess(command, message);
}

// ---- device search (src/status/dev_search.cpp) -----------------------------------

uint32_t DeviceObject_StartSearchDev(const char* filter, VexioSearchCallback cb, void* user) {
    // The search calls take no device handle, so a host can look for devices before it has created
    // an instance.
    return vexio::search::StartSearchDev(filter, cb, user);
}

uint32_t DeviceObject_StopSearchDev(void) {
    return vexio::search::StopSearchDev();
}

// ---- login ------------------------------------------------------------------------

uint32_t DeviceObject_OpenDevice(VexioDevice dev, const VexioDevLoginPara* login) {
    // A null argument gives KOR_FAIL here without touching the last error, as it does in the close
    // and reboot calls below. The thread's entry may therefore still describe an earlier failure.
    if (dev == nullptr || login == nullptr) return KOR_FAIL;
    return Dev(dev)->OpenDevice(login);
}

uint32_t DeviceObject_CloseDevice(VexioDevice dev) {
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->CloseDevice();
}

uint32_t DeviceObject_RebootDevice(VexioDevice dev) {
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->RebootDevice();
}

// GetDeviceAbility and SendData share one body: only the device object is read.
static uint32_t DeviceOnlyBody(VexioDevice dev) {
    // The result says only whether a handle was given; the device is not contacted. The cast gives
    // both branches the same type.
    return dev != nullptr ? 0u : static_cast<uint32_t>(KOR_FAIL);
}

uint32_t DeviceObject_GetDeviceAbility(VexioDevice dev, void* ability) {
    (void)ability;
    return DeviceOnlyBody(dev);
}

uint32_t DeviceObject_SendData(VexioDevice dev, void* data, uint32_t length) {
    (void)data;
    (void)length;
    return DeviceOnlyBody(dev);
}

// ---- live streams ---------------------------------------------------------------

uint32_t DeviceObject_StartStream(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user) {
    // The handle and the request are checked, the callback is not: a null cb reaches the device
    // object's StartStream.
    if (dev == nullptr || request == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->StartStream(request, cb, user);
}

uint32_t DeviceObject_StopStream(VexioDevice dev) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->StopStream();
}

uint32_t DeviceObject_ForceIFrame(VexioDevice dev) {
    // Here the result for a null handle is 4012 itself, the same number that is stored as last
    // error, whereas the neighbouring stream calls return KOR_FAIL. Hosts should compare with 0,
    // not with one failure code.
    if (dev == nullptr) return NullArgument(LASTERR_NULL_ARGUMENT);
    return Dev(dev)->ForceIFrame();
}

uint32_t DeviceObject_GetVideoParam(VexioDevice dev, uint32_t* brightness, uint32_t* contrast, uint32_t* saturation,
                                    uint32_t* hue) {
    // Only the handle is checked; the four output pointers go on to the device object as they
    // came.
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->GetVideoParam(brightness, contrast, saturation, hue);
}

uint32_t DeviceObject_SetVideoParam(VexioDevice dev, uint32_t brightness, uint32_t contrast, uint32_t saturation,
                                    uint32_t hue) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->SetVideoParam(brightness, contrast, saturation, hue);
}

// GetVideoParamEx, SetVideoParamEx and SeekStreamByRelTime share one body:
// a null device object is a null argument, a real one is not supported.
static uint32_t DeviceNotSupportedBody(VexioDevice dev) {
    // A null handle ends with last error 4012 and KOR_FAIL, a real one with last error 0xFFFFFFFF
    // and KOR_NOT_SUPPORTED.
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return NotSupported();
}

uint32_t DeviceObject_GetVideoParamEx(VexioDevice dev, void* param) {
    (void)param;
    return DeviceNotSupportedBody(dev);
}

uint32_t DeviceObject_SetVideoParamEx(VexioDevice dev, void* param) {
    (void)param;
    return DeviceNotSupportedBody(dev);
}

// ---- records and playback -------------------------------------------------------

uint32_t DeviceObject_GetRecordConfig(VexioDevice dev, void* device, void* recordConfig) {
    // A null handle returns 0 here, the value other calls use for success, so only last error 4012
    // shows the mistake. SetRecordConfig and the three find calls below do the same, while the Ex
    // variants return KOR_FAIL and leave the last error alone.
    if (dev == nullptr) return NullArgument(0);
    return Dev(dev)->GetRecordConfig(device, recordConfig);
}

uint32_t DeviceObject_GetRecordConfigEx(VexioDevice dev, void* device, void* recordConfigEx, void* reserved) {
    (void)reserved;
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->GetRecordConfigEx(device, recordConfigEx);
}

uint32_t DeviceObject_SetRecordConfig(VexioDevice dev, void* device, void* recordConfig) {
    if (dev == nullptr) return NullArgument(0);
    return Dev(dev)->SetRecordConfig(device, recordConfig);
}

uint32_t DeviceObject_SetRecordConfigEx(VexioDevice dev, void* recordConfigEx, void* device, uint32_t type) {
    if (dev == nullptr || recordConfigEx == nullptr) return KOR_FAIL;
    // The export takes recordConfigEx before device, but the method wants device first. Both are
    // void pointers, so the compiler would not notice if they were swapped.
    return Dev(dev)->SetRecordConfigEx(device, recordConfigEx, type);
}

uint32_t DeviceObject_FindRecordFiles(VexioDevice dev, void* condition) {
    if (dev == nullptr) return NullArgument(0);
    // No search handle is passed between the find calls, so the host has to make all of them on
    // the same device object.
    return Dev(dev)->FindRecordFiles(condition);
}

uint32_t DeviceObject_FindNextRecordFile(VexioDevice dev, void* file) {
    if (dev == nullptr) return NullArgument(0);
    return Dev(dev)->FindNextRecordFile(file);
}

uint32_t DeviceObject_CloseFindRecord(VexioDevice dev) {
    if (dev == nullptr) return NullArgument(0);
    return Dev(dev)->CloseFindRecord();
}

uint32_t DeviceObject_StartPlayBack(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user) {
    // A null handle or request sets last error 4012 and returns KOR_FAIL. The Ex variant below
    // refuses the same two arguments with KOR_MISSING_ARGUMENT and records nothing.
    if (dev == nullptr || request == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->StartPlayBack(request, cb, user);
}

uint32_t DeviceObject_StartPlayBackEx(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user) {
    if (dev == nullptr || request == nullptr) return KOR_MISSING_ARGUMENT;
    return Dev(dev)->StartPlayBackEx(request, cb, user);
}

uint32_t DeviceObject_StopPlayBack(VexioDevice dev) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->StopPlayBack();
}

uint32_t DeviceObject_PauseStream(VexioDevice dev) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->PauseStream();
}

uint32_t DeviceObject_ResumeStream(VexioDevice dev) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->ResumeStream();
}

uint32_t DeviceObject_SetStreamScale(VexioDevice dev, double scale) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // The scale is not limited here; zero, negative or very large values reach the device object.
    return Dev(dev)->SetStreamScale(scale);
}

uint32_t DeviceObject_SeekStreamByRelTime(VexioDevice dev, void* relTime) {
    (void)relTime;
    return DeviceNotSupportedBody(dev);
}

uint32_t DeviceObject_SeekStreamByAbsTime(VexioDevice dev, void* startTime, void* endTime) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->SeekStreamByAbsTime(startTime, endTime);
}

uint32_t DeviceObject_SeekStreamByAbsTimeEx(VexioDevice dev, void* startTime, void* endTime) {
    // As with the playback pair, the Ex variant answers a null handle with KOR_MISSING_ARGUMENT
    // and no last error, while the plain one gives KOR_FAIL and 4012.
    if (dev == nullptr) return KOR_MISSING_ARGUMENT;
    return Dev(dev)->SeekStreamByAbsTimeEx(startTime, endTime);
}

// SetLocalIP, StartPlayBackByReverse and StartVoiceEx share one body that
// reads no argument: not supported, also for a null device object.
uint32_t DeviceObject_SetLocalIP(VexioDevice dev, const char* ip) {
    (void)dev;
    (void)ip;
    return NotSupported();
}

uint32_t DeviceObject_StartPlayBackByReverse(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user) {
    (void)dev;
    (void)request;
    (void)cb;
    (void)user;
    return NotSupported();
}

uint32_t DeviceObject_StopPlayBackByReverse(VexioDevice dev) {
    (void)dev;
    // Answers just as the matching start call does, so a host that pairs the two gets the same
    // code twice and no device object is touched.
    return NotSupported();
}

// ---- talk -------------------------------------------------------------------------

uint32_t DeviceObject_StartVoiceEx(VexioDevice dev, void* param, void* cb, void* user) {
    (void)dev;
    (void)param;
    (void)cb;
    (void)user;
    return NotSupported();
}

uint32_t DeviceObject_StopVoiceEx(VexioDevice dev) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // Unlike StartVoiceEx, this call does reach the device object, so a null handle has to be
    // caught first.
    return Dev(dev)->StopVoiceTalk();
}

uint32_t DeviceObject_SendVoiceDataEx(VexioDevice dev, void* reserved, const VexioVoiceData* data) {
    (void)reserved;
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // Checked before the two fields are read from data. A null pData or a zero length is not
    // caught here and goes on to SendVoiceData.
    if (data == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "param voice data should not be NULL");
        return NullArgument(KOR_FAIL);
    }
    return Dev(dev)->SendVoiceData(data->pData, data->dwLength);
}

// ---- configuration ----------------------------------------------------------------

uint32_t DeviceObject_GetConfigParam(VexioDevice dev, uint32_t command, void* buffer, uint32_t size, void* extra) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // command, buffer, size and extra are passed on unchecked; size has to describe buffer, since
    // nothing here can verify it.
    return Dev(dev)->GetConfigParam(command, buffer, size, extra);
}

uint32_t DeviceObject_SetConfigParam(VexioDevice dev, uint32_t command, void* buffer, uint32_t size, void* extra) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->SetConfigParam(command, buffer, size, extra);
}

uint32_t DeviceObject_SetNtpCfg(VexioDevice dev, VexioNtpConfig ntp) {
    if (dev == nullptr) return KOR_FAIL;
    // The settings arrive by value, so the handle is the only pointer to check. The matching get
    // call takes a pointer and passes it on unchecked.
    return Dev(dev)->SetNtpCfg(ntp);
}

uint32_t DeviceObject_GetNtpCfg(VexioDevice dev, VexioNtpConfig* ntp) {
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->GetNtpCfg(ntp);
}

uint32_t DeviceObject_SetDevName(VexioDevice dev, const char* name) {
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->SetDevName(name);
}

// The physical id is checked before the device object.
uint32_t DeviceObject_SetChannelName(VexioDevice dev, const char* physicalId, const char* name) {
    int32_t channel = 0;
    // channel holds a usable number only after this check; it is handed on counting from 1, so
    // "cam_1" reaches the device object as 1.
    if (!ValidPhysicalId(physicalId, &channel)) {
        VX_LOGC(5, KOR_INVALID_PARAM, "parse physicalid failed");
        // This setter is the only one of the three physical id calls that records a last error for
        // a bad id; the two arming schedule calls only log it. The stored code is the standard
        // code, not 4012.
        vexio::SetLastError(KOR_INVALID_PARAM, "name:vexioplugin,code:%-1,,dsc:channel index illegal");
        return KOR_INVALID_PARAM;
    }
    // Because the id is tested first, a bad id together with a null handle gives
    // KOR_INVALID_PARAM, not KOR_FAIL.
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->SetChannelName(channel, name);
}

uint32_t DeviceObject_GetArmingSchedule(VexioDevice dev, const char* physicalId, char* buffer, uint32_t* bufferLen) {
    int32_t channel = 0;
    if (!ValidPhysicalId(physicalId, &channel)) {
        VX_LOGC(5, KOR_INVALID_PARAM, "parse physicalid failed");
        return KOR_INVALID_PARAM;
    }
    if (dev == nullptr) return KOR_FAIL;
    // bufferLen is a pointer and is not checked here, nor is buffer; both go on as given.
    return Dev(dev)->GetArmingSchedule(channel, buffer, bufferLen);
}

uint32_t DeviceObject_SetArmingSchedule(VexioDevice dev, const char* physicalId, const char* text, uint32_t length) {
    int32_t channel = 0;
    if (!ValidPhysicalId(physicalId, &channel)) {
        VX_LOGC(5, KOR_INVALID_PARAM, "parse physicalid failed");
        return KOR_INVALID_PARAM;
    }
    if (dev == nullptr) return KOR_FAIL;
    return Dev(dev)->SetArmingSchedule(channel, text, length);
}

// ---- PTZ and extended methods ------------------------------------------------------

uint32_t DeviceObject_PTZControl(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->PTZControl(command, param, size, extra);
}

uint32_t DeviceObject_GetPTZConfig(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->GetPTZConfig(command, param, size, extra);
}

uint32_t DeviceObject_SetPTZConfig(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->SetPTZConfig(command, param, size, extra);
}

uint32_t DeviceObject_GetPreset(VexioDevice dev, uint32_t channel, void* items, int32_t* count) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // The channel comes in as a plain number, not as a physical id, so the check for channels from
    // 1 on does not apply here.
    return Dev(dev)->PtzGetPreset(channel, items, count);
}

uint32_t DeviceObject_TransMethod(VexioDevice dev, const char* method, uint32_t value, char* output,
                                  uint32_t* outputLen) {
    // outputLen is not among the checked arguments, so a null one reaches the device object. A
    // refusal leaves the last error as it was.
    if (dev == nullptr || method == nullptr || output == nullptr) return KOR_FAIL;
    return Dev(dev)->TransMethod(method, value, output, outputLen);
}

// ---- events, alarm outputs, snapshots, status ---------------------------------------

uint32_t DeviceObject_SetEventCallBack(VexioDevice dev, VexioEventCallback cb, void* user) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // The third argument is fixed, so a host cannot choose it through this export.
    return Dev(dev)->SetEventCallBack(cb, user, 1);
}

uint32_t DeviceObject_SetAlarmOut(VexioDevice dev, uint32_t output, uint32_t value) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->SetAlarmOut(output, value);
}

uint32_t DeviceObject_GetAlarmOut(VexioDevice dev, uint32_t output, uint32_t* value) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->GetAlarmOut(output, value);
}

uint32_t DeviceObject_CapturePicture(VexioDevice dev, uint32_t channel, uint32_t picType, uint32_t picSize,
                                     uint32_t quality, uint8_t* buffer, uint32_t bufferSize, uint32_t* written,
                                     void* reserved) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    // The buffer, its size and the written pointer are forwarded unchecked; the caller keeps
    // ownership of the buffer.
    return Dev(dev)->CapturePicture(channel, picType, picSize, quality, buffer, bufferSize, written, reserved);
}

uint32_t DeviceObject_GetWorkStatus(VexioDevice dev, char* buffer, uint32_t size) {
    if (dev == nullptr) return NullArgument(KOR_FAIL);
    return Dev(dev)->GetWorkStatus(buffer, size);
}

}  // extern "C"
