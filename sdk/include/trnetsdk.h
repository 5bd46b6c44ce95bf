/*
 * trnetsdk: client API of the Toria network SDK (stand-in implementation).
 *
 * Conventions:
 *  - Handles are 64-bit; 0 means failure / none.
 *  - TR_BOOL results: non-zero is success, 0 is failure.  TR_LogOpen and the
 *    listen calls succeed only when they return exactly 1.
 *  - After a failure TR_GetLastError() answers the calling thread's SDK error
 *    (each thread has its own; a successful call leaves it as it was).
 *  - Every operation except TR_Init, TR_GetLastError and the conversions
 *    TR_ParseData and TR_PacketData fails with TR_ERR_NOINIT before TR_Init
 *    and after TR_Cleanup.
 *  - Handles are never reused within a process run.
 *  - Callbacks are always invoked on threads owned by the SDK.
 *  - Structures are packed; their sizes are part of the ABI and checked below.
 */
#ifndef TRNETSDK_H
#define TRNETSDK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(TRNETSDK_BUILD)
#    define TR_API __declspec(dllexport)
#  else
#    define TR_API __declspec(dllimport)
#  endif
#  define TR_CALL __stdcall
#else
#  define TR_API __attribute__((visibility("default")))
#  define TR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int TR_BOOL;
typedef int64_t TR_HANDLE;

/* ---- error numbers --------------------------------------------------- */
#define TR_NOERROR              0x00000000u
#define TR_ERR_NOINIT           0x80000001u
#define TR_ERR_PARAM            0x80000002u
#define TR_ERR_SYSTEM           0x80000003u  /* a thread or file could not be had */
#define TR_ERR_INVALID_HANDLE   0x80000004u
#define TR_ERR_NOT_SUPPORTED    0x80000005u
#define TR_ERR_PASSWORD         0x80000064u
#define TR_ERR_USER             0x80000065u
#define TR_ERR_TIMEOUT          0x80000068u
#define TR_ERR_CHANNEL          0x80000069u
#define TR_ERR_CONNECT          0x8000006Bu
#define TR_ERR_NETWORK          0x8000006Cu
#define TR_ERR_BUSY             0x8000006Eu

/* ---- structures ------------------------------------------------------ */
#pragma pack(push, 1)

/* Device information returned by TR_Login (53 bytes). */
typedef struct TR_DEVICEINFO {
    char    sSerialNumber[48];
    uint8_t byAlarmInPortNum;
    uint8_t byAlarmOutPortNum;
    uint8_t byDiskNum;
    uint8_t byDVRType;
    uint8_t byChanNum;
} TR_DEVICEINFO;

/* Extended device information returned by TR_LoginEx (100 bytes). */
typedef struct TR_DEVICEINFO_EX {
    char     sSerialNumber[48];
    uint32_t dwAlarmInPortNum;   /* 48 */
    uint32_t dwAlarmOutPortNum;  /* 52 */
    uint32_t dwDiskNum;          /* 56 */
    uint32_t dwDVRType;          /* 60 */
    uint8_t  byReserved1[5];     /* 64 */
    uint8_t  byChanNum;          /* 69 */
    uint8_t  byReserved2[30];    /* 70 */
} TR_DEVICEINFO_EX;

/* SDK log settings (312 bytes); dwSize must hold 312. */
typedef struct TR_LOG_SET {
    uint32_t dwSize;
    uint32_t dwLogLevel;         /* 0: default */
    char     szLogPath[260];     /* empty: SDK default location */
    uint8_t  byReserved[44];
} TR_LOG_SET;

#pragma pack(pop)

#ifdef __cplusplus
#  define TR_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#  define TR_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
TR_STATIC_ASSERT(sizeof(TR_DEVICEINFO) == 53, "TR_DEVICEINFO is 53 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEVICEINFO, byChanNum) == 52, "byChanNum at 52");
TR_STATIC_ASSERT(sizeof(TR_DEVICEINFO_EX) == 100, "TR_DEVICEINFO_EX is 100 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEVICEINFO_EX, dwAlarmInPortNum) == 48, "alarm inputs at 48");
TR_STATIC_ASSERT(offsetof(TR_DEVICEINFO_EX, dwDVRType) == 60, "device type at 60");
TR_STATIC_ASSERT(offsetof(TR_DEVICEINFO_EX, byChanNum) == 69, "channels at 69");
TR_STATIC_ASSERT(sizeof(TR_LOG_SET) == 312, "TR_LOG_SET is 312 bytes");

/* ---- callbacks (all run on SDK threads) ------------------------------ */
typedef void (TR_CALL *fDisConnect)(TR_HANDLE lLoginID, const char* pchDVRIP, int nDVRPort, void* pUser);
typedef void (TR_CALL *fHaveReConnect)(TR_HANDLE lLoginID, const char* pchDVRIP, int nDVRPort, void* pUser);
typedef int  (TR_CALL *fMessCallBack)(unsigned int lCommand, TR_HANDLE lLoginID, char* pBuf, unsigned int dwBufLen,
                                      const char* pchDVRIP, int nDVRPort, void* pUser);

/* ---- library --------------------------------------------------------- */
/* TR_Init while initialised succeeds and only replaces the disconnect
 * callback. TR_Cleanup ends every login, drops the callbacks not yet
 * delivered and waits for the one running: no callback runs after it
 * returns (it may be called from inside a callback). TR_LogOpen needs
 * dwSize == 312; with szLogPath set the SDK appends its log to that file,
 * otherwise it writes no log at all. */
TR_API TR_BOOL      TR_CALL TR_Init(fDisConnect cbDisConnect, void* pUser);
TR_API void         TR_CALL TR_Cleanup(void);
TR_API void         TR_CALL TR_SetDVRMessCallBack(fMessCallBack cbMessage, void* pUser);
TR_API void         TR_CALL TR_SetAutoReconnect(fHaveReConnect cbAutoConnect, void* pUser);
TR_API TR_BOOL      TR_CALL TR_LogOpen(const TR_LOG_SET* pLogInfo);
TR_API TR_BOOL      TR_CALL TR_LogClose(void);
TR_API unsigned int TR_CALL TR_GetLastError(void);

/* ---- logins ---------------------------------------------------------- */
/* First login method. *error receives 0 on success, a non-negative reason
 * on failure (the SDK error number with bit 31 cleared), or -1 when the
 * device only accepts the second login method. lpDeviceInfo and error may be
 * NULL. The device information is written on success only. */
TR_API TR_HANDLE TR_CALL TR_Login(const char* pchDVRIP, unsigned short wDVRPort, const char* pchUserName,
                                  const char* pchPassword, TR_DEVICEINFO* lpDeviceInfo, int* error);
/* Second login method. nSpecCap and pCapParam are reserved (0, NULL).
 * *error as for TR_Login, never -1. */
TR_API TR_HANDLE TR_CALL TR_LoginEx(const char* pchDVRIP, unsigned short wDVRPort, const char* pchUserName,
                                    const char* pchPassword, int nSpecCap, void* pCapParam,
                                    TR_DEVICEINFO_EX* lpDeviceInfo, int* error);
TR_API TR_BOOL   TR_CALL TR_Logout(TR_HANDLE lLoginID);
/* The device accepts the request; the login stays valid until the link to
 * the device drops. */
TR_API TR_BOOL   TR_CALL TR_RebootDevice(TR_HANDLE lLoginID);

/* ==== events: alarm listening, device state, alarm outputs ============= */
/* Alarm messages reach the message callback of TR_SetDVRMessCallBack for
 * every login that listens (TR_StartListen or TR_StartListenEx) until
 * TR_StopListen, logout or disconnect. lCommand names the message; pBuf
 * holds dwBufLen bytes of the layout listed with it, valid only during the
 * call. */
#define TR_COMM_ALARM                   0x1100  /* TR_CLIENT_STATE */
#define TR_SHELTER_ALARM                0x1101  /* one flag byte per channel */
#define TR_DISK_FULL_ALARM              0x1102  /* uint32: non-zero when a disk is full */
#define TR_DISK_ERROR_ALARM             0x1103  /* uint32: bit b set when disk b+1 failed */
#define TR_ALARM_ALARM_EX               0x2101  /* one flag byte per alarm input */
#define TR_MOTION_ALARM_EX              0x2102  /* one flag byte per channel */
#define TR_VIDEOLOST_ALARM_EX           0x2103  /* one flag byte per channel */
#define TR_SHELTER_ALARM_EX             0x2104  /* one flag byte per channel */
#define TR_DISKFULL_ALARM_EX            0x2106  /* one byte: 1 when a disk is full */
#define TR_DISKERROR_ALARM_EX           0x2107  /* one flag byte per disk */
#define TR_PANORAMA_SWITCH_ALARM_EX     0x2111  /* 16 flag bytes, one per channel */
#define TR_LOSTFOCUS_ALARM_EX           0x2112  /* 16 flag bytes, one per channel */
#define TR_HEARTBEAT_ALARM_EX           0x211D  /* keep-alive of the alarm link, no content */
#define TR_ALARM_RECORD_FAILED          0x2164  /* TR_RECORD_FAILED_INFO */
#define TR_EVENT_CROSSLINE_DETECTION    0x2188  /* TR_CROSSLINE_INFO */
#define TR_EVENT_CROSSREGION_DETECTION  0x2189  /* TR_CROSSREGION_INFO */
#define TR_EVENT_IVS_CROSSLINEDETECTION   2     /* TR_IVS_CROSSLINE_INFO */
#define TR_EVENT_IVS_CROSSREGIONDETECTION 3     /* TR_IVS_CROSSREGION_INFO */

/* Flag bytes are 1 while the alarm holds and 0 otherwise. */
#define TR_ALARM_FLAGS 16

#pragma pack(push, 1)

/* TR_COMM_ALARM: the state of the device's alarms (56 bytes). */
typedef struct TR_CLIENT_STATE {
    uint8_t byReserved[8];
    uint8_t byAlarmIn[TR_ALARM_FLAGS];     /* 8: per alarm input */
    uint8_t byMotion[TR_ALARM_FLAGS];      /* 24: per channel */
    uint8_t byVideoLost[TR_ALARM_FLAGS];   /* 40: per channel */
} TR_CLIENT_STATE;

/* TR_ALARM_RECORD_FAILED (64 bytes). */
typedef struct TR_RECORD_FAILED_INFO {
    uint32_t dwSize;
    int32_t  nChannelID;                   /* 4: counted from 0 */
    uint8_t  byReserved[56];
} TR_RECORD_FAILED_INFO;

/* TR_EVENT_CROSSLINE_DETECTION (64 bytes). */
typedef struct TR_CROSSLINE_INFO {
    uint32_t dwSize;
    int32_t  nChannelID;                   /* 4: counted from 0 */
    uint8_t  byReserved[56];
} TR_CROSSLINE_INFO;

/* TR_EVENT_CROSSREGION_DETECTION (64 bytes). */
#define TR_CROSSREGION_ENTER 1
#define TR_CROSSREGION_LEAVE 2
typedef struct TR_CROSSREGION_INFO {
    uint32_t dwSize;
    int32_t  nChannelID;                   /* 4: counted from 0 */
    uint8_t  byReserved[52];
    uint32_t dwAction;                     /* 60: TR_CROSSREGION_*, 0 when neither */
} TR_CROSSREGION_INFO;

/* TR_EVENT_IVS_CROSSLINEDETECTION (64 bytes). */
typedef struct TR_IVS_CROSSLINE_INFO {
    int32_t  nChannelID;                   /* 0: counted from 0 */
    uint8_t  byReserved[60];
} TR_IVS_CROSSLINE_INFO;

/* TR_EVENT_IVS_CROSSREGIONDETECTION (1096 bytes). */
#define TR_IVS_DIRECTION_ENTER 0
#define TR_IVS_DIRECTION_LEAVE 1
typedef struct TR_IVS_CROSSREGION_INFO {
    int32_t  nChannelID;                   /* 0: counted from 0 */
    uint8_t  byReserved[1085];
    uint8_t  bDirection;                   /* 1089: TR_IVS_DIRECTION_* */
    uint8_t  byReserved2[6];
} TR_IVS_CROSSREGION_INFO;

/* TR_DEVSTATE_TYPE answer (1004 bytes). */
typedef struct TR_DEV_TYPE_INFO {
    uint8_t byReserved[49];
    char    szDevType[64];                 /* 49: model text, NUL-terminated */
    uint8_t byReserved2[891];
} TR_DEV_TYPE_INFO;

/* One alarm output (4 bytes). */
typedef struct TR_ALARM_CONTROL {
    uint16_t index;                        /* counted from 0 */
    uint16_t state;                        /* 0 off, 1 on */
} TR_ALARM_CONTROL;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_CLIENT_STATE) == 56, "TR_CLIENT_STATE is 56 bytes");
TR_STATIC_ASSERT(offsetof(TR_CLIENT_STATE, byAlarmIn) == 8, "alarm inputs at 8");
TR_STATIC_ASSERT(offsetof(TR_CLIENT_STATE, byMotion) == 24, "motion at 24");
TR_STATIC_ASSERT(offsetof(TR_CLIENT_STATE, byVideoLost) == 40, "video loss at 40");
TR_STATIC_ASSERT(sizeof(TR_RECORD_FAILED_INFO) == 64, "TR_RECORD_FAILED_INFO is 64 bytes");
TR_STATIC_ASSERT(offsetof(TR_RECORD_FAILED_INFO, nChannelID) == 4, "record-failed channel at 4");
TR_STATIC_ASSERT(sizeof(TR_CROSSLINE_INFO) == 64, "TR_CROSSLINE_INFO is 64 bytes");
TR_STATIC_ASSERT(offsetof(TR_CROSSLINE_INFO, nChannelID) == 4, "line-crossing channel at 4");
TR_STATIC_ASSERT(sizeof(TR_CROSSREGION_INFO) == 64, "TR_CROSSREGION_INFO is 64 bytes");
TR_STATIC_ASSERT(offsetof(TR_CROSSREGION_INFO, nChannelID) == 4, "region channel at 4");
TR_STATIC_ASSERT(offsetof(TR_CROSSREGION_INFO, dwAction) == 60, "region action at 60");
TR_STATIC_ASSERT(sizeof(TR_IVS_CROSSLINE_INFO) == 64, "TR_IVS_CROSSLINE_INFO is 64 bytes");
TR_STATIC_ASSERT(sizeof(TR_IVS_CROSSREGION_INFO) == 1096, "TR_IVS_CROSSREGION_INFO is 1096 bytes");
TR_STATIC_ASSERT(offsetof(TR_IVS_CROSSREGION_INFO, bDirection) == 1089, "region direction at 1089");
TR_STATIC_ASSERT(sizeof(TR_DEV_TYPE_INFO) == 1004, "TR_DEV_TYPE_INFO is 1004 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_TYPE_INFO, szDevType) == 49, "model text at 49");
TR_STATIC_ASSERT(sizeof(TR_ALARM_CONTROL) == 4, "TR_ALARM_CONTROL is 4 bytes");

/* Alarm listening of a login; the three calls succeed only with exactly 1.
 * TR_StartListenEx needs a device software version of 5 or above (older
 * devices answer TR_ERR_NOT_SUPPORTED); TR_StartListen works with every
 * device. Listening is counted: a login listens while it has more starts
 * than stops. Stopping a login that does not listen succeeds. */
TR_API TR_BOOL TR_CALL TR_StartListen(TR_HANDLE lLoginID);
TR_API TR_BOOL TR_CALL TR_StartListenEx(TR_HANDLE lLoginID);
TR_API TR_BOOL TR_CALL TR_StopListen(TR_HANDLE lLoginID);

/* Device state. nType selects the answer written to pBuf:
 *   TR_DEVSTATE_SOFTWARE  int32 software version (4 bytes)
 *   TR_DEVSTATE_TYPE      TR_DEV_TYPE_INFO (1004 bytes)
 *   TR_DEVSTATE_ONLINE    int32: 1 while the device answers (4 bytes)
 * nBufLen must hold the answer (else TR_ERR_PARAM); *pRetLen gets its
 * length. Other types fail with TR_ERR_NOT_SUPPORTED. waittime in ms. */
#define TR_DEVSTATE_SOFTWARE  8
#define TR_DEVSTATE_TYPE      15
#define TR_DEVSTATE_ONLINE    53
TR_API TR_BOOL TR_CALL TR_QueryDevState(TR_HANDLE lLoginID, int nType, char* pBuf, int nBufLen, int* pRetLen,
                                        int waittime);

/* IO control. TR_IO_ALARM_OUT switches alarm outputs: pState holds
 * nStateLen / 4 TR_ALARM_CONTROL entries, each with an index below the
 * device's alarm-output count and a state of 0 or 1 (else TR_ERR_PARAM and
 * nothing changes). The device keeps the states of its outputs.
 * TR_QueryIOControlState reads them: with a null pState *nIOCount gets the
 * number of outputs; otherwise the entries of outputs 0, 1, ... are written,
 * as many as maxlen bytes hold, and *nIOCount gets how many were written.
 * Other types fail with TR_ERR_NOT_SUPPORTED. waittime in ms. */
#define TR_IO_ALARM_OUT 2
TR_API TR_BOOL TR_CALL TR_IOControl(TR_HANDLE lLoginID, int emType, void* pState, int nStateLen);
TR_API TR_BOOL TR_CALL TR_QueryIOControlState(TR_HANDLE lLoginID, int emType, void* pState, int maxlen,
                                              int* nIOCount, int waittime);

/* ==== media: live streams, records, playback, snapshots, talk ========== */
#pragma pack(push, 1)

/* Local time of the device (24 bytes). */
typedef struct TR_TIME {
    uint32_t dwYear;
    uint32_t dwMonth;
    uint32_t dwDay;
    uint32_t dwHour;
    uint32_t dwMinute;
    uint32_t dwSecond;
} TR_TIME;

/* One recorded file, as TR_FindNextFile returns it (196 bytes). */
typedef struct TR_RECORDFILE_INFO {
    uint32_t ch;                 /* 0: channel, counted from 0 */
    char     filename[128];      /* 4 */
    uint32_t size;               /* 132: kilobytes */
    TR_TIME  starttime;          /* 136 */
    TR_TIME  endtime;            /* 160 */
    uint32_t driveno;            /* 184 */
    uint32_t startcluster;       /* 188 */
    uint8_t  nRecordFileType;    /* 192: TR_RECORD_* */
    uint8_t  byReserved[3];      /* 193 */
} TR_RECORDFILE_INFO;

/* Snapshot parameters (40 bytes). */
typedef struct TR_SNAP_PARAMS {
    uint32_t Channel;            /* counted from 0 */
    uint32_t Quality;            /* 1 (lowest) .. 6 (best) */
    uint32_t ImageSize;          /* 0: D1 704x576, 1: CIF 352x288, 2: 720p 1280x720 */
    uint32_t mode;               /* 0: one picture */
    uint32_t InterSnap;
    uint32_t CmdSerial;
    uint32_t Reserved[4];
} TR_SNAP_PARAMS;

/* Input of TR_SnapPictureToFile (304 bytes); dwSize must hold 304. */
typedef struct TR_SNAP_IN {
    uint32_t       dwSize;
    TR_SNAP_PARAMS stuParam;     /* 4 */
    char           szFilePath[260]; /* 44: empty: the picture comes back in memory */
} TR_SNAP_IN;

/* Output of TR_SnapPictureToFile (24 bytes); dwSize must hold 24. */
typedef struct TR_SNAP_OUT {
    uint32_t dwSize;
    uint32_t dwReserved;         /* 4 */
    uint8_t* szPicBuf;           /* 8: receive buffer */
    uint32_t dwPicBufLen;        /* 16: its size */
    uint32_t dwPicBufRetLen;     /* 20: length of the picture, filled by the SDK */
} TR_SNAP_OUT;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_TIME) == 24, "TR_TIME is 24 bytes");
TR_STATIC_ASSERT(sizeof(TR_RECORDFILE_INFO) == 196, "TR_RECORDFILE_INFO is 196 bytes");
TR_STATIC_ASSERT(offsetof(TR_RECORDFILE_INFO, filename) == 4, "file name at 4");
TR_STATIC_ASSERT(offsetof(TR_RECORDFILE_INFO, size) == 132, "file size at 132");
TR_STATIC_ASSERT(offsetof(TR_RECORDFILE_INFO, starttime) == 136, "start time at 136");
TR_STATIC_ASSERT(offsetof(TR_RECORDFILE_INFO, endtime) == 160, "end time at 160");
TR_STATIC_ASSERT(offsetof(TR_RECORDFILE_INFO, nRecordFileType) == 192, "file type at 192");
TR_STATIC_ASSERT(sizeof(TR_SNAP_PARAMS) == 40, "TR_SNAP_PARAMS is 40 bytes");
TR_STATIC_ASSERT(sizeof(TR_SNAP_IN) == 304, "TR_SNAP_IN is 304 bytes");
TR_STATIC_ASSERT(offsetof(TR_SNAP_IN, stuParam) == 4, "snapshot parameters at 4");
TR_STATIC_ASSERT(offsetof(TR_SNAP_IN, szFilePath) == 44, "file path at 44");
TR_STATIC_ASSERT(sizeof(TR_SNAP_OUT) == 24, "TR_SNAP_OUT is 24 bytes");
TR_STATIC_ASSERT(offsetof(TR_SNAP_OUT, szPicBuf) == 8, "receive buffer at 8");
TR_STATIC_ASSERT(offsetof(TR_SNAP_OUT, dwPicBufLen) == 16, "receive buffer size at 16");
TR_STATIC_ASSERT(offsetof(TR_SNAP_OUT, dwPicBufRetLen) == 20, "picture length at 20");

/* Record file types (nRecordFileType) and search types of TR_FindFile:
 * a search for TR_RECORD_ALL lists every file, TR_RECORD_ANY_ALARM the files
 * of types 1 and 2, any other type the files of exactly that type. */
#define TR_RECORD_ALL        0
#define TR_RECORD_ALARM      1
#define TR_RECORD_MOTION     2
#define TR_RECORD_ANY_ALARM  3

/* Live and playback data types: 0 is stream data of the device's own format;
 * the device also sends packets of other types (1: stream head and audio
 * description), which an application that only records video skips. */
#define TR_DATA_STREAM       0
#define TR_DATA_SIDE         1

/* Live data. lParam is reserved (0). */
typedef void (TR_CALL *fRealDataCallBackEx)(TR_HANDLE lRealHandle, unsigned int dwDataType, unsigned char* pBuffer,
                                            unsigned int dwBufSize, int64_t lParam, void* pUser);
/* Playback data; the result is not read. */
typedef int  (TR_CALL *fDataCallBack)(TR_HANDLE lPlayHandle, unsigned int dwDataType, unsigned char* pBuffer,
                                      unsigned int dwBufSize, void* pUser);
/* Playback progress in kilobytes; dwDownLoadSize -1 reports the end of the
 * requested span (after its last data). */
typedef void (TR_CALL *fDownLoadPosCallBack)(TR_HANDLE lPlayHandle, unsigned int dwTotalSize, int dwDownLoadSize,
                                             void* pUser);

/* Live streams. Play type 2 is the channel's main stream, 3 its first
 * sub-stream, and so on up to the device's stream count plus 1; hWnd must be
 * NULL (no rendering). Data flows on SDK stream threads (never on the thread
 * of the disconnect and message callbacks), each stream's packets one at a
 * time and in order. Once TR_StopRealPlay (or TR_StopPlayBack) returns, no
 * callback for that handle runs any more; called from inside one of that
 * handle's callbacks it returns at once and the running callback is the
 * last. */
TR_API TR_HANDLE TR_CALL TR_RealPlayEx(TR_HANDLE lLoginID, int nChannelID, void* hWnd, int rType);
/* dwFlag 1: stream data in the device's own format (the only one offered). */
TR_API TR_BOOL   TR_CALL TR_SetRealDataCallBackEx(TR_HANDLE lRealHandle, fRealDataCallBackEx cbRealData, void* pUser,
                                                  unsigned int dwFlag);
TR_API TR_BOOL   TR_CALL TR_StopRealPlay(TR_HANDLE lRealHandle);
/* The next packet of every live stream of that login and channel is a key
 * frame. nSubChannel: 0 main stream. */
TR_API TR_BOOL   TR_CALL TR_MakeKeyFrame(TR_HANDLE lLoginID, int nChannelID, int nSubChannel);

/* Records. The search lists the files of the channel that overlap
 * [start, end), oldest first. bTime is reserved (0); waittime in ms. */
TR_API TR_HANDLE TR_CALL TR_FindFile(TR_HANDLE lLoginID, int nChannelId, int nRecordFileType, char* cardid,
                                     const TR_TIME* time_start, const TR_TIME* time_end, TR_BOOL bTime, int waittime);
/* 1: a file was written into lpFindData; 0: no further file; -1: failure. */
TR_API int       TR_CALL TR_FindNextFile(TR_HANDLE lFindHandle, TR_RECORDFILE_INFO* lpFindData);
TR_API TR_BOOL   TR_CALL TR_FindClose(TR_HANDLE lFindHandle);

/* Playback of the recordings between two times, paced as recorded (times
 * the speed). hWnd must be NULL. */
TR_API TR_HANDLE TR_CALL TR_PlayBackByTimeEx(TR_HANDLE lLoginID, int nChannelID, const TR_TIME* lpStartTime,
                                             const TR_TIME* lpStopTime, void* hWnd, fDownLoadPosCallBack cbDownLoadPos,
                                             void* dwPosUser, fDataCallBack fDownLoadDataCallBack, void* dwDataUser);
/* bPause 1 pauses, 0 resumes. */
TR_API TR_BOOL   TR_CALL TR_PausePlayBack(TR_HANDLE lPlayHandle, TR_BOOL bPause);
TR_API TR_BOOL   TR_CALL TR_StopPlayBack(TR_HANDLE lPlayHandle);
/* Playback speed, as a multiple of the recorded pace: the devices play
 * 1/16, 1/8, 1/4, 1/2, 1, 2, 4, 8 and 16; any other value fails with
 * TR_ERR_PARAM and leaves the speed as it was. */
TR_API TR_BOOL   TR_CALL TR_SetPlayBackSpeed(TR_HANDLE lPlayHandle, double dSpeed);

/* Snapshot: a JPEG picture of the channel with its number and the time.
 * With an empty szFilePath the picture is written into the receive buffer of
 * pOutParam and dwPicBufRetLen gets its length; a receive buffer too small
 * for it fails with TR_ERR_BUFFER_SMALL. A file path is not offered
 * (TR_ERR_NOT_SUPPORTED). nWaitTime in ms. */
#define TR_ERR_BUFFER_SMALL     0x80000010u
TR_API TR_BOOL   TR_CALL TR_SnapPictureToFile(TR_HANDLE lLoginID, const TR_SNAP_IN* pInParam, TR_SNAP_OUT* pOutParam,
                                              int nWaitTime);

/* Talk: voice data to an open talk, and its end. A talk is opened with the
 * device's talk-start operation, which this SDK build does not offer, so
 * every talk handle is unknown and both fail with TR_ERR_INVALID_HANDLE. */
TR_API TR_BOOL   TR_CALL TR_TalkSendData(TR_HANDLE lTalkHandle, const char* pSendBuf, unsigned int dwBufSize);
TR_API TR_BOOL   TR_CALL TR_StopTalkEx(TR_HANDLE lTalkHandle);

/* ==== configuration: binary structures, structured documents, queries == */
/* Binary configuration. TR_GetDevConfig fills the command's structure for
 * the channel (counted from 0; -1 for device-wide commands, which accept and
 * ignore any other channel): dwOutBufferSize must be exactly the command's
 * structure size (else TR_ERR_PARAM); *lpBytesReturned (may be NULL) gets
 * it. Per-channel commands given another channel than one of the device's
 * fail with TR_ERR_CHANNEL. TR_SetDevConfig takes the same structure back
 * and changes the fields the device keeps; an unknown command fails with
 * TR_ERR_NOT_SUPPORTED. waittime in ms. A structure's leading size word (and
 * the size words of its entries) are written by the device on every read and
 * not examined on writes. Texts are in the system code page, NUL-terminated
 * unless they fill their field. */
#define TR_DEV_DEVICECFG        1    /* TR_DEV_DEVICE_CFG, device-wide */
#define TR_DEV_NETCFG           2    /* TR_DEV_NET_CFG, device-wide */
#define TR_DEV_CHANNELCFG       3    /* TR_DEV_CHANNEL_CFG, per channel */
#define TR_DEV_COMMCFG          6    /* TR_DEV_COMM_CFG, device-wide (accepts a channel) */

TR_API TR_BOOL TR_CALL TR_GetDevConfig(TR_HANDLE lLoginID, unsigned int dwCommand, int lChannel, void* lpOutBuffer,
                                       unsigned int dwOutBufferSize, unsigned int* lpBytesReturned, int waittime);
TR_API TR_BOOL TR_CALL TR_SetDevConfig(TR_HANDLE lLoginID, unsigned int dwCommand, int lChannel, void* lpInBuffer,
                                       unsigned int dwInBufferSize, int waittime);

/* The second configuration interface: command numbers of their own and the
 * same rules as TR_GetDevConfig / TR_SetDevConfig. */
TR_API TR_BOOL TR_CALL TR_GetConfig(TR_HANDLE lLoginID, int emCfgOpType, int nChannelID, void* szOutBuffer,
                                    unsigned int dwOutBufferSize, int waittime, void* reserved);
TR_API TR_BOOL TR_CALL TR_SetConfig(TR_HANDLE lLoginID, int emCfgOpType, int nChannelID, void* szInBuffer,
                                    unsigned int dwInBufferSize, int waittime, int* restart, void* reserved);

/* Structured configuration: named JSON documents (see trsim.h for their
 * members). TR_GetNewDevConfig writes the device's document of szCommand for
 * the channel (counted from 0, -1 for device-wide names) into szOutBuffer,
 * NUL-terminated; a text that does not fit fails with TR_ERR_BUFFER_SMALL.
 * TR_SetNewDevConfig sends a document (the members it names replace the
 * device's; a malformed text or a member of the wrong kind fails with
 * TR_ERR_PARAM and changes nothing); *restart (may be NULL) gets 1 when the
 * device restarts to apply it. *error (may be NULL) gets a second error
 * value, 0 unless the device refused the document. Devices that keep only
 * binary structures fail both with TR_ERR_NOT_SUPPORTED; an unknown name
 * fails the same way. */
TR_API TR_BOOL TR_CALL TR_GetNewDevConfig(TR_HANDLE lLoginID, const char* szCommand, int nChannelID,
                                          char* szOutBuffer, unsigned int dwOutBufferSize, int* error, int waittime,
                                          void* reserved);
TR_API TR_BOOL TR_CALL TR_SetNewDevConfig(TR_HANDLE lLoginID, const char* szCommand, int nChannelID,
                                          const char* szInBuffer, unsigned int dwInBufferSize, int* error,
                                          int* restart, int waittime);

/* Conversion between a document's text and its structure (no device
 * involved). TR_ParseData reads the NUL-terminated text into the name's
 * structure (dwOutBufferSize must be exactly its size; members missing from
 * the text stay zero; a malformed text or a member of the wrong kind fails
 * with TR_ERR_PARAM); *pReturned (may be NULL) gets the size. TR_PacketData
 * writes the structure as text, NUL-terminated (TR_ERR_BUFFER_SMALL when it
 * does not fit). */
TR_API TR_BOOL TR_CALL TR_ParseData(const char* szCommand, const char* szInBuffer, void* lpOutBuffer,
                                    unsigned int dwOutBufferSize, unsigned int* pReturned);
TR_API TR_BOOL TR_CALL TR_PacketData(const char* szCommand, const void* lpInBuffer, unsigned int dwInBufferSize,
                                     char* szOutBuffer, unsigned int dwOutBufferSize);

/* System information. nSystemType selects the answer; TR_SYSINFO_ABILITY
 * is a 2048-byte block of 32-bit words, word TR_ABILITY_JSON_CONFIG non-zero
 * when the device takes structured configuration. maxlen must hold the
 * answer (else TR_ERR_PARAM); *nSysInfolen gets its length. Other types
 * fail with TR_ERR_NOT_SUPPORTED. */
#define TR_SYSINFO_ABILITY      26
#define TR_ABILITY_JSON_CONFIG  30
TR_API TR_BOOL TR_CALL TR_QuerySystemInfo(TR_HANDLE lLoginID, int nSystemType, char* pSysInfoBuffer, int maxlen,
                                          int* nSysInfolen, int waittime);

/* Video channel names: TR_CHANNEL_NAME_SLOT bytes per channel, channel 0
 * first, in the system code page, NUL-terminated unless the name fills its
 * slot. As many names as maxlen holds are written; *nChannelCount gets
 * their number. */
#define TR_CHANNEL_NAME_SLOT    32
TR_API TR_BOOL TR_CALL TR_QueryChannelName(TR_HANDLE lLoginID, char* pChannelName, int maxlen, int* nChannelCount,
                                           int waittime);

#pragma pack(push, 1)

/* TR_DEV_DEVICECFG: system attributes (212 bytes). Version words hold the
 * major number in the high 16 bits and the minor in the low 16; build-date
 * words hold year (two digits) << 16 | month << 8 | day. */
typedef struct TR_DEV_DEVICE_CFG {
    uint32_t dwSize;                   /* 212 */
    uint32_t dwSoftwareVersion;        /* 4 */
    uint32_t dwSoftwareBuildDate;      /* 8 */
    uint32_t dwDspSoftwareVersion;     /* 12 */
    uint32_t dwDspSoftwareBuildDate;   /* 16 */
    uint32_t dwPanelVersion;           /* 20 */
    uint32_t dwPanelSoftwareBuildDate; /* 24 */
    uint32_t dwHardwareVersion;        /* 28 */
    uint8_t  byReserved1[68];          /* 32 */
    char     sSerialNumber[48];        /* 100 */
    uint8_t  byDevType;                /* 148 */
    uint8_t  byReserved2[32];          /* 149 */
    uint8_t  byVideoInNum;             /* 181: video inputs */
    uint8_t  byAudioInNum;             /* 182: audio inputs */
    uint8_t  byAudioChanNum;           /* 183: audio channels */
    uint8_t  byReserved3[2];           /* 184 */
    uint8_t  byAlarmInNum;             /* 186 */
    uint8_t  byAlarmOutNum;            /* 187 */
    uint8_t  byNetIONum;               /* 188: network interfaces */
    uint8_t  byReserved4[9];           /* 189 */
    uint8_t  byOverWrite;              /* 198: overwrite when the disks are full */
    uint8_t  byReserved5;              /* 199 */
    uint8_t  byDSTEnable;              /* 200: daylight saving in use */
    uint8_t  byReserved6;              /* 201 */
    uint16_t wDevNo;                   /* 202: device number */
    uint8_t  byReserved7;              /* 204 */
    uint8_t  byDateFormat;             /* 205 */
    uint8_t  byReserved8;              /* 206 */
    uint8_t  byTimeFormat;             /* 207 */
    uint8_t  byReserved9[4];           /* 208 */
} TR_DEV_DEVICE_CFG;

/* TR_DEV_NETCFG: network (1852 bytes); the first Ethernet interface inline. */
typedef struct TR_DEV_NET_CFG {
    uint32_t dwSize;                   /* 1852 */
    char     sDevName[16];             /* 4: device name */
    uint16_t wReserved1;               /* 20 */
    uint16_t wTcpPort;                 /* 22 */
    uint16_t wUdpPort;                 /* 24 */
    uint16_t wHttpPort;                /* 26 */
    uint8_t  byReserved2[4];           /* 28 */
    char     sIPAddress[16];           /* 32: first Ethernet interface */
    char     sSubnetMask[16];          /* 48 */
    char     sGateway[16];             /* 64 */
    uint8_t  byInterfaceType;          /* 80: TR_NET_IF_* */
    uint8_t  byReserved3[3];           /* 81 */
    char     sMacAddress[40];          /* 84 */
    uint8_t  byReserved4[94];          /* 124 */
    uint16_t wAlarmHostPort;           /* 218 */
    char     sAlarmHostIP[16];         /* 220 */
    uint8_t  byReserved5[332];         /* 236 */
    char     sMultiCastIP[16];         /* 568 */
    uint8_t  byReserved6[212];         /* 584 */
    uint8_t  byPPPoEEnable;            /* 796 */
    uint8_t  byReserved7[3];           /* 797 */
    char     sPPPoEIP[16];             /* 800 */
    char     sPPPoEUser[64];           /* 816 */
    char     sPPPoEPassword[32];       /* 880 */
    uint8_t  byReserved8[940];         /* 912 */
} TR_DEV_NET_CFG;

/* Interface types of byInterfaceType. */
#define TR_NET_IF_10M_HALF   1
#define TR_NET_IF_10M_FULL   2
#define TR_NET_IF_100M_HALF  3
#define TR_NET_IF_100M_FULL  4
#define TR_NET_IF_AUTO_10_100 5
#define TR_NET_IF_1000M_FULL 6
#define TR_NET_IF_AUTO       7

/* A rectangle in the device's 0..8191 picture space. */
typedef struct TR_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} TR_RECT;

/* TR_DEV_CHANNELCFG: one video channel (340 bytes). Colours 0..100. */
typedef struct TR_DEV_CHANNEL_CFG {
    uint32_t dwSize;                   /* 340 */
    char     szChannelName[32];        /* 4 */
    uint8_t  byReserved1[172];         /* 36 */
    uint8_t  byBrightness;             /* 208 */
    uint8_t  byContrast;               /* 209 */
    uint8_t  bySaturation;             /* 210 */
    uint8_t  byHue;                    /* 211 */
    uint8_t  byReserved2[48];          /* 212 */
    TR_RECT  stTimeRect;               /* 260: time overlay */
    uint8_t  byTimeShow;               /* 276 */
    uint8_t  byTimeOption;             /* 277 */
    uint8_t  byReserved3[10];          /* 278 */
    TR_RECT  stChannelNameRect;        /* 288: channel-name overlay */
    uint8_t  byChannelNameShow;        /* 304 */
    uint8_t  byReserved4[35];          /* 305 */
} TR_DEV_CHANNEL_CFG;

/* The PTZ serial line of one channel (8 bytes). */
typedef struct TR_DECODER_LINE {
    uint8_t  byDataBits;               /* 0 */
    uint8_t  byStopBits;               /* 1: 0 one stop bit, 1 one and a half, 2 two */
    uint8_t  byParity;                 /* 2 */
    uint8_t  byBaudIndex;              /* 3: 0 300 .. 9 115200 baud */
    uint8_t  byReserved1[2];           /* 4 */
    uint8_t  byDecoderAddress;         /* 6 */
    uint8_t  byReserved2;              /* 7 */
} TR_DECODER_LINE;

/* TR_DEV_COMMCFG: serial ports (1916 bytes). */
#define TR_MAX_DECODER_LINES 16
typedef struct TR_DEV_COMM_CFG {
    uint32_t        dwSize;                             /* 1916 */
    uint8_t         byReserved1[1604];                  /* 4 */
    TR_DECODER_LINE stDecoder[TR_MAX_DECODER_LINES];    /* 1608: one per channel */
    uint32_t        dwRS232FuncNameNum;                 /* 1736 */
    uint8_t         byReserved2[176];                   /* 1740 */
} TR_DEV_COMM_CFG;

/* Structured "ChannelTitle" (264 bytes). */
typedef struct TR_CFG_CHANNEL_TITLE {
    uint32_t dwSize;                   /* 264 */
    uint32_t dwReserved;               /* 4 */
    char     szName[256];              /* 8 */
} TR_CFG_CHANNEL_TITLE;

/* Structured "Network" (174732 bytes): the device-wide network document. */
typedef struct TR_CFG_NETWORK {
    char     szDeviceName[128];        /* 0 */
    char     szDomain[128];            /* 128 */
    uint8_t  byReserved[174476];       /* 256 */
} TR_CFG_NETWORK;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_DEV_DEVICE_CFG) == 212, "TR_DEV_DEVICE_CFG is 212 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, dwHardwareVersion) == 28, "hardware version at 28");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, sSerialNumber) == 100, "serial number at 100");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byDevType) == 148, "device type at 148");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byVideoInNum) == 181, "video inputs at 181");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byAudioChanNum) == 183, "audio channels at 183");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byAlarmInNum) == 186, "alarm inputs at 186");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byNetIONum) == 188, "network interfaces at 188");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byOverWrite) == 198, "overwrite at 198");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byDSTEnable) == 200, "daylight saving at 200");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, wDevNo) == 202, "device number at 202");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byDateFormat) == 205, "date format at 205");
TR_STATIC_ASSERT(offsetof(TR_DEV_DEVICE_CFG, byTimeFormat) == 207, "time format at 207");
TR_STATIC_ASSERT(sizeof(TR_DEV_NET_CFG) == 1852, "TR_DEV_NET_CFG is 1852 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sDevName) == 4, "device name at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, wTcpPort) == 22, "TCP port at 22");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, wHttpPort) == 26, "HTTP port at 26");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sIPAddress) == 32, "address at 32");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sSubnetMask) == 48, "subnet mask at 48");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sGateway) == 64, "gateway at 64");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, byInterfaceType) == 80, "interface type at 80");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sMacAddress) == 84, "MAC address at 84");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, wAlarmHostPort) == 218, "alarm host port at 218");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sAlarmHostIP) == 220, "alarm host at 220");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sMultiCastIP) == 568, "multicast address at 568");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, byPPPoEEnable) == 796, "PPPoE enable at 796");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sPPPoEIP) == 800, "PPPoE address at 800");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sPPPoEUser) == 816, "PPPoE user at 816");
TR_STATIC_ASSERT(offsetof(TR_DEV_NET_CFG, sPPPoEPassword) == 880, "PPPoE password at 880");
TR_STATIC_ASSERT(sizeof(TR_RECT) == 16, "TR_RECT is 16 bytes");
TR_STATIC_ASSERT(sizeof(TR_DEV_CHANNEL_CFG) == 340, "TR_DEV_CHANNEL_CFG is 340 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, szChannelName) == 4, "channel name at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, byBrightness) == 208, "brightness at 208");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, byHue) == 211, "hue at 211");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, stTimeRect) == 260, "time overlay at 260");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, byTimeShow) == 276, "time overlay shown at 276");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, byTimeOption) == 277, "time overlay option at 277");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, stChannelNameRect) == 288, "channel-name overlay at 288");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, byChannelNameShow) == 304, "channel-name overlay shown at 304");
TR_STATIC_ASSERT(sizeof(TR_DECODER_LINE) == 8, "TR_DECODER_LINE is 8 bytes");
TR_STATIC_ASSERT(offsetof(TR_DECODER_LINE, byDecoderAddress) == 6, "decoder address at 6");
TR_STATIC_ASSERT(sizeof(TR_DEV_COMM_CFG) == 1916, "TR_DEV_COMM_CFG is 1916 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_COMM_CFG, stDecoder) == 1608, "decoder lines at 1608");
TR_STATIC_ASSERT(offsetof(TR_DEV_COMM_CFG, dwRS232FuncNameNum) == 1736, "RS-232 function count at 1736");
TR_STATIC_ASSERT(sizeof(TR_CFG_CHANNEL_TITLE) == 264, "TR_CFG_CHANNEL_TITLE is 264 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_CHANNEL_TITLE, szName) == 8, "channel title at 8");
TR_STATIC_ASSERT(sizeof(TR_CFG_NETWORK) == 174732, "TR_CFG_NETWORK is 174732 bytes");

/* ==== configuration: further areas ======================================= */
/* (network and users, encoding and picture, alarm detection, schedules,
 * time and naming, device information: each area below adds its commands,
 * structures and calls in a section of its own.) */

#ifdef __cplusplus
}
#endif

#endif /* TRNETSDK_H */
