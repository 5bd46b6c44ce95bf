/*
 * vexio_plugin: exported entry points and host callbacks.
 *
 * The host creates one device object per device (or per stream of a device)
 * with DeviceObject_CreateInstance and passes it as the first argument of
 * every per-device call. Results are 0 for success, 0xFFFFFFFF for a plain
 * failure, or a standard error code 0x819000xx.
 */
#ifndef VEXIO_PLUGIN_H
#define VEXIO_PLUGIN_H

#include <stdint.h>

#include "vexio_records.h"

#if defined(_WIN32)
#  if defined(VEXIO_BUILD)
#    define VEXIO_API __declspec(dllexport)
#  else
#    define VEXIO_API __declspec(dllimport)
#  endif
#else
#  define VEXIO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* VexioDevice;

/* Host callbacks. */
typedef int  (*VexioLogCallback)(uint32_t level, const char* module, const char* line);
typedef void (*VexioStreamDataCallback)(void* reserved, uint32_t dataType, void* descriptor, void* user);
typedef void (*VexioEventCallback)(VexioDevice dev, uint32_t code, int32_t channel, void* record,
                                   void* reserved, void* user);
typedef void (*VexioSearchCallback)(const char* xml, void* user);

/* Plugin interface returned by ZPLUGIN_GetPluginInterface: seven slots. */
typedef struct VexioPluginInterface {
    uint32_t (*Init)(void* reserved);
    uint32_t (*Fini)(void);
    uint32_t (*CreateInstance)(VexioDevice* instance);
    uint32_t (*DestroyInstance)(VexioDevice instance);
    uint32_t (*QueryInterface)(void* reserved, const char* name, void** table);
    const char** (*GetInterfaceNames)(void);
    const char* (*GetVersion)(void);
} VexioPluginInterface;

/* Library and instances. */
VEXIO_API void     DeviceObject_SetLogCB(VexioLogCallback cb);
VEXIO_API uint32_t DeviceObject_Init(void* runtimeArg);
VEXIO_API void     DeviceObject_Fini(void);
VEXIO_API VexioDevice DeviceObject_CreateInstance(void);
VEXIO_API uint32_t DeviceObject_DestroyInstance(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_GetLastError(void);
VEXIO_API uint32_t DeviceObject_GetLastErrorEx(uint32_t* code, char* buffer, int32_t bufferLen);
VEXIO_API uint32_t DeviceObject_GetPluginAbility(VexioPluginAbility* ability);
VEXIO_API uint32_t Plugin_SetConfig(const char* command, const char* message);
VEXIO_API VexioPluginInterface* ZPLUGIN_GetPluginInterface(void);

/* Device search. */
VEXIO_API uint32_t DeviceObject_StartSearchDev(const char* filter, VexioSearchCallback cb, void* user);
VEXIO_API uint32_t DeviceObject_StopSearchDev(void);

/* Login. */
VEXIO_API uint32_t DeviceObject_OpenDevice(VexioDevice dev, const VexioDevLoginPara* login);
VEXIO_API uint32_t DeviceObject_CloseDevice(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_RebootDevice(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_GetDeviceAbility(VexioDevice dev, void* ability);
VEXIO_API uint32_t DeviceObject_SendData(VexioDevice dev, void* data, uint32_t length);

/* Live streams. */
VEXIO_API uint32_t DeviceObject_StartStream(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user);
VEXIO_API uint32_t DeviceObject_StopStream(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_ForceIFrame(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_GetVideoParam(VexioDevice dev, uint32_t* brightness, uint32_t* contrast,
                                              uint32_t* saturation, uint32_t* hue);
VEXIO_API uint32_t DeviceObject_SetVideoParam(VexioDevice dev, uint32_t brightness, uint32_t contrast,
                                              uint32_t saturation, uint32_t hue);
VEXIO_API uint32_t DeviceObject_GetVideoParamEx(VexioDevice dev, void* param);
VEXIO_API uint32_t DeviceObject_SetVideoParamEx(VexioDevice dev, void* param);

/* Records and playback. */
VEXIO_API uint32_t DeviceObject_GetRecordConfig(VexioDevice dev, void* device, void* recordConfig);
VEXIO_API uint32_t DeviceObject_GetRecordConfigEx(VexioDevice dev, void* device, void* recordConfigEx, void* reserved);
VEXIO_API uint32_t DeviceObject_SetRecordConfig(VexioDevice dev, void* device, void* recordConfig);
VEXIO_API uint32_t DeviceObject_SetRecordConfigEx(VexioDevice dev, void* recordConfigEx, void* device, uint32_t type);
VEXIO_API uint32_t DeviceObject_FindRecordFiles(VexioDevice dev, void* condition);
VEXIO_API uint32_t DeviceObject_FindNextRecordFile(VexioDevice dev, void* file);
VEXIO_API uint32_t DeviceObject_CloseFindRecord(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_StartPlayBack(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user);
VEXIO_API uint32_t DeviceObject_StartPlayBackEx(VexioDevice dev, void* request, VexioStreamDataCallback cb, void* user);
VEXIO_API uint32_t DeviceObject_StopPlayBack(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_PauseStream(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_ResumeStream(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_SetStreamScale(VexioDevice dev, double scale);
VEXIO_API uint32_t DeviceObject_SeekStreamByRelTime(VexioDevice dev, void* relTime);
VEXIO_API uint32_t DeviceObject_SeekStreamByAbsTime(VexioDevice dev, void* startTime, void* endTime);
VEXIO_API uint32_t DeviceObject_SeekStreamByAbsTimeEx(VexioDevice dev, void* startTime, void* endTime);
VEXIO_API uint32_t DeviceObject_SetLocalIP(VexioDevice dev, const char* ip);
VEXIO_API uint32_t DeviceObject_StartPlayBackByReverse(VexioDevice dev, void* request, VexioStreamDataCallback cb,
                                                       void* user);
VEXIO_API uint32_t DeviceObject_StopPlayBackByReverse(VexioDevice dev);

/* Talk. */
VEXIO_API uint32_t DeviceObject_StartVoiceEx(VexioDevice dev, void* param, void* cb, void* user);
VEXIO_API uint32_t DeviceObject_StopVoiceEx(VexioDevice dev);
VEXIO_API uint32_t DeviceObject_SendVoiceDataEx(VexioDevice dev, void* reserved, const VexioVoiceData* data);

/* Configuration. */
VEXIO_API uint32_t DeviceObject_GetConfigParam(VexioDevice dev, uint32_t command, void* buffer, uint32_t size,
                                               void* extra);
VEXIO_API uint32_t DeviceObject_SetConfigParam(VexioDevice dev, uint32_t command, void* buffer, uint32_t size,
                                               void* extra);
VEXIO_API uint32_t DeviceObject_SetNtpCfg(VexioDevice dev, VexioNtpConfig ntp);
VEXIO_API uint32_t DeviceObject_GetNtpCfg(VexioDevice dev, VexioNtpConfig* ntp);
VEXIO_API uint32_t DeviceObject_SetDevName(VexioDevice dev, const char* name);
VEXIO_API uint32_t DeviceObject_SetChannelName(VexioDevice dev, const char* physicalId, const char* name);
VEXIO_API uint32_t DeviceObject_GetArmingSchedule(VexioDevice dev, const char* physicalId, char* buffer,
                                                  uint32_t* bufferLen);
VEXIO_API uint32_t DeviceObject_SetArmingSchedule(VexioDevice dev, const char* physicalId, const char* text,
                                                  uint32_t length);

/* PTZ and extended methods. */
VEXIO_API uint32_t DeviceObject_PTZControl(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra);
VEXIO_API uint32_t DeviceObject_GetPTZConfig(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra);
VEXIO_API uint32_t DeviceObject_SetPTZConfig(VexioDevice dev, uint32_t command, void* param, uint32_t size, void* extra);
VEXIO_API uint32_t DeviceObject_GetPreset(VexioDevice dev, uint32_t channel, void* items, int32_t* count);
VEXIO_API uint32_t DeviceObject_TransMethod(VexioDevice dev, const char* method, uint32_t value, char* output,
                                            uint32_t* outputLen);

/* Events, alarm outputs, snapshots, status. */
VEXIO_API uint32_t DeviceObject_SetEventCallBack(VexioDevice dev, VexioEventCallback cb, void* user);
VEXIO_API uint32_t DeviceObject_SetAlarmOut(VexioDevice dev, uint32_t output, uint32_t value);
VEXIO_API uint32_t DeviceObject_GetAlarmOut(VexioDevice dev, uint32_t output, uint32_t* value);
/* channel counted from 1; picture type (only 0 is taken); picture size (0, 1, 2); quality (0, 1 or 2). */
VEXIO_API uint32_t DeviceObject_CapturePicture(VexioDevice dev, uint32_t channel, uint32_t picType,
                                               uint32_t picSize, uint32_t quality, uint8_t* buffer,
                                               uint32_t bufferSize, uint32_t* written, void* reserved);
VEXIO_API uint32_t DeviceObject_GetWorkStatus(VexioDevice dev, char* buffer, uint32_t size);

#ifdef __cplusplus
}
#endif

#endif /* VEXIO_PLUGIN_H */
