/*
 * trsim: control API of the simulated device fleet behind trnetsdk.
 * For tests and tools only; works whether or not TR_Init was called.
 */
#ifndef TRSIM_H
#define TRSIM_H

#include "trnetsdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forget every simulated device, injected failure and call count; logins
 * held at that moment become invalid (on a vexio-devsim: every device of
 * every client, which devsim reports with a line). Returns 0. */
TR_API int TR_CALL TRSIM_Reset(void);

/* Add the devices of a fleet document {"devices": [...]}. 0, or -1 for a
 * malformed document (then nothing is added; the reason goes to stderr).
 * The devices already there at other addresses or ports stay as they are,
 * with everything clients changed on them: this is the way to add devices
 * without replacing the others, also on a vexio-devsim that other
 * programs use (which prints a line for every such call). A device with
 * the address and port of a known one replaces it, its state starting
 * anew; logins held on the replaced device stay valid.
 *
 * Device keys: "address" (text) and "port" (1..65535) are required; optional
 * are "users" ([{"name", "password"}], default none), "serial" (text of at
 * most 48 bytes, default ""), "channels" (default 1), "alarmInputs",
 * "alarmOutputs", "disks", "deviceType" (0..255, default 0), "model" (text),
 * "softwareVersion" (default 5), "structuredConfig" and "secondLoginOnly"
 * (true/false, default false), "channelNames" (array of texts). Unknown
 * keys are ignored; a key of the wrong type, a number out of range, an
 * empty address or a user name listed twice makes the document malformed. */
TR_API int TR_CALL TRSIM_AddDevices(const char* fleetJson);

/* As TRSIM_AddDevices, from a file; -1 also when the file cannot be read. */
TR_API int TR_CALL TRSIM_LoadFleetFile(const char* path);

/* The next `times` calls of the SDK operation named `operation` (a TR_ name)
 * fail with `sdkError`: handle or result 0 (a void operation does nothing),
 * TR_GetLastError answers the number, and TR_Login/TR_LoginEx set their
 * error value to a non-negative reason. Replaces an earlier injection for
 * that operation; times 0 cancels it. 0, or -1 for an unknown name or a
 * negative count. */
TR_API int TR_CALL TRSIM_FailNext(const char* operation, unsigned int sdkError, int times);

/* Calls of that operation since the last reset, failed calls included;
 * -1 for an unknown name. */
TR_API int TR_CALL TRSIM_CallCount(const char* operation);

/* The next `times` calls of the SDK operation named `operation` that
 * succeed report `length` as their returned length instead of the length
 * of what they wrote; the data they write stays the device's. The
 * operations with a returned length: TR_GetDevConfig (*lpBytesReturned),
 * TR_GetPtzOptAttr, TR_ParseData, TR_QueryDevState, TR_QuerySystemInfo,
 * TR_QueryChannelName (the bytes of its names: *nChannelCount is that
 * length divided by TR_CHANNEL_NAME_SLOT), TR_QueryRecordState,
 * TR_QueryRemotDevState and TR_SearchDevices. Replaces an earlier one for
 * that operation; times 0 cancels it; TRSIM_Reset forgets them all. As
 * with TRSIM_FailNext, this stays with the calls made in this process, also
 * with devsim as the link. 0, or -1 for an unknown name, an operation
 * without a returned length or a negative count. */
TR_API int TR_CALL TRSIM_ReturnLengthNext(const char* operation, unsigned int length, int times);

/* Drop every login on the device at address:port, as when the link to it
 * breaks: each of them becomes invalid and the disconnect callback of
 * TR_Init runs for each, on an SDK thread. The device stays in the fleet and
 * accepts new logins. Against devsim it returns once this client has seen
 * the drop (at most 2 s). Returns how many logins were dropped, -1 for a null
 * address. */
TR_API int TR_CALL TRSIM_Disconnect(const char* address, int port);

/* Wait until every callback already scheduled has been delivered: 0, or -1
 * when that did not happen within timeoutMs (also when TR_Cleanup dropped
 * them, when timeoutMs is negative, or when called from inside a callback,
 * which cannot wait for itself). 0 at once when the SDK is not initialised. */
TR_API int TR_CALL TRSIM_WaitIdle(int timeoutMs);

/* ==== logins and sessions ============================================== */
/* The login handles of this process's SDK. */
typedef struct TRSIM_LOGIN_STATS {
    uint64_t qwLogins;        /* 0: handles TR_Login / TR_LoginEx handed out since the process started */
    uint64_t qwLogouts;       /* 8: TR_Logout calls that ended a held handle */
    uint32_t dwHeld;          /* 16: handles held now: established, still being answered, or lost
                                 and waiting for the automatic reconnect (each needs TR_Logout) */
    uint32_t dwReconnecting;  /* 20: of the held handles, those lost and waiting */
} TRSIM_LOGIN_STATS;
TR_STATIC_ASSERT(sizeof(TRSIM_LOGIN_STATS) == 24, "TRSIM_LOGIN_STATS is 24 bytes");
TR_STATIC_ASSERT(offsetof(TRSIM_LOGIN_STATS, dwHeld) == 16, "held at 16");

/* Fill *stats. A handle the device dropped while no automatic reconnect
 * was registered is no longer held (and was not logged out). TR_Cleanup
 * ends every held handle. 0, or -1 for a null stats. */
TR_API int TR_CALL TRSIM_LoginStats(TRSIM_LOGIN_STATS* stats);

/* Logins the devices hold now, of every client: the devices of this
 * process, or with devsim as the link the devices of devsim (whose
 * connections' logins end when a client's connection closes). -1 when
 * devsim cannot be reached. */
TR_API int TR_CALL TRSIM_SessionCount(void);

/* ==== events ============================================================ */
/* The device at address:port sends the alarm message (command and buffer as
 * the SDK's message callback receives them, see the TR_ alarm commands of
 * trnetsdk.h) to every listening login it holds. Delivery is asynchronous,
 * on an SDK thread, each login with a copy of the buffer of its own.
 * Returns how many logins it reached (0 for an unknown device), -1 for a
 * null address or a null buffer with a non-zero length.
 *
 * Fleet keys of a device for alarms: "alarmScenario", alarms the device sends
 * on its own, again and again: [{"alarm": "motion", "channel": 2,
 * "everyMs": 4000}, ...] with "alarm" one of "motion", "videoLoss",
 * "shelter", "crossLine", "crossRegion" (a channel, from 1), "alarmInput" (an
 * alarm input, from 1) and "diskFull" (no channel); "everyMs" from 10 to
 * 3600000, the first sending that long after the device was added. A
 * device's alarm outputs start off and keep their states across logins. */
TR_API int TR_CALL TRSIM_PushAlarm(const char* address, int port, unsigned int command, const void* buffer,
                                   unsigned int length);

/** Most bytes of an alarm message in a TRSIM_ALARM record: the largest
 *  buffer of the TR_ alarm commands (TR_ALARM_RECORD_FAILED's) fits. */
#define TRSIM_ALARM_BYTES 64
/** Most alarm messages one TRSIM_PushAlarms call takes. */
#define TRSIM_MAX_PUSHED_ALARMS 4096

#pragma pack(push, 1)
/** One alarm message of a TRSIM_PushAlarms batch (88 bytes). */
typedef struct TRSIM_ALARM {
    char szAddress[16];                  /**< 0: the device's dotted IPv4 address, NUL-terminated */
    uint16_t wPort;                      /**< 16: the device's port, 1..65535 */
    uint16_t wLength;                    /**< 18: bytes of byBuffer the message has, 0..TRSIM_ALARM_BYTES */
    uint32_t dwCommand;                  /**< 20: the TR_ alarm command */
    uint8_t byBuffer[TRSIM_ALARM_BYTES]; /**< 24: the message's buffer (its first wLength bytes) */
} TRSIM_ALARM;
#pragma pack(pop)
TR_STATIC_ASSERT(sizeof(TRSIM_ALARM) == 88, "TRSIM_ALARM is 88 bytes");
TR_STATIC_ASSERT(offsetof(TRSIM_ALARM, wPort) == 16, "port at 16");
TR_STATIC_ASSERT(offsetof(TRSIM_ALARM, wLength) == 18, "length at 18");
TR_STATIC_ASSERT(offsetof(TRSIM_ALARM, dwCommand) == 20, "command at 20");
TR_STATIC_ASSERT(offsetof(TRSIM_ALARM, byBuffer) == 24, "buffer at 24");

/** Push `count` alarm messages at once, each as TRSIM_PushAlarm pushes one,
 * in their order (a login hears the messages of its device in that order).
 * With devsim as the link the whole batch is one control request.
 * Returns how many logins the messages reached, all of them together; 0 for
 * a count of 0. -1, with nothing pushed, for null alarms with a count above
 * 0, a count below 0 or above TRSIM_MAX_PUSHED_ALARMS, a record whose address
 * has no NUL within szAddress, whose port is 0 or whose wLength is above
 * TRSIM_ALARM_BYTES; -1 also when devsim cannot be reached. */
TR_API int TR_CALL TRSIM_PushAlarms(const TRSIM_ALARM* alarms, int count);

/* ==== media ============================================================= */
/* Fleet keys of a device for media: "fps" (1..60, default 25) and
 * "bitrateKbps" (16..20000, default 1024) of its live streams and
 * recordings; "video": "h264" (the default) or "filler", what the stream data
 * carries (below); "records": the recordings, an array of
 * {"channel": 1, "start": "2026-12-01 08:00:00", "end": "2026-12-01 09:00:00",
 *  "type": 0, "sizeKB": 2048, "name": "..."} (channel counted from 1, local
 * times, the SDK file type, the size in kilobytes, a name of at most 127
 * bytes; type, sizeKB and name are optional). Without "records" a device
 * records every channel continuously in files of one hour over the last
 * three days.
 *
 * Every live and playback packet starts with this header, so that a reader
 * can tell lost, repeated or reordered packets. Stream data packets (data
 * type 0) of one stream carry the sequence numbers 0, 1, 2, ... in order;
 * the packets of other data types count on their own.
 *
 * After the header, a stream data packet carries one H.264 access unit
 * (Annex B byte stream) of a moving test pattern showing the channel number:
 * main stream (and playback) 640x360, sub-stream 320x180, at the device's
 * frame rate, a key frame (with its parameter sets) each second and when one
 * is asked for, its header flagged TRSIM_PACKET_KEY_FRAME. The payloads of a
 * stream, one after the other, are a stream that H.264 players read. The
 * pictures are encoded once per process for each channel, stream kind and
 * frame rate, when a stream first needs them (in vexio-devsim the first
 * channels' at start-up), the same for every device; the device's bit rate
 * does not change them. A device with "video": "filler" sends filler bytes
 * instead: bitrateKbps / fps per packet, four times that for a key frame.
 * A snapshot (TR_SnapPictureToFile) is the same pattern, as the channel's
 * video shows it at each key frame. */
#pragma pack(push, 1)
typedef struct TRSIM_PACKET_HEADER {
    uint32_t dwMagic;            /* TRSIM_PACKET_MAGIC */
    uint32_t dwChannel;          /* counted from 0 */
    uint64_t qwSequence;         /* 8 */
    uint64_t qwTimeMs;           /* 16: stream time: ms since the stream's start (live) or since
                                    the start of the played span (playback) */
    uint32_t dwPayloadLength;    /* 24: bytes after the header */
    uint32_t dwFlags;            /* 28: TRSIM_PACKET_KEY_FRAME */
} TRSIM_PACKET_HEADER;
#pragma pack(pop)
TR_STATIC_ASSERT(sizeof(TRSIM_PACKET_HEADER) == 32, "packet header is 32 bytes");
TR_STATIC_ASSERT(offsetof(TRSIM_PACKET_HEADER, qwSequence) == 8, "sequence at 8");
TR_STATIC_ASSERT(offsetof(TRSIM_PACKET_HEADER, qwTimeMs) == 16, "time at 16");
TR_STATIC_ASSERT(offsetof(TRSIM_PACKET_HEADER, dwFlags) == 28, "flags at 28");
#define TRSIM_PACKET_MAGIC      0x50534D54u  /* "TMSP" in memory order */
#define TRSIM_PACKET_KEY_FRAME  0x1u

/* What the device has delivered on live streams of that channel (counted
 * from 1) since the last reset: stream data packets (data type 0) and their
 * bytes, headers included. A packet counts once it was handed to the
 * application's data callback. 0, or -1 for an unknown device or a null
 * output. */
TR_API int TR_CALL TRSIM_StreamStats(const char* address, int port, int channel, unsigned long long* packetsSent,
                                     unsigned long long* bytesSent);

/* ==== configuration ===================================================== */
/* Each device keeps one model of its configuration, seen through the binary
 * commands (TR_GetDevConfig / TR_SetDevConfig, TR_GetConfig / TR_SetConfig)
 * and the structured documents (TR_GetNewDevConfig / TR_SetNewDevConfig);
 * a fact that both views hold is the same fact (a channel renamed through
 * TR_DEV_CHANNELCFG reads back through "ChannelTitle").
 *
 * Fleet keys of a device for configuration: "name" (device name, default
 * ""), "audioChannels" (0..255, default 0), "structuredConfig" (true: the
 * device takes the structured calls; older devices refuse them), and
 * "config": facts of the model to start from, as
 *   {"device": {"Net": {"HttpPort": 8080}}, "channels": [{"Video": {"Hue": 40}}]}
 * Every fact named must exist in the model with a value of the same kind
 * (number, text, true/false); a null channel entry keeps that channel as it
 * is.
 *
 * Documents (members and their kinds; texts UTF-8):
 *   "ChannelTitle" (per channel): {"Name": text}
 *   "Network" (device-wide, channel -1): {"DeviceName": text, "Domain": text}
 *
 * The model's facts (paths as "config" names them):
 *   device.System: SoftwareVersion, SoftwareBuildDate, DspSoftwareVersion,
 *     DspSoftwareBuildDate, PanelVersion, PanelSoftwareBuildDate,
 *     HardwareVersion, SerialNumber, DeviceType, VideoInputs, AudioInputs,
 *     AudioChannels, AlarmInputs, AlarmOutputs, NetworkInterfaces,
 *     OverwriteWhenFull, DaylightSaving (true/false), DeviceNumber,
 *     DateFormat, TimeFormat                               (TR_DEV_DEVICECFG)
 *   device.Net: TcpPort, UdpPort, HttpPort, Ethernet {Address, SubnetMask,
 *     Gateway, InterfaceType, MacAddress}, AlarmHost {Address, Port},
 *     Multicast {Address}, PPPoE {Enable, Address, User, Password}
 *                                         (TR_DEV_NETCFG, with Network.DeviceName)
 *   device.Serial: RS232FunctionCount                        (TR_DEV_COMMCFG)
 *   channel.Video: Brightness, Contrast, Saturation, Hue, TimeOverlay and
 *     TitleOverlay {Show, Left, Top, Right, Bottom, (time only) Option}
 *                                   (TR_DEV_CHANNELCFG, with ChannelTitle.Name)
 *   channel.Decoder: DataBits, StopBits, Parity, BaudIndex, Address
 *                                             (TR_DEV_COMMCFG, channels 1..16)
 *
 * The control calls below work before TR_Init and without a login, and are
 * not SDK calls (TRSIM_CallCount does not count them). */

/* The device's binary view as the device holds it: the structure of a
 * command (of either configuration interface) for the channel (counted from
 * 0, or -1), `size` its exact size. 0, or -1 for an unknown device, command,
 * channel or size. */
TR_API int TR_CALL TRSIM_GetDevConfig(const char* address, int port, unsigned int command, int channel, void* buffer,
                                      unsigned int size);
TR_API int TR_CALL TRSIM_SetDevConfig(const char* address, int port, unsigned int command, int channel,
                                      const void* buffer, unsigned int size);

/* The device's structured view, whatever the device's kind: the document's
 * text (NUL-terminated), or a text whose members replace the device's. 0, or
 * -1 for an unknown device or name, a text too long for the buffer, or a
 * malformed text. */
TR_API int TR_CALL TRSIM_GetNewDevConfig(const char* address, int port, const char* name, int channel, char* text,
                                         unsigned int size);
TR_API int TR_CALL TRSIM_SetNewDevConfig(const char* address, int port, const char* name, int channel,
                                         const char* text);

/* Network services, accounts, clock and power (sim_config_net.cpp,
 * sim_net_ops.cpp):
 *   Documents: "DNS" (device-wide): {"Primary": text, "Secondary": text};
 *   "DDNS" (device-wide): {"Servers": [{"Enable": true/false, "Type",
 *   "Address", "Port", "Domain", "User", "Password", "Alias", "KeepAlive"},
 *   ... 10 entries]}; "NTP" (device-wide): {"Enable", "Port", "Address",
 *   "Domain", "AddressType", "UpdatePeriod", "TimeZone"}.
 *   Facts: device.DNS (TR_DEV_DNS_CFG), device.DDNS with ServerCount and
 *   Servers[0..9] (also Id) (TR_DEV_MULTI_DDNS), device.NTP (TR_DEV_NTP_CFG),
 *   channel.ChannelTitle.Name also through NET_EM_CFG_ENCODE_CHANNELTITLE.
 *   Accounts (TR_QueryUserInfoEx / TR_OperateUserInfoEx) are the fleet's
 *   "users", the first in group 1 "admin", the others in group 2 "user".
 *   Fleet key "offSeconds" (0..3600, default 10): how long the device stays
 *   unreachable after TR_ControlDevice switched it off. Each device keeps
 *   its own clock (TR_QueryDeviceTime / TR_SetupDeviceTime), starting at
 *   the machine's local time plus the fleet key "clockOffsetSeconds"
 *   (default 0, at most ten years either way: a drifted clock). Its NTP
 *   client starts off; "config": {"device": {"NTP": {"Enable": 1}}}
 *   switches it on. */

/* From now on the query `operation` ("TR_QueryDevState", "TR_QuerySystemInfo",
 * "TR_QueryChannelName", ...) of that type answers every login of the device
 * with exactly this block and returned length instead of the device's own
 * answer; size 0 removes the fixed answer. TRSIM_Reset, and replacing the
 * device, remove them all. 0, or -1 for an unknown device. */
TR_API int TR_CALL TRSIM_SetQueryAnswer(const char* address, int port, const char* operation, int type,
                                        const void* block, unsigned int size);

/* ==== status ============================================================ */
/* The status queries (TR_QueryDevState disk, SD card, alarm and video-loss
 * types, TR_QueryRecordState, TR_QueryDevInfo camera states) and the LAN
 * search (TR_SearchDevices) answer from the device's state and its
 * configuration model. Fleet keys of a device for status, all optional:
 *   "disks": a count, or [{"capacityMB": 2000000, "freeMB": 1500000,
 *            "state": 2}, ...] (members optional, these defaults; at most
 *            255 disks; "state" 0..255, its low four bits the disk state:
 *            0 unformatted, 1 idle, 2 working, 3 to 15 in error);
 *   "sdCards": the same form, at most 256 cards (default none);
 *   "videoLoss": channels (from 1) whose camera lost its video: their mask
 *            bit is set and their camera reads as not connected;
 *   "failingSnapshots": channels (from 1) whose snapshot fails
 *            (TR_SnapPictureToFile answers TR_ERR_SYSTEM);
 *   "netmask", "gateway" (at most 16 bytes), "mac" (at most 40 bytes): the
 *            first interface's facts of the network configuration (defaults
 *            255.255.255.0, the address with last part 1, a MAC address
 *            made from address and port);
 *   "series": the device type text a search announces (at most 32 bytes;
 *            default the model, else "TR-SIM").
 * An alarm input reads as triggered (1) from the first alarm message that
 * raises it (TRSIM_PushAlarm or the fleet's alarm scenario) on. A channel
 * records while one of its recordings covers the present, always when the
 * device records continuously. */

/* The device at address:port takes newAddress, as after a DHCP renewal: its
 * logins drop (the disconnect callback runs for each), logins to the new
 * address work and the next search announces it. 0, or -1 for an unknown
 * device or an address already taken. */
TR_API int TR_CALL TRSIM_MoveDevice(const char* address, int port, const char* newAddress);
/* ==== PTZ ================================================================ */
/* Fleet keys of a device for PTZ: "ptz": true or false for every channel, or
 * an array of the channels (from 1) that have a head (default: every
 * channel when the model text names a PTZ camera, that is contains "PTZ"
 * or "SD" in any letter case, none otherwise); "location": {"longitude":
 * 0..360, "latitude": 0..180} in degrees as the devices count them (a
 * device with a location answers the GPS query; "DevLocation" holds it or
 * zeros). A head starts at its zero point (pan 0, tilt 0, zoom 1), moves
 * while a move command runs (faster with a higher speed, at least one step
 * for every start) and keeps its presets (1..255, named "Preset N"), eight
 * cruise routes of 16 positions each ("PtzTour"), auto pan, lamp, light and
 * tracks. Elapsed time is taken from the system's monotonic clock when
 * the head is asked. */

/* One PTZ call as the device received it. */
typedef struct TRSIM_PTZ_CALL {
    int32_t channel;    /* as the SDK counts it */
    uint32_t command;
    int32_t p1, p2, p3;
    uint32_t stop;
    uint32_t extended;  /* 1 for TR_PTZControlEx, 0 for TR_PTZControl */
} TRSIM_PTZ_CALL;

/* The PTZ calls the device received since the last reset (refused ones
 * included), oldest first, at most `max` copied into `calls` (may be NULL
 * with max 0); returns how many there were in all, -1 for an unknown
 * device. */
TR_API int TR_CALL TRSIM_PtzCalls(const char* address, int port, TRSIM_PTZ_CALL* calls, int max);

/* The head's position as the exact go-to and the location state count it
 * (pan and tilt in tenths of a degree, zoom step), channel as the SDK counts
 * it; 0, or -1 for an unknown device, a channel without a head or a null
 * output. */
TR_API int TR_CALL TRSIM_PtzPosition(const char* address, int port, int channel, int* pan, int* tilt, int* zoom);
/* ==== configuration: device information, encoding and picture ========== */
/* Fleet keys of a device (optional):
 *   "talkFormats": the format numbers that TR_QueryDevState type
 *     TR_DEVSTATE_TALK_FORMATS lists, in order (at most 64, each 0..255;
 *     default [4]);
 *   "dst": the daylight-saving period, {"enable": true, "type": 1,
 *     "begin": {"month": 3, "week": -1, "weekday": 0, "hour": 2, "minute": 0},
 *     "end": {...}} with "type" 0 (by date: "day", "month") or 1 (by week:
 *     "week" 1..4 or -1 for the last, "weekday" 0 Sunday .. 6); every key
 *     optional (default: off, by week, last Sunday of March 02:00 to the last
 *     Sunday of October 03:00). "enable" is device.System.DaylightSaving.
 * TR_QueryDevState type TR_DEVSTATE_CHANNEL_COUNT answers the device's video
 * channels and "audioChannels".
 *
 * Documents (per channel):
 *   "Encode": {"MainFormat": {...}, "ExtraFormat": {...}}, each stream with
 *     VideoEnable (true/false), Compression, FrameRate, BitRateControl (0
 *     constant, 1 variable), BitRate (kbit/s), IFrameInterval, EncodeMode,
 *     Width, Height; the same facts as stMainEncode / stExtraEncode of
 *     TR_DEV_CHANNELCFG. Defaults from "fps" and "bitrateKbps".
 *   "VideoColor": {"Count": 2, "Periods": [{"Enable", "BeginHour",
 *     "BeginMinute", "BeginSecond", "EndHour", "EndMinute", "EndSecond",
 *     "Brightness", "Contrast", "Saturation", "Hue", "Mode"}, ... 24]}; the
 *     colours of period 0 are the colours of TR_DEV_CHANNELCFG.
 *
 * The model's further facts:
 *   device.Dst: Type, Begin and End {Year, Month, Hour, Minute, Week,
 *     Weekday, Day}                                          (TR_DEV_DST_CFG)
 *   channel.Osd.Items[0..7]: Foreground, Background, X, Y, Aux1, Aux2,
 *     Show (true/false), Text                           (TR_DEV_VIDEO_OSD_CFG)
 *   channel.Encode, channel.VideoColor: the documents above. */
/* ==== devices over the network ========================================== */
/* Reach the devices of a vexio-devsim process instead of the ones in this
 * process: controlAddress is devsim's control port, "ADDRESS:PORT" (a
 * dotted IPv4 address). From then on every login opens a TCP connection to
 * its device's address and port, and the control calls of this header are
 * answered by devsim (call counts and injected failures stay with this
 * process: they count the SDK calls made here). NULL or "" goes back to the
 * devices in this process. Logins held on the link left behind are
 * reported through the disconnect callback. The environment variable
 * TRSIM_DEVSIM=ADDRESS:PORT makes the same choice at the SDK's first use
 * (TR_Init or a control call); TRSIM_KEEPALIVE_MS (20..60000, default 1000)
 * sets the keep-alive interval: a device silent for three intervals counts
 * as disconnected. 0, or -1 when devsim does not answer there (the reason
 * goes to stderr). Over the link an SDK call whose device does not answer in time fails
 * with TR_ERR_TIMEOUT, and one on a broken link with TR_ERR_NETWORK. */
TR_API int TR_CALL TRSIM_Connect(const char* controlAddress);

#ifdef __cplusplus
}
#endif

#endif /* TRSIM_H */
