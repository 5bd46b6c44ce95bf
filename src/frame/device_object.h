// The device object: one per host device handle. Member operations are
// defined next to the subsystem that owns them (src/login, src/media, ...).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "config/config_common.h"
#include "config/week_sections.h"
#include "login/login_key.h"
#include "vexio/vexio_plugin.h"

namespace tinyxml2 {
class XMLDocument;
}
namespace Json {
class Value;
}

class CToriaDeviceObjectImplement {
public:
    CToriaDeviceObjectImplement();
    ~CToriaDeviceObjectImplement();
    CToriaDeviceObjectImplement(const CToriaDeviceObjectImplement&) = delete;
    CToriaDeviceObjectImplement& operator=(const CToriaDeviceObjectImplement&) = delete;

    // ---- device login (src/login/device_login.cpp) ----
    uint32_t OpenDevice(const VexioDevLoginPara* login);
    uint32_t CloseDevice();
    // Teardown by a disconnect worker. With a login handle (the one the SDK
    // reported), only a login the object still holds is torn down: an object
    // that logged in again meanwhile keeps its new login.
    void DisconnectFuncDevice(int64_t disconnected = 0);
    uint32_t RebootDevice();

    // ---- what the object knows about its device ----
    // The login key, the address and port of the last successful login and
    // what the login reported about the device. Host threads write them
    // (logins, stream starts) while SDK threads and the disconnect workers
    // read them: every write, and every read that may run on another thread
    // than the host's call on the object, goes through these accessors, each
    // under the object's identity lock; readers get copies.
    struct Identity {
        vexio::trInfo key;       // the login key (m_trInfo)
        VexioDvrInfo dvrInfo{};  // device information (m_stDvrInfo)
        std::string devAddr;     // address of the last successful OpenDevice (m_strDevAddr)
        uint32_t devPort = 0;    // its port (m_nDevPort)
    };
    Identity GetIdentity() const;  // all four, as one consistent copy
    vexio::trInfo LoginKey() const;
    VexioDvrInfo DvrInfo() const;
    std::string DevAddr() const;
    uint32_t DevPort() const;
    void SetLoginKey(const vexio::trInfo& key);
    void SetDvrInfo(const VexioDvrInfo& info);
    // A successful login's device information, address and port, in one step.
    void SetLoginResult(const VexioDvrInfo& info, const std::string& address, uint32_t port);

    // ---- live streams (src/media) ----
    uint32_t StartStream(void* request, VexioStreamDataCallback cb, void* user);
    uint32_t StopStream();
    uint32_t ForceIFrame();

    // ---- what runs on m_hPlayHandle (src/media/stream_stop.cpp) ----
    enum class StreamKind : uint8_t { None, Live, PlayBack };
    // End the stream on m_hPlayHandle with the stop call of its kind
    // (real-play or playback) and clear the handle; nothing when none runs.
    void EndStreamHandle();
    // Before the object is freed: stop what still runs on it (live stream,
    // playback, record search) with the calls that their stops make.
    void StopActivities();

    // ---- records and playback (src/media) ----
    uint32_t FindRecordFiles(void* condition);
    uint32_t FindNextRecordFile(void* file);
    uint32_t CloseFindRecord();
    uint32_t StartPlayBack(void* request, VexioStreamDataCallback cb, void* user);
    uint32_t StopPlayBack();
    uint32_t PauseStream();
    uint32_t ResumeStream();
    uint32_t SetStreamScale(double scale);
    uint32_t SeekStreamByAbsTime(void* startTime, void* endTime);
    // Extended forms: work on copies of the caller's records.
    uint32_t StartPlayBackEx(void* request, VexioStreamDataCallback cb, void* user);
    uint32_t SeekStreamByAbsTimeEx(void* startTime, void* endTime);

    // ---- talk and snapshot (src/media) ----
    uint32_t StopVoiceTalk();
    uint32_t SendVoiceData(const uint8_t* data, uint32_t length);
    // channel counted from 1, picture type, picture size, quality.
    uint32_t CapturePicture(uint32_t channel, uint32_t picType, uint32_t picSize, uint32_t quality, uint8_t* buffer,
                            uint32_t bufferSize, uint32_t* written, void* reserved);

    // ---- events (src/events) ----
    uint32_t SetEventCallBack(VexioEventCallback cb, void* user, int32_t store);
    uint32_t SetAlarmOut(uint32_t output, uint32_t value);
    uint32_t GetAlarmOut(uint32_t output, uint32_t* value);

    // ---- configuration (src/config) ----
    uint32_t GetConfigParam(uint32_t command, void* buffer, uint32_t size, void* extra);
    uint32_t SetConfigParam(uint32_t command, void* buffer, uint32_t size, void* extra);
    uint32_t GetDevBaseParam(void* buffer, uint32_t size, void* extra);
    uint32_t GetImageParam(void* buffer, uint32_t size, void* extra);  // read 22 (src/config/image_params.cpp)

    // ---- network, server, users, time and naming (src/config/net_params.cpp,
    //      user_params.cpp, time_naming.cpp); dispatch handlers by command ----
    uint32_t GetServerParamInfo(void* buffer, uint32_t size, void* extra);   // read 2
    uint32_t SetServerParamInfo(void* buffer, uint32_t size, void* extra);   // write 1
    uint32_t GetDevNetParam(void* buffer, uint32_t size, void* extra);       // read 5
    uint32_t SetDevNetParam(void* buffer, uint32_t size, void* extra);       // write 2 (extra: changed flag)
    uint32_t GetDevDDNSParam(void* buffer, uint32_t size, void* extra);      // read 6
    uint32_t SetDevDDNSParam(void* buffer, uint32_t size, void* extra);      // write 3
    uint32_t GetDevVersionParam(void* buffer, uint32_t size, void* extra);   // read 7
    uint32_t GetDevUserParam(void* buffer, uint32_t size, void* extra);      // read 9
    uint32_t SetDevUserParam(void* buffer, uint32_t size, void* extra);      // write 4
    uint32_t GetDevTime(void* buffer, uint32_t size, void* extra);           // read 36
    uint32_t SetDevTime(void* buffer, uint32_t size, void* extra);           // write 23
    uint32_t SetDevOff(void* buffer, uint32_t size, void* extra);            // write 24 (reads nothing)
    uint32_t SetChannelNameParam(void* buffer, uint32_t size, void* extra);  // write 25 (extra: channel)

    // ---- structured configuration (src/config/structured_config.cpp) ----
    // The device's document `name` for the SDK channel (counted from 0, -1
    // device-wide) into the caller's structure of `size` bytes, through the
    // caller's text buffer of kConfigTextSize bytes; 1, or 0 with the last
    // error recorded. SetNewDevConfig sends the structure back the same way.
    int GetNewDevConfig(const char* name, int32_t channel, void* structure, uint32_t size, char* text);
    int SetNewDevConfig(const char* name, int32_t channel, const void* structure, uint32_t size, char* text);
    template <typename T>
    int GetNewDevConfig(const char* name, int32_t channel, T* structure, char* text) {
        return GetNewDevConfig(name, channel, structure, sizeof(T), text);
    }
    template <typename T>
    int SetNewDevConfig(const char* name, int32_t channel, const T* structure, char* text) {
        return SetNewDevConfig(name, channel, structure, sizeof(T), text);
    }
    // Whether the device takes structured configuration (b3ProDev settled):
    // 1 or 0; 0 also when the device could not be asked.
    int32_t IsSupportJsonConfig();
    uint32_t GetVideoParam(uint32_t* brightness, uint32_t* contrast, uint32_t* saturation, uint32_t* hue);
    uint32_t SetVideoParam(uint32_t brightness, uint32_t contrast, uint32_t saturation, uint32_t hue);
    uint32_t GetRecordConfig(void* device, void* recordConfig);
    uint32_t SetRecordConfig(void* device, void* recordConfig);
    uint32_t GetRecordConfigEx(void* device, void* recordConfigEx);
    uint32_t SetRecordConfigEx(void* device, void* recordConfigEx, uint32_t type);
    uint32_t SetNtpCfg(VexioNtpConfig ntp);
    uint32_t GetNtpCfg(VexioNtpConfig* ntp);
    uint32_t SetDevName(const char* name);
    uint32_t SetChannelName(int32_t channel, const char* name);
    uint32_t GetArmingSchedule(int32_t channel, char* buffer, uint32_t* bufferLen);
    uint32_t SetArmingSchedule(int32_t channel, const char* text, uint32_t length);

    // ---- device information (src/events/device_info.cpp) ----
    uint32_t GetDevInfoParam(void* buffer, uint32_t size, void* extra);    // read 4
    uint32_t GetDevChannelNum(void* buffer, uint32_t size, void* extra);   // read 32
    uint32_t GetDevInfoParamEx(void* buffer, uint32_t size, void* extra);  // read 33
    // The device's talk voice type (-1, 1, 2 or 6).
    int32_t GetVoiceDataType();

    // ---- encoding, picture and image parameters (src/config/encode_params.cpp,
    //      src/config/picture_params.cpp, src/config/image_params.cpp) ----
    uint32_t GetCompressionParam(void* buffer, uint32_t size, void* extra);     // read 10
    uint32_t SetDevCompressionParam(void* buffer, uint32_t size, void* extra);  // write 5
    uint32_t GetPicParam(void* buffer, uint32_t size, void* extra);             // read 18
    uint32_t SetDevPicParam(void* buffer, uint32_t size, void* extra);          // write 13
    uint32_t GetShowStringParam(void* buffer, uint32_t size, void* extra);      // read 19
    uint32_t SetDevShowStringParam(void* buffer, uint32_t size, void* extra);   // write 14
    uint32_t GetRS485Param(void* buffer, uint32_t size, void* extra);           // read 20
    uint32_t SetDevRS485Param(void* buffer, uint32_t size, void* extra);        // write 15
    uint32_t SetDevImageParam(void* buffer, uint32_t size, void* extra);        // write 17
    uint32_t GetResolutionList(void* buffer, uint32_t size, void* extra);       // read 27
    // ---- alarm detection (src/config/alarm_params.cpp): configuration
    // commands, handler(buffer, size, extra) ----
    uint32_t GetMotionParam(void* buffer, uint32_t size, void* extra);         // read 11
    uint32_t GetMotionAreaParam(void* buffer, uint32_t size, void* extra);     // read 12
    uint32_t GetHideAlarmParam(void* buffer, uint32_t size, void* extra);      // read 13
    uint32_t GetVILostParam(void* buffer, uint32_t size, void* extra);         // read 15
    uint32_t GetHideParam(void* buffer, uint32_t size, void* extra);           // read 16
    uint32_t GetHideAreaParam(void* buffer, uint32_t size, void* extra);       // read 17
    uint32_t GetPTZProtocolInfo(void* buffer, uint32_t size, void* extra);     // read 23
    uint32_t GetAlarmInParam(void* buffer, uint32_t size, void* extra);        // read 24
    uint32_t GetExceptionParam(void* buffer, uint32_t size, void* extra);      // read 26
    uint32_t SetDevMotionParam(void* buffer, uint32_t size, void* extra);      // write 6
    uint32_t SetDevMotionAreaParam(void* buffer, uint32_t size, void* extra);  // write 7
    uint32_t SetDevHideAlarmParam(void* buffer, uint32_t size, void* extra);   // write 8
    uint32_t SetDevVideoLostParam(void* buffer, uint32_t size, void* extra);   // write 10
    uint32_t SetDevHideAreaParam(void* buffer, uint32_t size, void* extra);    // write 12
    uint32_t SetDevAlarmInParam(void* buffer, uint32_t size, void* extra);     // write 18
    uint32_t SetDevExceptionParam(void* buffer, uint32_t size, void* extra);   // write 20
    // Arming schedules (src/config/arming_schedule.cpp): the write between
    // its begin and end lines.
    uint32_t WriteArmingSchedule(int32_t channel, const char* text);
    // Record schedules (src/config/record_config.cpp): the built week of a
    // channel's schedule to the device (iRecord 0 clears it).
    uint32_t WriteRecordSchedule(const void* device, int32_t iRecord, const vexio::config::WeekSections& week,
                                 uint32_t streamType, bool extended);

    // ---- PTZ (src/ptz) ----
    uint32_t PTZControl(uint32_t command, void* param, uint32_t size, void* extra);
    uint32_t GetPTZConfig(uint32_t command, void* param, uint32_t size, void* extra);
    uint32_t SetPTZConfig(uint32_t command, void* param, uint32_t size, void* extra);
    uint32_t PtzGetPreset(uint32_t channel, void* items, int32_t* count);
    uint32_t TransMethod(const char* method, uint32_t value, char* output, uint32_t* outputLen);
    // Handlers behind the dispatchers (src/ptz/ptz_control.cpp,
    // src/ptz/ptz_presets.cpp); records as vexio_records.h declares them.
    uint32_t PtzNormalControl(const VexioPtzCommandParam* param);
    uint32_t PtzPresetControl(const VexioPtzCommandParam* param);
    uint32_t PtzCruiseControl(const VexioPtzCommandParam* param);
    uint32_t PtzTrackControl(const VexioPtzCommandParam* param);
    uint32_t PtzSelZoomControl(const VexioPtzCommandParam* param);
    uint32_t PtzGetPresetList(VexioPtzPointList* output, const VexioPtzCommandParam* userData);
    uint32_t PtzGetCruise(VexioPtzPointList* output, const VexioPtzCommandParam* userData);
    uint32_t PtzSetCruise(const VexioPtzPointList* input);
    uint32_t PtzDelCruise(const VexioPtzPointList* input);
    // One route (from 1) of the SDK channel into points; *count: capacity in,
    // points written out (-1: the route is not enabled).
    uint32_t GetCruisePoint(int32_t channel, uint32_t route, VexioPtzPoint* points, int32_t* count);
    // The first *count points as route `route` (from 1) of the SDK channel.
    uint32_t SetCruisePoint(int32_t channel, uint32_t route, const VexioPtzPoint* points, const int32_t* count);
    // Extended methods (src/ptz/trans_*.cpp): the whole parsed request; the
    // answering ones also the host's buffer and its size word.
    uint32_t AddPointToCruiseRoute(const Json::Value& request);
    uint32_t DelPointFromCruiseRoute(const Json::Value& request);
    uint32_t GetCruiseRoute(const Json::Value& request, char* output, uint32_t* outputLen);
    uint32_t SetPtzPos(const Json::Value& request);
    uint32_t GetPtzPos(const Json::Value& request, char* output, uint32_t* outputLen);
    uint32_t PTZResetZero(const Json::Value& request);
    uint32_t GetGisInfo(const Json::Value& request, char* output, uint32_t* outputLen);
    uint32_t GetPtzPosAbility(const Json::Value& request, char* output, uint32_t* outputLen);
    uint32_t SearchCameraRecordByMonth(const Json::Value& request, char* output, uint32_t* outputLen);

    // ---- status (src/status) ----
    uint32_t GetWorkStatus(char* buffer, uint32_t size);
    // The work-status report (src/status/work_status.cpp): the full and the
    // short report into the host's buffer, and their sections added to the
    // document being built.
    uint32_t GetWorkStatusAll(char* buffer, uint32_t size);
    uint32_t GetWorkStatus_Status(char* buffer, uint32_t size);
    uint32_t GetCamereWorkStatus(tinyxml2::XMLDocument* document);
    uint32_t GetRecordStatus(tinyxml2::XMLDocument* document);
    uint32_t GetCamereWorkStatus_Status(tinyxml2::XMLDocument* document);
    uint32_t GetConnStatus(void* buffer, uint32_t size, void* extra);  // read command 35
    uint32_t GetDevModel(void* buffer, uint32_t size, void* extra);    // read command 37

    // ---- fields, in declaration order ----
    // Fields that SDK threads read while host threads write them are atomic.
    std::atomic<uint32_t> m_bMediaHeaderPending{1};
    int64_t m_hFindHandle = 0;
    std::atomic<int64_t> m_hPlayHandle{0};
    std::atomic<StreamKind> m_eStreamKind{StreamKind::None};  // what m_hPlayHandle is
    std::atomic<int64_t> m_hLoginHandle{0};
    std::atomic<int64_t> m_hPlayBackLoginHandle{0};
    int32_t m_nTalkPlayPort = -1;
    int32_t m_nChannel = 0;
    int32_t m_nTalkAudioType = -1;
    int32_t m_hTalkHandle = -1;
    // Structured configuration: -1 not yet known, 0 binary only, 1 structured.
    std::atomic<int32_t> b3ProDev{-1};
    VexioDevLoginPara m_stDevLoginPara{};
    std::atomic<void*> m_pStreamUser{nullptr};
    std::atomic<VexioStreamDataCallback> m_pfnStreamDataCB{nullptr};
    std::atomic<void*> m_pEventUser{nullptr};
    std::atomic<VexioEventCallback> m_pfnEventCB{nullptr};
    std::mutex m_captureMutex;
    void* m_pTalkBuffer = nullptr;
    // Connection status of this object (src/events/conn_status.cpp): the
    // last status handed to NotifyConnStatus (1 online, 0 offline, -1 not
    // yet known) and whether its event reached the host. Host threads and
    // the disconnect workers both write them.
    std::atomic<int32_t> m_nConnStatus{-1};
    std::atomic<uint8_t> m_isReport{0};

private:
    // Guards the four fields below (see GetIdentity); never held while
    // anything else is called.
    mutable std::mutex m_identityMutex;
    VexioDvrInfo m_stDvrInfo{};
    vexio::trInfo m_trInfo;
    std::string m_strDevAddr;
    uint32_t m_nDevPort = 0;
};

namespace vexio {
// Channel (counted from 1) named by a physical id: the decimal number after
// the first underscore, read as a stream extraction reads an int32. False
// when there is no underscore or no number that fits; the range check
// (channel >= 1) is the caller's.
bool ParsePhysicalId(const char* physicalId, int32_t* channel);
}  // namespace vexio
