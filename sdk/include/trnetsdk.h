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
 *  - Size words: a structure whose first member is dwSize carries its own
 *    size there, and so do the entries of a structure that have a dwSize of
 *    their own (every entry of the array, used or not). Every call that takes
 *    such a structure, to fill it or to read it, refuses it with TR_ERR_PARAM
 *    and without device traffic when a size word does not hold its size (for
 *    TR_DEV_RECORDCFG given channel -1, each channel's structure); the
 *    device writes them into every structure it fills.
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
    char    szDevType[955];                /* 49: model text, NUL-terminated unless it reaches the end */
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
 * length. An answer with size words (TR_ALARM_INPUT_STATE,
 * TR_VIDEO_LOST_STATE, TR_CHANNEL_COUNT_STATE) is asked for with them in
 * pBuf. Other types fail with TR_ERR_NOT_SUPPORTED. waittime in ms. */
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
 * TR_ERR_NOT_SUPPORTED. waittime in ms. Both check the structure's size
 * words (see the conventions above). Texts are in the system code page,
 * NUL-terminated unless they fill their field. */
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
 * does not fit). Both take a structure with size words only when they hold
 * (see the conventions above): TR_ParseData the structure to fill, as the
 * caller prepared it. */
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

/* The encoding of one stream of a channel, as the binary channel
 * configuration carries it (12 bytes); the same facts as the stream's
 * options in "Encode". */
typedef struct TR_VIDEO_ENC_INFO {
    uint8_t  byVideoEnable;            /* 0 */
    uint8_t  byCompression;            /* 1 */
    uint8_t  byBitRateControl;         /* 2: 0 constant, 1 variable bit rate */
    uint8_t  byEncodeMode;             /* 3 */
    uint16_t wBitRate;                 /* 4: kbit/s */
    uint8_t  byFrameRate;              /* 6 */
    uint8_t  byIFrameInterval;         /* 7 */
    uint16_t wWidth;                   /* 8 */
    uint16_t wHeight;                  /* 10 */
} TR_VIDEO_ENC_INFO;

/* TR_DEV_CHANNELCFG: one video channel (340 bytes). Colours 0..100. */
typedef struct TR_DEV_CHANNEL_CFG {
    uint32_t dwSize;                   /* 340 */
    char     szChannelName[32];        /* 4 */
    TR_VIDEO_ENC_INFO stMainEncode;    /* 36: main stream encoding (as "Encode" holds it) */
    TR_VIDEO_ENC_INFO stExtraEncode;   /* 48: extra stream encoding */
    uint8_t  byReserved1[148];         /* 60 */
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
TR_STATIC_ASSERT(sizeof(TR_VIDEO_ENC_INFO) == 12, "TR_VIDEO_ENC_INFO is 12 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, stMainEncode) == 36, "main stream encoding at 36");
TR_STATIC_ASSERT(offsetof(TR_DEV_CHANNEL_CFG, stExtraEncode) == 48, "extra stream encoding at 48");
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

/* ==== status: device state, recording, cameras, LAN device search ======= */
/* Further TR_QueryDevState types (nBufLen must hold the answer):
 *   TR_DEVSTATE_DISK      TR_DEV_DISK_STATE: the hard disks (3076 bytes)
 *   TR_DEVSTATE_SD_CARD   TR_DEV_DISK_STATE: the SD cards (3076 bytes)
 *   TR_DEVSTATE_ALARM     TR_ALARM_INPUT_STATE: alarm inputs (264 bytes); an
 *                         input reads 1 once an alarm message raised it
 *   TR_DEVSTATE_VIDEOLOST TR_VIDEO_LOST_STATE: video loss (264 bytes) */
#define TR_DEVSTATE_DISK        4
#define TR_DEVSTATE_SD_CARD     10
#define TR_DEVSTATE_ALARM       62
#define TR_DEVSTATE_VIDEOLOST   63

#define TR_MAX_DISK_STATES      256
#define TR_MAX_ALARM_STATES     64
#define TR_VIDEO_LOST_WORDS     64

/* Camera connection states (TR_CAMERA_STATE_INFO.emConnectionState). */
#define TR_CAMERA_STATE_UNKNOWN     0
#define TR_CAMERA_STATE_CONNECTING  1
#define TR_CAMERA_STATE_CONNECTED   2
#define TR_CAMERA_STATE_UNCONNECTED 3

/* TR_QueryDevInfo types. */
#define NET_QUERY_GET_CAMERA_STATE  14

/* Bytes of one LAN search entry, and the most entries one search returns. */
#define TR_SEARCH_ENTRY_SIZE    156
#define TR_MAX_SEARCH_ENTRIES   256

#pragma pack(push, 1)

/* One disk or SD card (12 bytes). */
typedef struct TR_DISK_STATE {
    uint32_t dwVolume;                 /* 0: capacity, MB */
    uint32_t dwFreeSpace;              /* 4: free space, MB */
    uint8_t  byStatus;                 /* 8: low four bits: the state as the device reports it */
    uint8_t  byReserved[3];            /* 9 */
} TR_DISK_STATE;

/* TR_DEVSTATE_DISK and TR_DEVSTATE_SD_CARD (3076 bytes). */
typedef struct TR_DEV_DISK_STATE {
    uint32_t      dwDiskNum;                      /* 0: entries filled */
    TR_DISK_STATE stDisks[TR_MAX_DISK_STATES];    /* 4 */
} TR_DEV_DISK_STATE;

/* TR_DEVSTATE_ALARM (264 bytes). */
typedef struct TR_ALARM_INPUT_STATE {
    uint32_t dwSize;                              /* 0: 264 */
    uint32_t dwAlarmInCount;                      /* 4 */
    int32_t  nState[TR_MAX_ALARM_STATES];         /* 8: 1 triggered, 0 quiet */
} TR_ALARM_INPUT_STATE;

/* TR_DEVSTATE_VIDEOLOST (264 bytes): channel c lost its video when bit
 * (c % 32) of dwMask[c / 32] is set. */
typedef struct TR_VIDEO_LOST_STATE {
    uint32_t dwSize;                              /* 0: 264 */
    uint32_t dwChannelCount;                      /* 4 */
    uint32_t dwMask[TR_VIDEO_LOST_WORDS];         /* 8 */
} TR_VIDEO_LOST_STATE;

/* NET_QUERY_GET_CAMERA_STATE request (4108 bytes); dwSize must hold 4108. */
typedef struct TR_IN_CAMERA_STATE {
    uint32_t dwSize;                   /* 0 */
    int32_t  bAllChannel;              /* 4: 1 every channel, 0 the channels listed */
    int32_t  nChannelCount;            /* 8 */
    int32_t  nChannels[1024];          /* 12: counted from 0 */
} TR_IN_CAMERA_STATE;

/* One channel's camera (1032 bytes). */
typedef struct TR_CAMERA_STATE_INFO {
    int32_t  nChannel;                 /* 0: counted from 0; -1 ends the list */
    int32_t  emConnectionState;        /* 4: TR_CAMERA_STATE_* */
    uint8_t  byReserved[1024];         /* 8 */
} TR_CAMERA_STATE_INFO;

/* NET_QUERY_GET_CAMERA_STATE answer (24 bytes); dwSize must hold 24. */
typedef struct TR_OUT_CAMERA_STATE {
    uint32_t              dwSize;          /* 0 */
    int32_t               nRetCount;       /* 4: entries written */
    int32_t               nMaxCount;       /* 8: entries pCameraStates holds */
    uint32_t              dwReserved;      /* 12 */
    TR_CAMERA_STATE_INFO* pCameraStates;   /* 16: caller's array */
} TR_OUT_CAMERA_STATE;

/* One device found on the local network (156 bytes). Texts are
 * NUL-terminated unless they fill their field. */
typedef struct TR_DEVICE_NET_INFO {
    char     szIP[16];                 /* 0: IPv4 address */
    uint32_t nPort;                    /* 16 */
    char     szSubmask[16];            /* 20 */
    char     szGateway[16];            /* 36 */
    char     szMac[40];                /* 52 */
    char     szDeviceType[32];         /* 92 */
    uint8_t  byReserved[32];           /* 124 */
} TR_DEVICE_NET_INFO;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_DISK_STATE) == 12, "TR_DISK_STATE is 12 bytes");
TR_STATIC_ASSERT(offsetof(TR_DISK_STATE, byStatus) == 8, "disk state at 8");
TR_STATIC_ASSERT(sizeof(TR_DEV_DISK_STATE) == 3076, "TR_DEV_DISK_STATE is 3076 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_DISK_STATE, stDisks) == 4, "disks at 4");
TR_STATIC_ASSERT(sizeof(TR_ALARM_INPUT_STATE) == 264, "TR_ALARM_INPUT_STATE is 264 bytes");
TR_STATIC_ASSERT(offsetof(TR_ALARM_INPUT_STATE, nState) == 8, "input states at 8");
TR_STATIC_ASSERT(sizeof(TR_VIDEO_LOST_STATE) == 264, "TR_VIDEO_LOST_STATE is 264 bytes");
TR_STATIC_ASSERT(offsetof(TR_VIDEO_LOST_STATE, dwChannelCount) == 4, "video-loss channel count at 4");
TR_STATIC_ASSERT(offsetof(TR_VIDEO_LOST_STATE, dwMask) == 8, "video-loss mask at 8");
TR_STATIC_ASSERT(sizeof(TR_IN_CAMERA_STATE) == 4108, "TR_IN_CAMERA_STATE is 4108 bytes");
TR_STATIC_ASSERT(offsetof(TR_IN_CAMERA_STATE, bAllChannel) == 4, "all-channels flag at 4");
TR_STATIC_ASSERT(sizeof(TR_CAMERA_STATE_INFO) == 1032, "TR_CAMERA_STATE_INFO is 1032 bytes");
TR_STATIC_ASSERT(offsetof(TR_CAMERA_STATE_INFO, emConnectionState) == 4, "connection state at 4");
TR_STATIC_ASSERT(sizeof(TR_OUT_CAMERA_STATE) == 24, "TR_OUT_CAMERA_STATE is 24 bytes");
TR_STATIC_ASSERT(offsetof(TR_OUT_CAMERA_STATE, nRetCount) == 4, "returned count at 4");
TR_STATIC_ASSERT(offsetof(TR_OUT_CAMERA_STATE, nMaxCount) == 8, "capacity at 8");
TR_STATIC_ASSERT(offsetof(TR_OUT_CAMERA_STATE, pCameraStates) == 16, "camera array at 16");
TR_STATIC_ASSERT(sizeof(TR_DEVICE_NET_INFO) == TR_SEARCH_ENTRY_SIZE, "TR_DEVICE_NET_INFO is 156 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEVICE_NET_INFO, nPort) == 16, "search port at 16");
TR_STATIC_ASSERT(offsetof(TR_DEVICE_NET_INFO, szSubmask) == 20, "search subnet mask at 20");
TR_STATIC_ASSERT(offsetof(TR_DEVICE_NET_INFO, szGateway) == 36, "search gateway at 36");
TR_STATIC_ASSERT(offsetof(TR_DEVICE_NET_INFO, szMac) == 52, "search MAC address at 52");
TR_STATIC_ASSERT(offsetof(TR_DEVICE_NET_INFO, szDeviceType) == 92, "search device type at 92");

/* Recording state: one signed byte per channel (channel 0 first; 1 while
 * the channel records, 0 otherwise), as many as maxlen holds;
 * *nRSBufferlen gets the bytes written. waittime in ms. */
TR_API TR_BOOL TR_CALL TR_QueryRecordState(TR_HANDLE lLoginID, char* pRSBuffer, int maxlen, int* nRSBufferlen,
                                           int waittime);

/* Device information by type. NET_QUERY_GET_CAMERA_STATE: pInBuf a
 * TR_IN_CAMERA_STATE, pOutBuf a TR_OUT_CAMERA_STATE whose array receives one
 * entry per channel asked for, as many as nMaxCount allows; nRetCount gets
 * their number. Wrong size words or a null array fail with TR_ERR_PARAM;
 * other types with TR_ERR_NOT_SUPPORTED. pReserved must be NULL. */
TR_API TR_BOOL TR_CALL TR_QueryDevInfo(TR_HANDLE lLoginID, int nQueryType, void* pInBuf, void* pOutBuf,
                                       void* pReserved, int nWaitTime);

/* LAN device search: every device on the local network answers with one
 * TR_DEVICE_NET_INFO, logged in to or not. As many entries as nBufLen
 * holds are written to pBuf; *pRetLen gets the bytes written (a multiple
 * of TR_SEARCH_ENTRY_SIZE). szLocalIp names the local interface to search
 * from, or is NULL for every interface (the simulated network is reached
 * from any). waittime in ms. */
TR_API TR_BOOL TR_CALL TR_SearchDevices(char* pBuf, int nBufLen, int* pRetLen, int waittime, const char* szLocalIp);
/* ==== PTZ: heads, presets, cruise routes, positions, location ========== */
/* Commands of TR_PTZControl and TR_PTZControlEx (both take every command;
 * TR_PTZControl passes its parameters as bytes). The head of a channel
 * moves while a move or lens command runs (dwStop 0) and stops with the
 * same command and dwStop 1. Parameters:
 *   moves UP..RIGHT             p2 speed (0..255)
 *   diagonal moves              p1 vertical speed, p2 horizontal speed
 *   lens ZOOM..IRIS             p2 step (1 and up)
 *   PRESET_GOTO/SET/CLEAR       p2 preset number (1..255)
 *   TOUR                        p1 route index (from 0), p3 TR_PTZ_TOUR_START or _STOP
 *   LAMP                        p1 1 on, 0 off
 *   TOUR_ADD / TOUR_REMOVE      p1 route index, p2 preset number
 *   TOUR_CLEAR                  p1 route index
 *   TRACK_*                     p1 track number (1..8)
 *   FASTGOTO                    p1, p2 centre of a rectangle of the picture
 *                               (-8192..8192 each), p3 zoom factor (negative: out)
 *   LIGHT                       p3 1 on, 0 off
 *   EXACTGOTO                   p1 pan (0..3600, tenths of a degree), p2 tilt
 *                               (-900..900), p3 zoom (1..128)
 * A command the head does not know fails with TR_ERR_NOT_SUPPORTED, as does
 * a channel without a head; parameters out of range fail with TR_ERR_PARAM. */
#define TR_PTZ_UP               0
#define TR_PTZ_DOWN             1
#define TR_PTZ_LEFT             2
#define TR_PTZ_RIGHT            3
#define TR_PTZ_ZOOM_ADD         4
#define TR_PTZ_ZOOM_DEC         5
#define TR_PTZ_FOCUS_ADD        6
#define TR_PTZ_FOCUS_DEC        7
#define TR_PTZ_IRIS_ADD         8
#define TR_PTZ_IRIS_DEC         9
#define TR_PTZ_PRESET_GOTO      10
#define TR_PTZ_PRESET_SET       11
#define TR_PTZ_PRESET_CLEAR     12
#define TR_PTZ_TOUR             13
#define TR_PTZ_LAMP             14
#define TR_EXTPTZ_LEFTUP        32
#define TR_EXTPTZ_RIGHTUP       33
#define TR_EXTPTZ_LEFTDOWN      34
#define TR_EXTPTZ_RIGHTDOWN     35
#define TR_EXTPTZ_TOUR_ADD      36
#define TR_EXTPTZ_TOUR_REMOVE   37
#define TR_EXTPTZ_TOUR_CLEAR    38
#define TR_EXTPTZ_AUTOPAN_START 39
#define TR_EXTPTZ_AUTOPAN_STOP  40
#define TR_EXTPTZ_TRACK_RECORD  45
#define TR_EXTPTZ_TRACK_END     46
#define TR_EXTPTZ_TRACK_RUN     47
#define TR_EXTPTZ_TRACK_STOP    48
#define TR_EXTPTZ_FASTGOTO      51
#define TR_EXTPTZ_LIGHT         66
#define TR_EXTPTZ_EXACTGOTO     67
#define TR_EXTPTZ_RESETZERO     68
#define TR_PTZ_TOUR_START       76
#define TR_PTZ_TOUR_STOP        96

TR_API TR_BOOL TR_CALL TR_PTZControl(TR_HANDLE lLoginID, int nChannelID, unsigned int dwPTZCommand,
                                     unsigned char param1, unsigned char param2, unsigned char param3,
                                     int dwStop, void* param4);
TR_API TR_BOOL TR_CALL TR_PTZControlEx(TR_HANDLE lLoginID, int nChannelID, unsigned int dwPTZCommand, int lParam1,
                                       int lParam2, int lParam3, int dwStop);

/* Query types of the PTZ area. */
#define TR_DEVSTATE_PTZ_LOCATION    54   /* TR_QueryDevState: TR_PTZ_LOCATION_INFO */
#define TR_DEVSTATE_PTZ_VIEW_RANGE  81   /* TR_QueryRemotDevState: TR_PTZ_VIEW_RANGE */
#define TR_DEVSTATE_PTZ_PRESET_LIST 87   /* TR_QueryRemotDevState: TR_PTZ_PRESET_LIST */
#define TR_QUERY_GPS_INFO           27   /* TR_QueryDevInfo: TR_IN_GPS_INFO -> TR_OUT_GPS_INFO */
#define TR_MAX_TOUR_ROUTES          64
#define TR_MAX_TOUR_POINTS          64

#pragma pack(push, 1)

/* TR_DEVSTATE_PTZ_LOCATION (1888 bytes): nChannelID (from 0) is the input. */
typedef struct TR_PTZ_LOCATION_INFO {
    int32_t nChannelID;
    int32_t nPTZPan;                   /* 4: tenths of a degree, 0..3600 */
    int32_t nPTZTilt;                  /* 8: tenths of a degree, -900..900 */
    int32_t nPTZZoom;                  /* 12: zoom step, 1..128 */
    uint8_t byReserved[1872];          /* 16 */
} TR_PTZ_LOCATION_INFO;

/* One preset of the preset list (392 bytes). */
typedef struct TR_PTZ_PRESET {
    uint32_t dwIndex;                  /* preset number, from 1 */
    char     szName[128];              /* 4: system code page, NUL-terminated */
    uint8_t  byReserved[260];          /* 132 */
} TR_PTZ_PRESET;

/* TR_DEVSTATE_PTZ_PRESET_LIST (24 bytes): the caller's array of
 * nMaxPresetNum entries receives at most that many presets; nRetPresetNum
 * gets the number the channel has. dwSize must hold 24. */
typedef struct TR_PTZ_PRESET_LIST {
    uint32_t       dwSize;
    int32_t        nMaxPresetNum;      /* 4 */
    int32_t        nRetPresetNum;      /* 8 */
    uint8_t        byReserved[4];      /* 12 */
    TR_PTZ_PRESET* pstuPresets;        /* 16 */
} TR_PTZ_PRESET_LIST;

/* TR_DEVSTATE_PTZ_VIEW_RANGE (48 bytes): the field of view at the current
 * zoom. dwSize must hold 48. */
typedef struct TR_PTZ_VIEW_RANGE {
    uint32_t dwSize;
    uint8_t  byReserved1[4];           /* 4 */
    double   dbDistance;               /* 8: visible radius, metres */
    int32_t  nAngelH;                  /* 16: horizontal angle, tenths of a degree */
    uint8_t  byReserved2[8];           /* 20 */
    int32_t  nAngelV;                  /* 28: vertical angle, tenths of a degree */
    uint8_t  byReserved3[16];          /* 32 */
} TR_PTZ_VIEW_RANGE;

/* TR_QUERY_GPS_INFO input (8 bytes, dwSize 8) and answer (608 bytes, dwSize
 * 608). Coordinates in millionths of a degree, as the devices count them:
 * longitude 0..360 degrees, latitude 0..180 degrees. */
typedef struct TR_IN_GPS_INFO {
    uint32_t dwSize;
    int32_t  nChannel;                 /* 4: from 0 */
} TR_IN_GPS_INFO;

typedef struct TR_OUT_GPS_INFO {
    uint32_t dwSize;
    uint8_t  byReserved1[28];          /* 4 */
    double   dbLongitude;              /* 32 */
    double   dbLatitude;               /* 40 */
    double   dbAltitude;               /* 48: metres */
    uint8_t  byReserved2[552];         /* 56 */
} TR_OUT_GPS_INFO;

/* Structured "DevLocation" (device-wide, 24 bytes): {"Longitude": number,
 * "Latitude": number, "Altitude": number}, coordinates as TR_OUT_GPS_INFO. */
typedef struct TR_CFG_DEV_LOCATION {
    double dbLongitude;
    double dbLatitude;                 /* 8 */
    double dbAltitude;                 /* 16 */
} TR_CFG_DEV_LOCATION;

/* Structured "PtzTour" (per channel, 70148 bytes): the cruise routes.
 * {"Count": routes the channel has, "Tours": [{"Enable": true/false, "Name":
 * text, "PointCount": positions of the route, "Points": [{"Preset": number
 * from 0 or -1 for an empty position, "Duration": seconds, "Speed": 1..255},
 * ...]}, ...]} */
typedef struct TR_CFG_PTZTOUR_POINT {
    int32_t nPresetIndex;              /* preset number - 1; negative: empty */
    int32_t nDuration;                 /* 4: dwell time, seconds */
    int32_t nSpeed;                    /* 8 */
    int32_t nReserved;                 /* 12 */
} TR_CFG_PTZTOUR_POINT;

typedef struct TR_CFG_PTZTOUR_ROUTE {
    int32_t              bEnable;
    char                 szName[64];   /* 4 */
    int32_t              nPointCount;  /* 68 */
    TR_CFG_PTZTOUR_POINT stPoints[TR_MAX_TOUR_POINTS]; /* 72 */
} TR_CFG_PTZTOUR_ROUTE;

typedef struct TR_CFG_PTZTOUR {
    int32_t              nCount;
    TR_CFG_PTZTOUR_ROUTE stTours[TR_MAX_TOUR_ROUTES]; /* 4 */
} TR_CFG_PTZTOUR;

/* "ptz.getCurrentProtocolCaps" (per channel, TR_QueryNewSystemInfo, then
 * TR_ParseData into 5864 bytes; dwSize 5864): {"AbsoluteEx": number,
 * "PanRange": {"Min", "Max"}, "TiltRange": {...}, "ZoomRange": {...},
 * "HorizontalSpeed": {"Min", "Max"}, "VerticalSpeed": {...}}. */
typedef struct TR_PTZ_PROTOCOL_CAPS {
    uint32_t dwSize;
    uint8_t  byReserved1[76];          /* 4 */
    int32_t  nAbsoluteEx;              /* 80: absolute positioning offered */
    uint8_t  byReserved2[40];          /* 84 */
    uint16_t wVerticalSpeedMin;        /* 124 */
    uint16_t wVerticalSpeedMax;        /* 126 */
    uint16_t wHorizontalSpeedMin;      /* 128 */
    uint16_t wHorizontalSpeedMax;      /* 130 */
    uint8_t  byReserved3[1092];        /* 132 */
    int32_t  nPanMin;                  /* 1224: tenths of a degree */
    int32_t  nPanMax;                  /* 1228 */
    int32_t  nTiltMin;                 /* 1232 */
    int32_t  nTiltMax;                 /* 1236 */
    uint8_t  byReserved4[188];         /* 1240 */
    int32_t  nZoomMax;                 /* 1428 */
    int32_t  nZoomMin;                 /* 1432 */
    uint8_t  byReserved5[4428];        /* 1436 */
} TR_PTZ_PROTOCOL_CAPS;

/* TR_QueryRecordStatus: one byte per day of the month, day 1 first,
 * non-zero when the channel has recordings of that day (32 bytes). */
typedef struct TR_RECORD_MONTH_STATUS {
    uint8_t flag[32];
} TR_RECORD_MONTH_STATUS;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_PTZ_LOCATION_INFO) == 1888, "TR_PTZ_LOCATION_INFO is 1888 bytes");
TR_STATIC_ASSERT(offsetof(TR_PTZ_LOCATION_INFO, nPTZPan) == 4, "pan at 4");
TR_STATIC_ASSERT(offsetof(TR_PTZ_LOCATION_INFO, nPTZTilt) == 8, "tilt at 8");
TR_STATIC_ASSERT(offsetof(TR_PTZ_LOCATION_INFO, nPTZZoom) == 12, "zoom at 12");
TR_STATIC_ASSERT(sizeof(TR_PTZ_PRESET) == 392, "TR_PTZ_PRESET is 392 bytes");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PRESET, szName) == 4, "preset name at 4");
TR_STATIC_ASSERT(sizeof(TR_PTZ_PRESET_LIST) == 24, "TR_PTZ_PRESET_LIST is 24 bytes");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PRESET_LIST, nRetPresetNum) == 8, "returned count at 8");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PRESET_LIST, pstuPresets) == 16, "preset array at 16");
TR_STATIC_ASSERT(sizeof(TR_PTZ_VIEW_RANGE) == 48, "TR_PTZ_VIEW_RANGE is 48 bytes");
TR_STATIC_ASSERT(offsetof(TR_PTZ_VIEW_RANGE, dbDistance) == 8, "visible radius at 8");
TR_STATIC_ASSERT(offsetof(TR_PTZ_VIEW_RANGE, nAngelH) == 16, "horizontal angle at 16");
TR_STATIC_ASSERT(offsetof(TR_PTZ_VIEW_RANGE, nAngelV) == 28, "vertical angle at 28");
TR_STATIC_ASSERT(sizeof(TR_IN_GPS_INFO) == 8, "TR_IN_GPS_INFO is 8 bytes");
TR_STATIC_ASSERT(sizeof(TR_OUT_GPS_INFO) == 608, "TR_OUT_GPS_INFO is 608 bytes");
TR_STATIC_ASSERT(offsetof(TR_OUT_GPS_INFO, dbLongitude) == 32, "longitude at 32");
TR_STATIC_ASSERT(offsetof(TR_OUT_GPS_INFO, dbLatitude) == 40, "latitude at 40");
TR_STATIC_ASSERT(sizeof(TR_CFG_DEV_LOCATION) == 24, "TR_CFG_DEV_LOCATION is 24 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_PTZTOUR_POINT) == 16, "TR_CFG_PTZTOUR_POINT is 16 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_PTZTOUR_ROUTE) == 1096, "TR_CFG_PTZTOUR_ROUTE is 1096 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_PTZTOUR_ROUTE, nPointCount) == 68, "point count at 68");
TR_STATIC_ASSERT(offsetof(TR_CFG_PTZTOUR_ROUTE, stPoints) == 72, "points at 72");
TR_STATIC_ASSERT(sizeof(TR_CFG_PTZTOUR) == 70148, "TR_CFG_PTZTOUR is 70148 bytes");
TR_STATIC_ASSERT(sizeof(TR_PTZ_PROTOCOL_CAPS) == 5864, "TR_PTZ_PROTOCOL_CAPS is 5864 bytes");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, nAbsoluteEx) == 80, "absolute positioning at 80");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, wVerticalSpeedMin) == 124, "vertical speeds at 124");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, wHorizontalSpeedMin) == 128, "horizontal speeds at 128");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, nPanMin) == 1224, "pan range at 1224");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, nTiltMin) == 1232, "tilt range at 1232");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, nZoomMax) == 1428, "zoom maximum at 1428");
TR_STATIC_ASSERT(offsetof(TR_PTZ_PROTOCOL_CAPS, nZoomMin) == 1432, "zoom minimum at 1432");
TR_STATIC_ASSERT(sizeof(TR_RECORD_MONTH_STATUS) == 32, "TR_RECORD_MONTH_STATUS is 32 bytes");

/* Remote device state of a channel. TR_DEVSTATE_PTZ_PRESET_LIST fills the
 * caller's preset array; TR_DEVSTATE_PTZ_VIEW_RANGE writes its block. The
 * block's dwSize and nBufLen must be the type's size (else TR_ERR_PARAM).
 * Other types fail with TR_ERR_NOT_SUPPORTED. waittime in ms. */
TR_API TR_BOOL TR_CALL TR_QueryRemotDevState(TR_HANDLE lLoginID, int nType, int nChannelID, char* pBuf, int nBufLen,
                                             int* pRetLen, int waittime);
/* TR_QueryDevInfo (declared in the status section) also answers
 * TR_QUERY_GPS_INFO: pInBuf a TR_IN_GPS_INFO, pOutBuf a TR_OUT_GPS_INFO;
 * devices that do not know their location fail with TR_ERR_NOT_SUPPORTED. */
/* Abilities as structured text: "ptz.getCurrentProtocolCaps" for a channel
 * with a head (else TR_ERR_NOT_SUPPORTED); the text is NUL-terminated and
 * read with TR_ParseData under the same name. *error (may be NULL) gets 0. */
TR_API TR_BOOL TR_CALL TR_QueryNewSystemInfo(TR_HANDLE lLoginID, const char* szCommand, int nChannelID,
                                             char* szOutBuffer, unsigned int dwOutBufferSize, int* error,
                                             int waittime);
/* The days of a month on which the channel recorded (files of the record
 * type, as TR_FindFile searches), from the month of tmMonth (year and
 * month; the other fields are not read; a month that does not exist has no
 * days). pchCardid is reserved (NULL). */
TR_API TR_BOOL TR_CALL TR_QueryRecordStatus(TR_HANDLE lLoginID, int nChannelId, int nRecordFileType,
                                            const TR_TIME* tmMonth, char* pchCardid,
                                            TR_RECORD_MONTH_STATUS* pRecordStatus, int waittime);
/* ==== configuration: network, servers, users, time and naming ========== */
/* Further binary commands of TR_GetDevConfig / TR_SetDevConfig (device-wide,
 * channel -1) and of TR_GetConfig / TR_SetConfig. */
#define TR_DEV_MULTI_DDNS       12   /* TR_DEV_MULTI_DDNS_CFG, device-wide */
#define TR_DEV_DNS_CFG          28   /* TR_DEV_DNS, device-wide */
#define TR_DEV_NTP_CFG          29   /* TR_DEV_NTP, device-wide */
/* TR_GetConfig / TR_SetConfig: a channel's title (TR_CFG_ENCODE_CHANNEL_TITLE,
 * channel counted from 0); the same name as TR_DEV_CHANNELCFG and
 * "ChannelTitle" hold. */
#define NET_EM_CFG_ENCODE_CHANNELTITLE 1108

#define TR_MAX_DDNS_SERVERS     10

#pragma pack(push, 1)

/* TR_DEV_DNS_CFG: DNS servers (288 bytes). */
typedef struct TR_DEV_DNS {
    char     szPrimaryDns[16];         /* 0 */
    char     szSecondaryDns[16];       /* 16 */
    uint8_t  byReserved[256];          /* 32 */
} TR_DEV_DNS;

/* One DDNS server of TR_DEV_MULTI_DDNS (944 bytes). The first server's
 * enable word and type text are the list's own (bytes 12 and 16 of
 * TR_DEV_MULTI_DDNS_CFG). */
typedef struct TR_DDNS_SERVER {
    uint32_t dwId;                     /* 0 */
    uint32_t bEnable;                  /* 4: 1 in use */
    char     szServerType[32];         /* 8: provider type text */
    char     szServerIp[248];          /* 40: server address */
    uint8_t  byReserved1[8];           /* 288 */
    uint32_t dwServerPort;             /* 296 */
    char     szDomainName[256];        /* 300 */
    char     szUserName[64];           /* 556 */
    char     szUserPsw[32];            /* 620 */
    char     szAlias[32];              /* 652 */
    uint32_t dwAlivePeriod;            /* 684: keep-alive period, seconds */
    uint8_t  byReserved2[256];         /* 688 */
} TR_DDNS_SERVER;

/* TR_DEV_MULTI_DDNS: the DDNS server list (9448 bytes). */
typedef struct TR_DEV_MULTI_DDNS_CFG {
    uint32_t       dwSize;                          /* 9448 */
    uint32_t       dwDdnsServerNum;                 /* 4: servers in use of the list */
    TR_DDNS_SERVER struDdnsServer[TR_MAX_DDNS_SERVERS]; /* 8 */
} TR_DEV_MULTI_DDNS_CFG;

/* TR_DEV_NTP_CFG: the device's NTP client (308 bytes). */
#define TR_NTP_ADDRESS_IP       0    /* dwAddressType: the server by szHostIp */
#define TR_NTP_ADDRESS_DOMAIN   1    /* dwAddressType: the server by szDomainName */
typedef struct TR_DEV_NTP {
    uint32_t bEnable;                  /* 0: 1 on */
    uint32_t dwPort;                   /* 4 */
    char     szHostIp[32];             /* 8: server address */
    char     szDomainName[128];        /* 40: server name */
    uint32_t dwAddressType;            /* 168: TR_NTP_ADDRESS_* */
    uint32_t dwUpdatePeriod;           /* 172: minutes between updates */
    int32_t  nTimeZone;                /* 176: hours from UTC */
    uint8_t  byReserved[128];          /* 180 */
} TR_DEV_NTP;

/* NET_EM_CFG_ENCODE_CHANNELTITLE (260 bytes); dwSize must hold 260. */
typedef struct TR_CFG_ENCODE_CHANNEL_TITLE {
    uint32_t dwSize;                   /* 260 */
    char     szChannelName[256];       /* 4 */
} TR_CFG_ENCODE_CHANNEL_TITLE;

/* Structured "NTP" (316 bytes): the NTP client, the same facts as TR_DEV_NTP. */
typedef struct TR_CFG_NTP {
    uint32_t bEnable;                  /* 0 */
    uint32_t dwPort;                   /* 4 */
    char     szAddress[32];            /* 8 */
    char     szDomainName[128];        /* 40 */
    uint32_t dwAddressType;            /* 168 */
    uint32_t dwUpdatePeriod;           /* 172 */
    int32_t  nTimeZone;                /* 176 */
    uint8_t  byReserved[136];          /* 180 */
} TR_CFG_NTP;

/* One server of structured "DDNS" (736 bytes). */
typedef struct TR_CFG_DDNS_SERVER {
    uint32_t bEnable;                  /* 0 */
    char     szType[32];               /* 4 */
    char     szAddress[248];           /* 36 */
    uint32_t dwPort;                   /* 284 */
    char     szDomainName[256];        /* 288 */
    char     szUserName[64];           /* 544 */
    char     szPassword[32];           /* 608 */
    char     szAlias[32];              /* 640 */
    uint32_t dwKeepAlive;              /* 672 */
    uint8_t  byReserved[60];           /* 676 */
} TR_CFG_DDNS_SERVER;

/* Structured "DDNS" (7360 bytes): the DDNS server list of TR_DEV_MULTI_DDNS. */
typedef struct TR_CFG_DDNS {
    TR_CFG_DDNS_SERVER stServers[TR_MAX_DDNS_SERVERS];
} TR_CFG_DDNS;

/* Structured "DNS" (256 bytes): the DNS servers of TR_DEV_DNS_CFG. */
typedef struct TR_CFG_DNS {
    char     szPrimary[16];            /* 0 */
    char     szSecondary[16];          /* 16 */
    uint8_t  byReserved[224];          /* 32 */
} TR_CFG_DNS;

/* ---- user accounts ---- */
#define TR_MAX_RIGHTS           100
#define TR_MAX_GROUPS           20
#define TR_MAX_USERS            200
#define TR_USER_NAME_BYTES      16
#define TR_USER_PSW_BYTES       16

/* A right the device knows (68 bytes). */
typedef struct TR_OPR_RIGHT {
    uint32_t dwID;                     /* 0 */
    char     name[32];                 /* 4 */
    char     memo[32];                 /* 36 */
} TR_OPR_RIGHT;

/* A user group (456 bytes). */
typedef struct TR_USER_GROUP_INFO {
    uint32_t dwID;                     /* 0: from 1 */
    char     name[16];                 /* 4 */
    uint32_t dwRightNum;               /* 20 */
    uint32_t rights[TR_MAX_RIGHTS];    /* 24 */
    char     memo[32];                 /* 424 */
} TR_USER_GROUP_INFO;

/* A user account (512 bytes); also the operation records of
 * TR_OperateUserInfoEx. */
typedef struct TR_USER_INFO {
    uint32_t dwID;                     /* 0: from 1 */
    uint32_t dwGroupID;                /* 4 */
    char     name[TR_USER_NAME_BYTES]; /* 8 */
    char     passWord[TR_USER_PSW_BYTES]; /* 24 */
    uint32_t dwRightNum;               /* 40 */
    uint32_t rights[TR_MAX_RIGHTS];    /* 44 */
    char     memo[32];                 /* 444 */
    uint32_t dwReusable;               /* 476: 1 the account may log in more than once */
    uint8_t  byReserved[32];           /* 480 */
} TR_USER_INFO;

/* TR_QueryUserInfoEx answer (118592 bytes): rights, groups and accounts, the
 * counts saying how many entries of each list are in use. Names and
 * passwords are NUL-terminated unless they fill their field. */
typedef struct TR_USER_MANAGE_INFO {
    uint32_t           dwRightNum;                  /* 0 */
    TR_OPR_RIGHT       rightList[TR_MAX_RIGHTS];    /* 4 */
    uint32_t           dwGroupNum;                  /* 6804 */
    TR_USER_GROUP_INFO groupList[TR_MAX_GROUPS];    /* 6808 */
    uint32_t           dwUserNum;                   /* 15928 */
    TR_USER_INFO       userList[TR_MAX_USERS];      /* 15932 */
    uint32_t           dwSpecial;                   /* 118332 */
    uint8_t            byReserved[256];             /* 118336 */
} TR_USER_MANAGE_INFO;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_DEV_DNS) == 288, "TR_DEV_DNS is 288 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_DNS, szSecondaryDns) == 16, "secondary DNS at 16");
TR_STATIC_ASSERT(sizeof(TR_DDNS_SERVER) == 944, "TR_DDNS_SERVER is 944 bytes");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, bEnable) == 4, "DDNS enable at 4 of a server");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, szServerType) == 8, "DDNS type at 8 of a server");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, dwServerPort) == 296, "DDNS port at 296");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, szDomainName) == 300, "DDNS domain at 300");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, szUserName) == 556, "DDNS user at 556");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, szUserPsw) == 620, "DDNS password at 620");
TR_STATIC_ASSERT(offsetof(TR_DDNS_SERVER, szAlias) == 652, "DDNS alias at 652");
TR_STATIC_ASSERT(sizeof(TR_DEV_MULTI_DDNS_CFG) == 9448, "TR_DEV_MULTI_DDNS_CFG is 9448 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_MULTI_DDNS_CFG, struDdnsServer) == 8, "DDNS servers at 8");
TR_STATIC_ASSERT(offsetof(TR_DEV_MULTI_DDNS_CFG, struDdnsServer) + offsetof(TR_DDNS_SERVER, bEnable) == 12,
                 "DDNS enable at 12 of the list");
TR_STATIC_ASSERT(offsetof(TR_DEV_MULTI_DDNS_CFG, struDdnsServer) + offsetof(TR_DDNS_SERVER, szServerType) == 16,
                 "DDNS type at 16 of the list");
TR_STATIC_ASSERT(sizeof(TR_DEV_NTP) == 308, "TR_DEV_NTP is 308 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_NTP, szHostIp) == 8, "NTP address at 8");
TR_STATIC_ASSERT(offsetof(TR_DEV_NTP, szDomainName) == 40, "NTP name at 40");
TR_STATIC_ASSERT(offsetof(TR_DEV_NTP, dwAddressType) == 168, "NTP address type at 168");
TR_STATIC_ASSERT(offsetof(TR_DEV_NTP, dwUpdatePeriod) == 172, "NTP interval at 172");
TR_STATIC_ASSERT(sizeof(TR_CFG_ENCODE_CHANNEL_TITLE) == 260, "TR_CFG_ENCODE_CHANNEL_TITLE is 260 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_ENCODE_CHANNEL_TITLE, szChannelName) == 4, "channel title at 4");
TR_STATIC_ASSERT(sizeof(TR_CFG_NTP) == 316, "TR_CFG_NTP is 316 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_DDNS_SERVER) == 736, "TR_CFG_DDNS_SERVER is 736 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_DDNS) == 7360, "TR_CFG_DDNS is 7360 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_DNS) == 256, "TR_CFG_DNS is 256 bytes");
TR_STATIC_ASSERT(sizeof(TR_OPR_RIGHT) == 68, "TR_OPR_RIGHT is 68 bytes");
TR_STATIC_ASSERT(sizeof(TR_USER_GROUP_INFO) == 456, "TR_USER_GROUP_INFO is 456 bytes");
TR_STATIC_ASSERT(sizeof(TR_USER_INFO) == 512, "TR_USER_INFO is 512 bytes");
TR_STATIC_ASSERT(offsetof(TR_USER_INFO, name) == 8, "user name at 8");
TR_STATIC_ASSERT(offsetof(TR_USER_INFO, passWord) == 24, "user password at 24");
TR_STATIC_ASSERT(sizeof(TR_USER_MANAGE_INFO) == 118592, "TR_USER_MANAGE_INFO is 118592 bytes");
TR_STATIC_ASSERT(offsetof(TR_USER_MANAGE_INFO, dwGroupNum) == 6804, "group count at 6804");
TR_STATIC_ASSERT(offsetof(TR_USER_MANAGE_INFO, dwUserNum) == 15928, "user count at 15928");
TR_STATIC_ASSERT(offsetof(TR_USER_MANAGE_INFO, userList) == 15932, "users at 15932");

/* The device's accounts: rights, groups and users (the lists' entries that
 * the counts name). info must point to a whole TR_USER_MANAGE_INFO. */
TR_API TR_BOOL TR_CALL TR_QueryUserInfoEx(TR_HANDLE lLoginID, TR_USER_MANAGE_INFO* info, int waittime);

/* Change the device's accounts. opParam and subParam point to a
 * TR_USER_GROUP_INFO (group operations) or TR_USER_INFO (user operations):
 *   TR_USER_OP_ADD_GROUP     opParam the new group (name; its id is chosen)
 *   TR_USER_OP_DELETE_GROUP  opParam names the group; refused while it has users
 *   TR_USER_OP_MODIFY_GROUP  opParam the new name, subParam the old
 *   TR_USER_OP_ADD_USER      opParam the new account (name, password, group id)
 *   TR_USER_OP_DELETE_USER   opParam names the account
 *   TR_USER_OP_MODIFY_USER   opParam the new name and group id, subParam the
 *                            old account's name
 *   TR_USER_OP_MODIFY_PSW    opParam the name and the new password, subParam
 *                            the name and the current password
 * An unknown account or group fails with TR_ERR_USER, a wrong current
 * password with TR_ERR_PASSWORD, a name already taken, an empty name or a
 * full list with TR_ERR_PARAM; other operations with TR_ERR_NOT_SUPPORTED.
 * A changed password is the one the next login must give. */
#define TR_USER_OP_ADD_GROUP    0
#define TR_USER_OP_DELETE_GROUP 1
#define TR_USER_OP_MODIFY_GROUP 2
#define TR_USER_OP_ADD_USER     3
#define TR_USER_OP_DELETE_USER  4
#define TR_USER_OP_MODIFY_USER  5
#define TR_USER_OP_MODIFY_PSW   6
TR_API TR_BOOL TR_CALL TR_OperateUserInfoEx(TR_HANDLE lLoginID, int nOperateType, void* opParam, void* subParam,
                                            int waittime);

/* The device clock (its local time). A device keeps its own time: once set,
 * it runs on from the time set. TR_SetupDeviceTime fails with TR_ERR_PARAM
 * for a date or time of day that does not exist (years 1970 to 9999). */
TR_API TR_BOOL TR_CALL TR_QueryDeviceTime(TR_HANDLE lLoginID, TR_TIME* pDeviceTime, int waittime);
TR_API TR_BOOL TR_CALL TR_SetupDeviceTime(TR_HANDLE lLoginID, const TR_TIME* pDeviceTime);

/* Device control. TR_CTRL_SHUTDOWN switches the device off: every login it
 * holds drops (with the disconnect callback) and the device is unreachable
 * (logins fail with TR_ERR_CONNECT) for the fleet key "offSeconds" of that
 * device (default 10), then answers again. pInBuf is not read. Other codes
 * fail with TR_ERR_NOT_SUPPORTED. */
#define TR_CTRL_SHUTDOWN        1
TR_API TR_BOOL TR_CALL TR_ControlDevice(TR_HANDLE lLoginID, int type, void* pInBuf, int waittime);
/* ==== configuration: device information, encoding and picture ========== */
#define TR_DEV_DST_CFG          33   /* TR_DEV_DST_CFG_INFO, device-wide */
#define TR_DEV_VIDEO_OSD_CFG    35   /* TR_DEV_VIDEO_OSD, per channel */

/* Device states of TR_QueryDevState:
 *   TR_DEVSTATE_TALK_FORMATS   TR_TALK_FORMAT_LIST (4932 bytes): the talk
 *                              audio formats the device takes, in its order
 *   TR_DEVSTATE_CHANNEL_COUNT  TR_CHANNEL_COUNT_STATE (60 bytes) */
#define TR_DEVSTATE_TALK_FORMATS  9
#define TR_DEVSTATE_CHANNEL_COUNT 82

#define TR_MAX_TALK_FORMATS     64
#define TR_MAX_OSD_ITEMS        8
#define TR_MAX_COLOR_PERIODS    24

#pragma pack(push, 1)

/* One point of the daylight-saving period (56 bytes). */
typedef struct TR_DST_POINT {
    uint32_t dwYear;                   /* 0 */
    uint32_t dwMonth;                  /* 4: 1..12 */
    uint32_t dwHour;                   /* 8 */
    uint32_t dwMinute;                 /* 12 */
    int32_t  nWeek;                    /* 16: 1..4 week of the month, -1 the last week */
    uint32_t dwWeekDay;                /* 20: 0 Sunday .. 6 */
    uint32_t dwDay;                    /* 24: day of the month (by-date periods) */
    uint8_t  byReserved[28];           /* 28 */
} TR_DST_POINT;

/* TR_DEV_DST_CFG: daylight saving (184 bytes). The switch itself is
 * byDSTEnable of TR_DEV_DEVICECFG. */
typedef struct TR_DEV_DST_CFG_INFO {
    uint32_t     dwSize;               /* 184 */
    int32_t      nDSTType;             /* 4: 0 by date, 1 by week */
    TR_DST_POINT stBegin;              /* 8 */
    TR_DST_POINT stEnd;                /* 64 */
    uint8_t      byReserved[64];       /* 120 */
} TR_DEV_DST_CFG_INFO;

/* One text overlay of a channel (100 bytes); positions in the device's
 * 0..8191 picture space. */
typedef struct TR_OSD_ITEM {
    uint32_t dwForeColor;              /* 0 */
    uint32_t dwBackColor;              /* 4 */
    int32_t  nX;                       /* 8 */
    int32_t  nY;                       /* 12 */
    uint32_t dwAux1;                   /* 16 */
    uint32_t dwAux2;                   /* 20 */
    uint32_t dwReserved1;              /* 24 */
    uint32_t dwShow;                   /* 28 */
    uint32_t dwReserved2;              /* 32 */
    char     szText[64];               /* 36: system code page */
} TR_OSD_ITEM;

/* TR_DEV_VIDEO_OSD_CFG: the text overlays of a channel (820 bytes). */
typedef struct TR_DEV_VIDEO_OSD {
    uint32_t    dwSize;                /* 820 */
    TR_OSD_ITEM stItems[TR_MAX_OSD_ITEMS]; /* 4 */
    uint8_t     byReserved[16];        /* 804 */
} TR_DEV_VIDEO_OSD;

/* One talk audio format (76 bytes). */
typedef struct TR_TALK_FORMAT {
    uint32_t dwEncodeType;             /* 0: the device's format number */
    int32_t  nAudioBit;                /* 4 */
    uint32_t dwSampleRate;             /* 8 */
    uint8_t  byReserved[64];           /* 12 */
} TR_TALK_FORMAT;

/* TR_DEVSTATE_TALK_FORMATS answer (4932 bytes). */
typedef struct TR_TALK_FORMAT_LIST {
    int32_t        nSupportNum;        /* 0: entries used */
    TR_TALK_FORMAT stFormats[TR_MAX_TALK_FORMATS]; /* 4 */
    uint8_t        byReserved[64];     /* 4868 */
} TR_TALK_FORMAT_LIST;

/* Channel counts of one kind (28 bytes). */
typedef struct TR_CHANNEL_COUNT {
    uint32_t dwSize;                   /* 28 */
    int32_t  nMaxTotal;                /* 4 */
    int32_t  nCurTotal;                /* 8 */
    int32_t  nMaxLocal;                /* 12 */
    int32_t  nCurLocal;                /* 16 */
    int32_t  nMaxRemote;               /* 20 */
    int32_t  nCurRemote;               /* 24 */
} TR_CHANNEL_COUNT;

/* TR_DEVSTATE_CHANNEL_COUNT answer (60 bytes). */
typedef struct TR_CHANNEL_COUNT_STATE {
    uint32_t         dwSize;           /* 60 */
    TR_CHANNEL_COUNT stVideo;          /* 4 */
    TR_CHANNEL_COUNT stAudio;          /* 32 */
} TR_CHANNEL_COUNT_STATE;

/* The encoding options of one stream in "Encode" (612 bytes). */
typedef struct TR_CFG_VIDEO_ENC_OPT {
    uint32_t bVideoEnable;             /* 0 */
    uint32_t emCompression;            /* 4 */
    int32_t  nFrameRate;               /* 8 */
    uint32_t emBitRateControl;         /* 12: 0 constant, 1 variable bit rate */
    int32_t  nBitRate;                 /* 16: kbit/s */
    int32_t  nIFrameInterval;          /* 20 */
    uint32_t dwEncodeMode;             /* 24 */
    int32_t  nWidth;                   /* 28 */
    int32_t  nHeight;                  /* 32 */
    uint8_t  byReserved[576];          /* 36 */
} TR_CFG_VIDEO_ENC_OPT;

/* Structured "Encode" (4784 bytes): the encoding of a channel's streams. */
typedef struct TR_CFG_ENCODE {
    uint32_t             dwSize;       /* 4784 */
    uint8_t              byReserved1[88]; /* 4 */
    TR_CFG_VIDEO_ENC_OPT stMainFormat; /* 92: the main stream */
    TR_CFG_VIDEO_ENC_OPT stExtraFormat; /* 704: the extra (second) stream */
    uint8_t              byReserved2[3468]; /* 1316 */
} TR_CFG_ENCODE;

/* A time period of the day (32 bytes). */
typedef struct TR_CFG_TIME_PERIOD {
    uint32_t dwSize;                   /* 32 */
    uint32_t bEnable;                  /* 4 */
    int32_t  nBeginHour;               /* 8 */
    int32_t  nBeginMinute;             /* 12 */
    int32_t  nBeginSecond;             /* 16 */
    int32_t  nEndHour;                 /* 20 */
    int32_t  nEndMinute;               /* 24 */
    int32_t  nEndSecond;               /* 28 */
} TR_CFG_TIME_PERIOD;

/* The colours of one period (64 bytes); 0..100 on the device. */
typedef struct TR_CFG_VIDEO_COLOR_ENTRY {
    uint32_t           dwSize;         /* 64 */
    TR_CFG_TIME_PERIOD stPeriod;       /* 4 */
    int32_t            nBrightness;    /* 36 */
    int32_t            nContrast;      /* 40 */
    int32_t            nSaturation;    /* 44 */
    int32_t            nHue;           /* 48 */
    uint8_t            byReserved[8];  /* 52 */
    uint32_t           dwMode;         /* 60 */
} TR_CFG_VIDEO_COLOR_ENTRY;

/* Structured "VideoColor" (1544 bytes); entry 0 holds the colours that the
 * binary channel configuration carries. */
typedef struct TR_CFG_VIDEO_COLOR {
    uint32_t                 dwSize;   /* 1544 */
    uint32_t                 nCount;   /* 4: entries used */
    TR_CFG_VIDEO_COLOR_ENTRY stEntries[TR_MAX_COLOR_PERIODS]; /* 8 */
} TR_CFG_VIDEO_COLOR;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_DST_POINT) == 56, "TR_DST_POINT is 56 bytes");
TR_STATIC_ASSERT(offsetof(TR_DST_POINT, nWeek) == 16, "DST week at 16");
TR_STATIC_ASSERT(sizeof(TR_DEV_DST_CFG_INFO) == 184, "TR_DEV_DST_CFG_INFO is 184 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_DST_CFG_INFO, nDSTType) == 4, "DST type at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_DST_CFG_INFO, stBegin.dwMonth) == 12, "DST begin month at 12");
TR_STATIC_ASSERT(offsetof(TR_DEV_DST_CFG_INFO, stBegin.dwWeekDay) == 28, "DST begin weekday at 28");
TR_STATIC_ASSERT(offsetof(TR_DEV_DST_CFG_INFO, stEnd.dwMonth) == 68, "DST end month at 68");
TR_STATIC_ASSERT(offsetof(TR_DEV_DST_CFG_INFO, stEnd.dwWeekDay) == 84, "DST end weekday at 84");
TR_STATIC_ASSERT(sizeof(TR_OSD_ITEM) == 100, "TR_OSD_ITEM is 100 bytes");
TR_STATIC_ASSERT(offsetof(TR_OSD_ITEM, dwShow) == 28, "overlay shown at 28");
TR_STATIC_ASSERT(offsetof(TR_OSD_ITEM, szText) == 36, "overlay text at 36");
TR_STATIC_ASSERT(sizeof(TR_DEV_VIDEO_OSD) == 820, "TR_DEV_VIDEO_OSD is 820 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_VIDEO_OSD, stItems) == 4, "overlay items at 4");
TR_STATIC_ASSERT(sizeof(TR_TALK_FORMAT) == 76, "TR_TALK_FORMAT is 76 bytes");
TR_STATIC_ASSERT(sizeof(TR_TALK_FORMAT_LIST) == 4932, "TR_TALK_FORMAT_LIST is 4932 bytes");
TR_STATIC_ASSERT(offsetof(TR_TALK_FORMAT_LIST, stFormats) == 4, "talk formats at 4");
TR_STATIC_ASSERT(sizeof(TR_CHANNEL_COUNT) == 28, "TR_CHANNEL_COUNT is 28 bytes");
TR_STATIC_ASSERT(sizeof(TR_CHANNEL_COUNT_STATE) == 60, "TR_CHANNEL_COUNT_STATE is 60 bytes");
TR_STATIC_ASSERT(offsetof(TR_CHANNEL_COUNT_STATE, stVideo.nMaxTotal) == 8, "video channel count at 8");
TR_STATIC_ASSERT(offsetof(TR_CHANNEL_COUNT_STATE, stAudio) == 32, "audio channel counts at 32");
TR_STATIC_ASSERT(sizeof(TR_CFG_VIDEO_ENC_OPT) == 612, "TR_CFG_VIDEO_ENC_OPT is 612 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_ENCODE) == 4784, "TR_CFG_ENCODE is 4784 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_ENCODE, stMainFormat.emBitRateControl) == 104, "main bit-rate control at 104");
TR_STATIC_ASSERT(offsetof(TR_CFG_ENCODE, stMainFormat.dwEncodeMode) == 116, "main encoding value at 116");
TR_STATIC_ASSERT(offsetof(TR_CFG_ENCODE, stExtraFormat.emBitRateControl) == 716, "extra bit-rate control at 716");
TR_STATIC_ASSERT(offsetof(TR_CFG_ENCODE, stExtraFormat.dwEncodeMode) == 728, "extra encoding value at 728");
TR_STATIC_ASSERT(sizeof(TR_CFG_TIME_PERIOD) == 32, "TR_CFG_TIME_PERIOD is 32 bytes");
TR_STATIC_ASSERT(sizeof(TR_CFG_VIDEO_COLOR_ENTRY) == 64, "TR_CFG_VIDEO_COLOR_ENTRY is 64 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_VIDEO_COLOR_ENTRY, nBrightness) == 36, "colour brightness at 36");
TR_STATIC_ASSERT(offsetof(TR_CFG_VIDEO_COLOR_ENTRY, nHue) == 48, "colour hue at 48");
TR_STATIC_ASSERT(offsetof(TR_CFG_VIDEO_COLOR_ENTRY, dwMode) == 60, "colour mode at 60");
TR_STATIC_ASSERT(sizeof(TR_CFG_VIDEO_COLOR) == 1544, "TR_CFG_VIDEO_COLOR is 1544 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_VIDEO_COLOR, stEntries) == 8, "colour entries at 8");
/* ==== configuration: alarm detection and record schedules ============= */
/* Binary commands of TR_GetDevConfig / TR_SetDevConfig. TR_DEV_RECORDCFG is
 * per channel; given channel -1 it answers (and takes) every channel's
 * structure, one after the other. TR_DEV_ALARMCFG is device-wide. */
#define TR_DEV_RECORDCFG           5    /* TR_DEV_RECORD_CFG, per channel (or -1: all) */
#define TR_DEV_ALARMCFG            7    /* TR_DEV_ALARM_SCHEDULE, device-wide */
#define TR_DEV_VIDEO_COVER         17   /* TR_DEV_VIDEO_COVER_CFG, per channel */
#define TR_DEV_MOTIONALARM_CFG     59   /* TR_DEV_MOTION_CFG, per channel */
#define TR_DEV_VIDEOLOSTALARM_CFG  60   /* TR_DEV_DETECTOR_CFG, per channel */
#define TR_DEV_BLINDALARM_CFG      61   /* TR_DEV_DETECTOR_CFG, per channel */

#define TR_N_WEEKS                 7    /* days of a week, Sunday first */
#define TR_N_REC_TSECT             6    /* time sections of a day */
#define TR_MAX_ALARM_IN_NUM        16
#define TR_MAX_VIDEO_IN_NUM        16
#define TR_MOTION_GRID             32   /* rows and columns of the motion grid */
#define TR_MAX_COVER_BLOCKS        16

#pragma pack(push, 1)

/* One time section of a day (28 bytes): a flag (record mask for records,
 * 1 = in use for detectors), then begin and end time. */
typedef struct TR_TSECT {
    int32_t iEnable;                   /* 0 */
    int32_t iBeginHour;                /* 4 */
    int32_t iBeginMin;                 /* 8 */
    int32_t iBeginSec;                 /* 12 */
    int32_t iEndHour;                  /* 16 */
    int32_t iEndMin;                   /* 20 */
    int32_t iEndSec;                   /* 24 */
} TR_TSECT;

/* TR_DEV_RECORDCFG: one channel's record schedule (1184 bytes). Record
 * masks: 1 motion, 2 alarm, 4 regular, 8 motion and alarm. */
typedef struct TR_DEV_RECORD_CFG {
    uint32_t dwSize;                                   /* 1184 */
    TR_TSECT stSect[TR_N_WEEKS][TR_N_REC_TSECT];       /* 4 */
    uint8_t  byReserved1;                              /* 1180 */
    uint8_t  byRedundancy;                             /* 1181 */
    uint8_t  byRecordType;                             /* 1182: stream recorded */
    uint8_t  byReserved2;                              /* 1183 */
} TR_DEV_RECORD_CFG;

/* Structured "Record" (2704 bytes). */
typedef struct TR_CFG_RECORD {
    int32_t  nChannelID;                               /* 0: counted from 0 */
    TR_TSECT stuTimeSection[TR_N_WEEKS][TR_N_REC_TSECT]; /* 4 */
    int32_t  nReserved;                                /* 1180 */
    int32_t  bRedundancyEn;                            /* 1184 */
    int32_t  nStreamType;                              /* 1188 */
    uint8_t  byReserved[1512];                         /* 1192 */
} TR_CFG_RECORD;

/* TR_DEV_MOTIONALARM_CFG: motion detection of a channel (3164 bytes). */
typedef struct TR_DEV_MOTION_CFG {
    uint8_t  byMotionEn;                               /* 0 */
    uint8_t  byReserved1;                              /* 1 */
    uint16_t wSenseLevel;                              /* 2: 1 (lowest) .. 6 */
    uint16_t wMotionRow;                               /* 4 */
    uint16_t wMotionCol;                               /* 6 */
    uint8_t  byDetected[TR_MOTION_GRID][TR_MOTION_GRID]; /* 8: 1 = cell detects */
    TR_TSECT stSect[TR_N_WEEKS][TR_N_REC_TSECT];       /* 1032 */
    uint32_t dwActionMask;                             /* 2208: alarm handling */
    uint8_t  byReserved2[952];                         /* 2212 */
} TR_DEV_MOTION_CFG;

/* TR_DEV_VIDEOLOSTALARM_CFG and TR_DEV_BLINDALARM_CFG: video loss or
 * blocking detection of a channel (2136 bytes). */
typedef struct TR_DEV_DETECTOR_CFG {
    uint8_t  byEnable;                                 /* 0 */
    uint8_t  byLevel;                                  /* 1: blocking only, 1..6 */
    uint8_t  byReserved1[2];                           /* 2 */
    TR_TSECT stSect[TR_N_WEEKS][TR_N_REC_TSECT];       /* 4 */
    uint32_t dwActionMask;                             /* 1180 */
    uint8_t  byReserved2[952];                         /* 1184 */
} TR_DEV_DETECTOR_CFG;

/* A privacy cover block (52 bytes), in the 0..8191 picture space. */
typedef struct TR_COVER_BLOCK {
    TR_RECT  rcBlock;                                  /* 0 */
    uint32_t dwColor;                                  /* 16 */
    uint8_t  byBlockType;                              /* 20 */
    uint8_t  byEncode;                                 /* 21 */
    uint8_t  byPreview;                                /* 22 */
    uint8_t  byReserved[29];                           /* 23 */
} TR_COVER_BLOCK;

/* TR_DEV_VIDEO_COVER: privacy cover of a channel (904 bytes). */
typedef struct TR_DEV_VIDEO_COVER_CFG {
    uint8_t        byReserved1[37];                    /* 0 */
    uint8_t        byCoverBlockNum;                    /* 37 */
    uint8_t        byReserved2[2];                     /* 38 */
    TR_COVER_BLOCK stCoverBlock[TR_MAX_COVER_BLOCKS];  /* 40 */
    uint8_t        byReserved3[32];                    /* 872 */
} TR_DEV_VIDEO_COVER_CFG;

/* A PTZ link of an alarm (8 bytes). */
typedef struct TR_PTZ_LINK {
    int32_t iType;                                     /* 0 */
    int32_t iValue;                                    /* 4 */
} TR_PTZ_LINK;

/* One alarm entry of TR_DEV_ALARMCFG (1520 bytes): an alarm input, or the
 * video loss or blocking alarm of a channel. */
typedef struct TR_ALARM_ENTRY {
    uint8_t     byAlarmType;                           /* 0: input contact, 0 normally open, 1 normally closed */
    uint8_t     byAlarmEn;                             /* 1 */
    uint8_t     byReserved1[2];                        /* 2 */
    TR_TSECT    stSect[TR_N_WEEKS][TR_N_REC_TSECT];    /* 4 */
    uint32_t    dwActionMask;                          /* 1180: alarm handling */
    uint8_t     byReserved2[76];                       /* 1184 */
    TR_PTZ_LINK stPtzLink[TR_MAX_VIDEO_IN_NUM];        /* 1260 */
    uint8_t     byReserved3[132];                      /* 1388 */
} TR_ALARM_ENTRY;

/* The motion alarm of a channel inside TR_DEV_ALARMCFG (2548 bytes). */
typedef struct TR_MOTION_ENTRY {
    uint8_t  byReserved1[1032];                        /* 0 */
    TR_TSECT stSect[TR_N_WEEKS][TR_N_REC_TSECT];       /* 1032 */
    uint32_t dwActionMask;                             /* 2208 */
    uint8_t  byReserved2[336];                         /* 2212 */
} TR_MOTION_ENTRY;

/* TR_DEV_ALARMCFG: every alarm of the device (142956 bytes). */
typedef struct TR_DEV_ALARM_SCHEDULE {
    uint32_t        dwSize;                            /* 142956 */
    TR_ALARM_ENTRY  stAlarmIn[TR_MAX_ALARM_IN_NUM];    /* 4 */
    TR_ALARM_ENTRY  stNetAlarmIn[TR_MAX_ALARM_IN_NUM]; /* 24324: not offered */
    TR_MOTION_ENTRY stMotion[TR_MAX_VIDEO_IN_NUM];     /* 48644 */
    TR_ALARM_ENTRY  stVideoLost[TR_MAX_VIDEO_IN_NUM];  /* 89412 */
    TR_ALARM_ENTRY  stBlind[TR_MAX_VIDEO_IN_NUM];      /* 113732 */
    uint8_t         byReserved[4904];                  /* 138052 */
} TR_DEV_ALARM_SCHEDULE;

/* Structured "LossDetect" (338336 bytes). */
typedef struct TR_CFG_LOSS_DETECT {
    int32_t  bEnable;                                  /* 0 */
    uint8_t  byReserved[337156];                       /* 4 */
    TR_TSECT stuTimeSection[TR_N_WEEKS][TR_N_REC_TSECT]; /* 337160 */
} TR_CFG_LOSS_DETECT;

/* Structured "BlindDetect" (338340 bytes). */
typedef struct TR_CFG_BLIND_DETECT {
    int32_t  bEnable;                                  /* 0 */
    int32_t  nLevel;                                   /* 4 */
    uint8_t  byReserved[337156];                       /* 8 */
    TR_TSECT stuTimeSection[TR_N_WEEKS][TR_N_REC_TSECT]; /* 337164 */
} TR_CFG_BLIND_DETECT;

/* Structured "MotionDetect" (689060 bytes). */
typedef struct TR_CFG_MOTION_DETECT {
    int32_t  bEnable;                                  /* 0 */
    int32_t  nSensitivity;                             /* 4 */
    uint8_t  byReserved1[338188];                      /* 8 */
    TR_TSECT stuTimeSection[TR_N_WEEKS][TR_N_REC_TSECT]; /* 338196 */
    uint8_t  byReserved2[349688];                      /* 339372 */
} TR_CFG_MOTION_DETECT;

/* Answer of TR_GetPtzOptAttr (56 bytes). */
typedef struct TR_PTZ_OPT_ATTR {
    uint8_t byReserved1[48];                           /* 0 */
    int8_t  chProtocolAttr;                            /* 48: attribute of the protocol */
    uint8_t byReserved2[7];                            /* 49 */
} TR_PTZ_OPT_ATTR;

#pragma pack(pop)

TR_STATIC_ASSERT(sizeof(TR_TSECT) == 28, "TR_TSECT is 28 bytes");
TR_STATIC_ASSERT(sizeof(TR_DEV_RECORD_CFG) == 1184, "TR_DEV_RECORD_CFG is 1184 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_RECORD_CFG, stSect) == 4, "record sections at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_RECORD_CFG, byRedundancy) == 1181, "redundancy at 1181");
TR_STATIC_ASSERT(offsetof(TR_DEV_RECORD_CFG, byRecordType) == 1182, "record stream type at 1182");
TR_STATIC_ASSERT(sizeof(TR_CFG_RECORD) == 2704, "TR_CFG_RECORD is 2704 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_RECORD, stuTimeSection) == 4, "record document sections at 4");
TR_STATIC_ASSERT(offsetof(TR_CFG_RECORD, bRedundancyEn) == 1184, "record document redundancy at 1184");
TR_STATIC_ASSERT(offsetof(TR_CFG_RECORD, nStreamType) == 1188, "record document stream type at 1188");
TR_STATIC_ASSERT(sizeof(TR_DEV_MOTION_CFG) == 3164, "TR_DEV_MOTION_CFG is 3164 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_MOTION_CFG, wSenseLevel) == 2, "sensitivity at 2");
TR_STATIC_ASSERT(offsetof(TR_DEV_MOTION_CFG, wMotionRow) == 4, "grid rows at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_MOTION_CFG, wMotionCol) == 6, "grid columns at 6");
TR_STATIC_ASSERT(offsetof(TR_DEV_MOTION_CFG, byDetected) == 8, "grid at 8");
TR_STATIC_ASSERT(offsetof(TR_DEV_MOTION_CFG, stSect) == 1032, "motion sections at 1032");
TR_STATIC_ASSERT(offsetof(TR_DEV_MOTION_CFG, dwActionMask) == 2208, "motion handling at 2208");
TR_STATIC_ASSERT(sizeof(TR_DEV_DETECTOR_CFG) == 2136, "TR_DEV_DETECTOR_CFG is 2136 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_DETECTOR_CFG, stSect) == 4, "detector sections at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_DETECTOR_CFG, dwActionMask) == 1180, "detector handling at 1180");
TR_STATIC_ASSERT(sizeof(TR_COVER_BLOCK) == 52, "TR_COVER_BLOCK is 52 bytes");
TR_STATIC_ASSERT(offsetof(TR_COVER_BLOCK, dwColor) == 16, "cover colour at 16");
TR_STATIC_ASSERT(offsetof(TR_COVER_BLOCK, byBlockType) == 20, "cover block type at 20");
TR_STATIC_ASSERT(offsetof(TR_COVER_BLOCK, byPreview) == 22, "cover preview at 22");
TR_STATIC_ASSERT(sizeof(TR_DEV_VIDEO_COVER_CFG) == 904, "TR_DEV_VIDEO_COVER_CFG is 904 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_VIDEO_COVER_CFG, byCoverBlockNum) == 37, "cover block count at 37");
TR_STATIC_ASSERT(offsetof(TR_DEV_VIDEO_COVER_CFG, stCoverBlock) == 40, "cover blocks at 40");
TR_STATIC_ASSERT(sizeof(TR_PTZ_LINK) == 8, "TR_PTZ_LINK is 8 bytes");
TR_STATIC_ASSERT(sizeof(TR_ALARM_ENTRY) == 1520, "TR_ALARM_ENTRY is 1520 bytes");
TR_STATIC_ASSERT(offsetof(TR_ALARM_ENTRY, stSect) == 4, "alarm sections at 4");
TR_STATIC_ASSERT(offsetof(TR_ALARM_ENTRY, dwActionMask) == 1180, "alarm handling at 1180");
TR_STATIC_ASSERT(offsetof(TR_ALARM_ENTRY, stPtzLink) == 1260, "PTZ links at 1260");
TR_STATIC_ASSERT(sizeof(TR_MOTION_ENTRY) == 2548, "TR_MOTION_ENTRY is 2548 bytes");
TR_STATIC_ASSERT(offsetof(TR_MOTION_ENTRY, stSect) == 1032, "motion entry sections at 1032");
TR_STATIC_ASSERT(offsetof(TR_MOTION_ENTRY, dwActionMask) == 2208, "motion entry handling at 2208");
TR_STATIC_ASSERT(sizeof(TR_DEV_ALARM_SCHEDULE) == 142956, "TR_DEV_ALARM_SCHEDULE is 142956 bytes");
TR_STATIC_ASSERT(offsetof(TR_DEV_ALARM_SCHEDULE, stAlarmIn) == 4, "alarm inputs at 4");
TR_STATIC_ASSERT(offsetof(TR_DEV_ALARM_SCHEDULE, stMotion) + offsetof(TR_MOTION_ENTRY, stSect) == 49676,
                 "motion sections at 49676");
TR_STATIC_ASSERT(offsetof(TR_DEV_ALARM_SCHEDULE, stVideoLost) + offsetof(TR_ALARM_ENTRY, stSect) == 89416,
                 "video-loss sections at 89416");
TR_STATIC_ASSERT(offsetof(TR_DEV_ALARM_SCHEDULE, stBlind) + offsetof(TR_ALARM_ENTRY, stSect) == 113736,
                 "blocking sections at 113736");
TR_STATIC_ASSERT(sizeof(TR_CFG_LOSS_DETECT) == 338336, "TR_CFG_LOSS_DETECT is 338336 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_LOSS_DETECT, stuTimeSection) == 337160, "loss sections at 337160");
TR_STATIC_ASSERT(sizeof(TR_CFG_BLIND_DETECT) == 338340, "TR_CFG_BLIND_DETECT is 338340 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_BLIND_DETECT, stuTimeSection) == 337164, "blind sections at 337164");
TR_STATIC_ASSERT(sizeof(TR_CFG_MOTION_DETECT) == 689060, "TR_CFG_MOTION_DETECT is 689060 bytes");
TR_STATIC_ASSERT(offsetof(TR_CFG_MOTION_DETECT, stuTimeSection) == 338196, "motion document sections at 338196");
TR_STATIC_ASSERT(sizeof(TR_PTZ_OPT_ATTR) == 56, "TR_PTZ_OPT_ATTR is 56 bytes");
TR_STATIC_ASSERT(offsetof(TR_PTZ_OPT_ATTR, chProtocolAttr) == 48, "protocol attribute at 48");

/* The attributes of PTZ protocol dwProtocolIndex (counted from 1) into a
 * TR_PTZ_OPT_ATTR; dwBufLen must hold 56 (else TR_ERR_PARAM); an index the
 * device does not offer fails with TR_ERR_PARAM. waittime in ms. */
TR_API TR_BOOL TR_CALL TR_GetPtzOptAttr(TR_HANDLE lLoginID, unsigned int dwProtocolIndex, void* lpOutBuffer,
                                        unsigned int dwBufLen, unsigned int* lpBytesReturned, int waittime);

#ifdef __cplusplus
}
#endif

#endif /* TRNETSDK_H */
