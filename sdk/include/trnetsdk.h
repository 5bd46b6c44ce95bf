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

#ifdef __cplusplus
}
#endif

#endif /* TRNETSDK_H */
