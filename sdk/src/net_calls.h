// The DeviceLink's own calls (login, media, events) as generic requests, so
// that one request frame and one answer frame carry every operation.
//
// The client side turns each call into a LinkRequest of a "TRLINK_" operation
// with its arguments in the payload (Make...), and reads the answer back
// (Read...); the device side serves such a request against the devices it
// holds (ServeCall). Every other request passes through unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link.h"

namespace trsdk {
namespace net {

// The operation names of the link's own calls.
constexpr const char* kLoginCall = "TRLINK_Login";
constexpr const char* kLogoutCall = "TRLINK_Logout";
// Device-side live streams, served by devsim itself: the stream id (the
// client's) in the payload, rType in the type.
constexpr const char* kStartLiveCall = "TRLINK_StartLive";
constexpr const char* kStopLiveCall = "TRLINK_StopLive";
constexpr const char* kKeyFrameCall = "TRLINK_KeyFrame";
// Playbacks: the stream id, then the span's start and end (start), the
// pause flag (type) or the speed (a double's bits).
constexpr const char* kStartPlaybackCall = "TRLINK_StartPlayback";
constexpr const char* kPausePlaybackCall = "TRLINK_PausePlayback";
constexpr const char* kPlaybackSpeedCall = "TRLINK_PlaybackSpeed";

// The client's code page (an iconv name, SystemCodeset) goes with the login:
// the device answers with the texts of binary structures in it.
LinkRequest MakeLogin(const LoginRequest& login, const std::string& codeset = std::string());
LinkRequest MakeLogout(uint64_t session);
LinkRequest MakeReboot(uint64_t session);
LinkRequest MakeOpenMedia(uint64_t session, int channel);
LinkRequest MakeFindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end);
LinkRequest MakeSnapshot(uint64_t session, int channel, int quality, int imageSize);
LinkRequest MakeListen(uint64_t session, bool start, bool extended);
LinkRequest MakeSetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs);
LinkRequest MakeGetAlarmOutputs(uint64_t session);
// A call on a device-side stream (kStartLiveCall ... kPlaybackSpeedCall):
// the stream id first in the payload, the call's own arguments after it.
LinkRequest MakeStreamCall(const char* operation, uint64_t session, int channel, uint64_t stream);

// Each reads an answer into the caller's result; a payload that does not
// decode gives TR_ERR_NETWORK.
LoginReply ReadLogin(const LinkReply& reply);
uint32_t ReadOpenMedia(const LinkReply& reply, MediaProfile* profile);
uint32_t ReadFindRecords(const LinkReply& reply, std::vector<RecordFile>* files);
uint32_t ReadSnapshot(const LinkReply& reply, std::vector<uint8_t>* jpeg);
uint32_t ReadGetAlarmOutputs(const LinkReply& reply, std::vector<uint16_t>* states);

// The code page a login request names; empty when it names none.
std::string LoginCodeset(const LinkRequest& login);

// True when the operation is one of the link's own calls.
bool IsLinkCall(const LinkRequest& request);
// A request against the devices behind `devices`: a link call is decoded and
// run as that call (TR_ERR_PARAM for arguments that do not decode), anything
// else goes to devices.Request.
LinkReply ServeCall(DeviceLink& devices, const LinkRequest& request);

}  // namespace net
}  // namespace trsdk
