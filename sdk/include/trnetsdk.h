/*
 * trnetsdk: client API of the Toria network SDK (stand-in implementation).
 *
 * Conventions:
 *  - Handles are 64-bit; 0 means failure / none.
 *  - TR_BOOL results: non-zero is success, 0 is failure.  TR_LogOpen and the
 *    listen calls succeed only when they return exactly 1.
 *  - After a failure TR_GetLastError() answers the calling thread's SDK error
 *    (each thread has its own; a successful call leaves it as it was).
 *  - Every operation except TR_Init and TR_GetLastError fails with
 *    TR_ERR_NOINIT before TR_Init and after TR_Cleanup.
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

#ifdef __cplusplus
}
#endif

#endif /* TRNETSDK_H */
