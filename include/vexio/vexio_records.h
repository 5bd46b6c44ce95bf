/*
 * Host records exchanged with vexio_plugin. Little-endian, packed; sizes and
 * the offsets that code relies on are checked at compile time.
 */
#ifndef VEXIO_RECORDS_H
#define VEXIO_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#  define VX_STATIC_ASSERT(c, m) static_assert(c, m)
extern "C" {
#else
#  define VX_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

#pragma pack(push, 1)

/* Device login record handed to DeviceObject_OpenDevice (274 bytes). */
typedef struct VexioDevLoginPara {
    char     szDevIp[16];
    uint16_t nPort;
    char     szUserName[64];
    char     szPassword[64];
    char     szDevIPv6[128];
} VexioDevLoginPara;

/* Device information as the SDK login returns it (53 bytes). */
typedef struct VexioDvrInfo {
    char    sSerialNumber[48];
    uint8_t byAlarmInPortNum;
    uint8_t byAlarmOutPortNum;
    uint8_t byDiskNum;
    uint8_t byDVRType;
    uint8_t byChanNum;
} VexioDvrInfo;

/* Device base record, read configuration command 1 (286 bytes). */
typedef struct VexioDevBaseParam {
    char     szSerialNumber[48];
    uint8_t  byReserved1[144];
    uint16_t wChannelNum;        /* 192 */
    uint16_t wChannelNum2;       /* 194 */
    uint16_t wDevType;           /* 196 */
    uint16_t wDiskNum;           /* 198 */
    uint16_t wAlarmInNum;        /* 200 */
    uint16_t wAlarmInNum2;       /* 202 */
    uint16_t wAlarmOutNum;       /* 204 */
    uint16_t wAlarmOutNum2;      /* 206 */
    uint16_t wReserved2[3];      /* 208 */
    uint8_t  byReserved3[72];    /* 214 */
} VexioDevBaseParam;

/* Plugin ability record: 169 words, all set to 1. */
#define VEXIO_PLUGIN_ABILITY_WORDS 169
typedef struct VexioPluginAbility {
    uint32_t dwAbility[VEXIO_PLUGIN_ABILITY_WORDS];
} VexioPluginAbility;

/* NTP record passed by value to DeviceObject_SetNtpCfg (108 bytes). The
 * field layout is filled in by the time and NTP handlers. */
typedef struct VexioNtpConfig {
    uint8_t byData[108];
} VexioNtpConfig;

/* Data descriptor of DeviceObject_SendVoiceDataEx. */
typedef struct VexioVoiceData {
    const uint8_t* pData;        /* 0 */
    uint32_t       dwLength;     /* 8 */
} VexioVoiceData;

/* ---- configuration commands ------------------------------------------ */
/* Records of DeviceObject_GetConfigParam / DeviceObject_SetConfigParam, by
 * command; each area of configuration adds its records here. */

/* Image colours, read command 22 / write command 17 (80 bytes). Values 0 to
 * 250 (the device's 0 to 100 times 2.5). */
typedef struct VexioImageParam {
    int16_t  wHue;               /* 0 */
    int16_t  wContrast;          /* 2 */
    int16_t  wBrightness;        /* 4 */
    int16_t  wSaturation;        /* 6 */
    int16_t  wChannel;           /* 8: counted from 1 (write only) */
    uint8_t  byReserved[70];     /* 10 */
} VexioImageParam;

/* ---- media ---------------------------------------------------------- */

/* Stream request record of DeviceObject_StartStream (64 bytes). */
typedef struct VexioStreamRequest {
    uint8_t     byReserved1[8];      /* 0 */
    const char* pszDevAddr;          /* 8 */
    uint16_t    wDevPort;            /* 16 */
    uint8_t     byPadding[2];        /* 18 */
    int32_t     nChannel;            /* 20: counted from 1; StartStream leaves it one lower */
    int32_t     nStreamType;         /* 24: 0 main stream, 1 first sub-stream, ... */
    uint8_t     byReserved2[4];      /* 28 */
    const char* pszUserName;         /* 32 */
    const char* pszPassword;         /* 40 */
    uint8_t     byReserved3[8];      /* 48 */
    const char* pszUrl;              /* 56: only logged */
} VexioStreamRequest;

/* Time: year, month, day, hour, minute, second (24 bytes). */
typedef struct VexioTime {
    uint32_t dwYear;
    uint32_t dwMonth;
    uint32_t dwDay;
    uint32_t dwHour;
    uint32_t dwMinute;
    uint32_t dwSecond;
} VexioTime;

/* Playback request of DeviceObject_StartPlayBack (24 bytes). */
typedef struct VexioPlayBackRequest {
    VexioStreamRequest* pStream;     /* 0 */
    VexioTime*          pStartTime;  /* 8 */
    VexioTime*          pEndTime;    /* 16 */
} VexioPlayBackRequest;

/* Extended playback request of DeviceObject_StartPlayBackEx (28 bytes). */
typedef struct VexioPlayBackRequestEx {
    VexioStreamRequest* pStream;     /* 0 */
    VexioTime*          pStartTime;  /* 8 */
    VexioTime*          pEndTime;    /* 16 */
    uint32_t            dwExtra;     /* 24: copied, not used */
} VexioPlayBackRequestEx;

/* Record search condition of DeviceObject_FindRecordFiles (132 bytes). */
typedef struct VexioFindRecordPara {
    uint32_t  dwChannel;             /* 0: counted from 1 */
    uint8_t   byRecordType;          /* 4: '1' or 0xFF all, '2' motion, 'E' alarm */
    uint8_t   byReserved1[7];        /* 5 */
    VexioTime stStartTime;           /* 12 */
    uint8_t   byReserved2[72];       /* 36 */
    VexioTime stEndTime;             /* 108 */
} VexioFindRecordPara;

/* Record file record filled by DeviceObject_FindNextRecordFile (992 bytes).
 * Only the named fields are written. */
typedef struct VexioRecordFileInfo {
    uint8_t   byReserved1[4];        /* 0 */
    char      szFileName[256];       /* 4 */
    uint8_t   byReserved2[256];      /* 260 */
    uint32_t  dwFileSize;            /* 516: bytes */
    uint8_t   byReserved3[4];        /* 520 */
    uint32_t  dwReserved4;           /* 524: written as 0 */
    VexioTime stStartTime;           /* 528 */
    uint8_t   byReserved5[72];       /* 552 */
    VexioTime stEndTime;             /* 624 */
    uint8_t   byReserved6[340];      /* 648 */
    uint8_t   byRecordType;          /* 988: '1', '2' or 'E' */
    uint8_t   byReserved7[3];        /* 989 */
} VexioRecordFileInfo;

/* Data types of the host's stream data callback. */
#define VEXIO_DATA_MEDIA_HEADER 1u
#define VEXIO_DATA_STREAM       2u
#define VEXIO_DATA_MEDIA_INFO   10u
#define VEXIO_DATA_END          100u

/* Stream data descriptor handed to the stream data callback (24 bytes). */
typedef struct VexioStreamData {
    const uint8_t* pData;            /* 0 */
    uint32_t       dwLength;         /* 8 */
    uint32_t       dwPayloadType;    /* 12: 0 or 96 */
    uint32_t       dwValid;          /* 16: 1 (0 for the end of playback) */
    uint32_t       dwReserved;       /* 20: 0 */
} VexioStreamData;

/* Media header (40 bytes); 16-bit fields in network byte order. */
typedef struct VexioMediaHeader {
    char     szMagic[4];             /* 0: "ZTQB" */
    uint8_t  byVersion[2];           /* 4: 01 01 */
    uint8_t  byReserved1[2];         /* 6 */
    uint8_t  byVideoFlags[2];        /* 8: C0 00 */
    uint8_t  byAudioFlags[2];        /* 10: C0 00 */
    uint8_t  byReserved2[12];        /* 12 */
    char     szMaker[6];             /* 24: "toria" */
    uint8_t  byReserved3[8];         /* 30 */
    uint8_t  byReserved4[2];         /* 38 */
} VexioMediaHeader;

/* Media information block (1612 bytes). */
typedef struct VexioMediaInfo {
    char     szMediaKind[32];        /* 0: "video" */
    uint8_t  byHeader[256];          /* 32: the media header, then zero */
    uint32_t dwHeaderLength;         /* 288: 40 */
    uint32_t dwPayloadType;          /* 292: 96 */
    uint32_t dwClockRate;            /* 296: 90000 */
    char     szEncodingName[64];     /* 300: "MP4V-ES" */
    char     szFormatParams[1240];   /* 364 */
    uint32_t dwStreamCount;          /* 1604: 1 */
    uint32_t dwReserved;             /* 1608: 0 */
} VexioMediaInfo;

#pragma pack(pop)

VX_STATIC_ASSERT(sizeof(VexioImageParam) == 80, "VexioImageParam is 80 bytes");
VX_STATIC_ASSERT(offsetof(VexioImageParam, wSaturation) == 6, "saturation at 6");
VX_STATIC_ASSERT(offsetof(VexioImageParam, wChannel) == 8, "image channel at 8");

VX_STATIC_ASSERT(sizeof(VexioStreamRequest) == 64, "stream request is 64 bytes");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, pszDevAddr) == 8, "address at 8");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, wDevPort) == 16, "port at 16");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, nChannel) == 20, "channel at 20");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, nStreamType) == 24, "stream type at 24");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, pszUserName) == 32, "user name at 32");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, pszPassword) == 40, "password at 40");
VX_STATIC_ASSERT(offsetof(VexioStreamRequest, pszUrl) == 56, "URL at 56");
VX_STATIC_ASSERT(sizeof(VexioTime) == 24, "time record is 24 bytes");
VX_STATIC_ASSERT(sizeof(VexioPlayBackRequest) == 24, "playback request is 24 bytes");
VX_STATIC_ASSERT(offsetof(VexioPlayBackRequest, pStartTime) == 8, "start time at 8");
VX_STATIC_ASSERT(offsetof(VexioPlayBackRequest, pEndTime) == 16, "end time at 16");
VX_STATIC_ASSERT(offsetof(VexioPlayBackRequestEx, dwExtra) == 24, "extra word at 24");
VX_STATIC_ASSERT(sizeof(VexioFindRecordPara) == 132, "search condition is 132 bytes");
VX_STATIC_ASSERT(offsetof(VexioFindRecordPara, byRecordType) == 4, "record type at 4");
VX_STATIC_ASSERT(offsetof(VexioFindRecordPara, stStartTime) == 12, "search start at 12");
VX_STATIC_ASSERT(offsetof(VexioFindRecordPara, stEndTime) == 108, "search end at 108");
VX_STATIC_ASSERT(sizeof(VexioRecordFileInfo) == 992, "record file record is 992 bytes");
VX_STATIC_ASSERT(offsetof(VexioRecordFileInfo, szFileName) == 4, "file name at 4");
VX_STATIC_ASSERT(offsetof(VexioRecordFileInfo, dwFileSize) == 516, "file size at 516");
VX_STATIC_ASSERT(offsetof(VexioRecordFileInfo, dwReserved4) == 524, "zero word at 524");
VX_STATIC_ASSERT(offsetof(VexioRecordFileInfo, stStartTime) == 528, "file start at 528");
VX_STATIC_ASSERT(offsetof(VexioRecordFileInfo, stEndTime) == 624, "file end at 624");
VX_STATIC_ASSERT(offsetof(VexioRecordFileInfo, byRecordType) == 988, "file type at 988");
VX_STATIC_ASSERT(sizeof(VexioStreamData) == 24, "stream data descriptor is 24 bytes");
VX_STATIC_ASSERT(offsetof(VexioStreamData, dwLength) == 8, "data length at 8");
VX_STATIC_ASSERT(offsetof(VexioStreamData, dwPayloadType) == 12, "payload type at 12");
VX_STATIC_ASSERT(offsetof(VexioStreamData, dwValid) == 16, "valid flag at 16");
VX_STATIC_ASSERT(sizeof(VexioMediaHeader) == 40, "media header is 40 bytes");
VX_STATIC_ASSERT(offsetof(VexioMediaHeader, byVideoFlags) == 8, "video flags at 8");
VX_STATIC_ASSERT(offsetof(VexioMediaHeader, szMaker) == 24, "maker at 24");
VX_STATIC_ASSERT(sizeof(VexioMediaInfo) == 1612, "media information block is 1612 bytes");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, byHeader) == 32, "header area at 32");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, dwHeaderLength) == 288, "header length at 288");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, dwPayloadType) == 292, "payload type at 292");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, dwClockRate) == 296, "clock rate at 296");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, szEncodingName) == 300, "encoding name at 300");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, szFormatParams) == 364, "format parameters at 364");
VX_STATIC_ASSERT(offsetof(VexioMediaInfo, dwStreamCount) == 1604, "stream count at 1604");
VX_STATIC_ASSERT(sizeof(VexioDevLoginPara) == 274, "login record is 274 bytes");
VX_STATIC_ASSERT(offsetof(VexioDevLoginPara, nPort) == 16, "nPort at 16");
VX_STATIC_ASSERT(offsetof(VexioDevLoginPara, szUserName) == 18, "szUserName at 18");
VX_STATIC_ASSERT(offsetof(VexioDevLoginPara, szPassword) == 82, "szPassword at 82");
VX_STATIC_ASSERT(offsetof(VexioDevLoginPara, szDevIPv6) == 146, "szDevIPv6 at 146");
VX_STATIC_ASSERT(sizeof(VexioDvrInfo) == 53, "device information is 53 bytes");
VX_STATIC_ASSERT(offsetof(VexioDvrInfo, byChanNum) == 52, "byChanNum at 52");
VX_STATIC_ASSERT(sizeof(VexioDevBaseParam) == 286, "base record is 286 bytes");
VX_STATIC_ASSERT(offsetof(VexioDevBaseParam, wChannelNum) == 192, "channel count at 192");
VX_STATIC_ASSERT(offsetof(VexioDevBaseParam, wDevType) == 196, "device type at 196");
VX_STATIC_ASSERT(offsetof(VexioDevBaseParam, wAlarmInNum) == 200, "alarm inputs at 200");
VX_STATIC_ASSERT(offsetof(VexioDevBaseParam, wAlarmOutNum) == 204, "alarm outputs at 204");
VX_STATIC_ASSERT(offsetof(VexioDevBaseParam, byReserved3) == 214, "reserved at 214");
VX_STATIC_ASSERT(sizeof(VexioPluginAbility) == 169 * 4, "ability record is 169 words");
VX_STATIC_ASSERT(sizeof(VexioNtpConfig) == 108, "NTP record is 108 bytes");
VX_STATIC_ASSERT(offsetof(VexioVoiceData, dwLength) == 8, "voice data length at 8");

/* ---- events ---- */
#pragma pack(push, 1)

/* Event record handed to the host's event callback (10296 bytes); valid only
 * during the call. */
#define VEXIO_EVENT_TEXT_BYTES 10240
typedef struct VexioEventRecord {
    uint32_t dwReserved1;                        /* 0: not filled */
    uint32_t dwEventType;                        /* 4 */
    char     szEventText[VEXIO_EVENT_TEXT_BYTES]; /* 8: NUL-terminated */
    /* Local time at which the plugin handled the message. */
    int32_t  nMicrosecond;                       /* 10248 */
    int32_t  nSecond;                            /* 10252 */
    int32_t  nMinute;                            /* 10256 */
    int32_t  nHour;                              /* 10260 */
    int32_t  nDay;                               /* 10264 */
    int32_t  nMonth;                             /* 10268 */
    int32_t  nYear;                              /* 10272 */
    uint32_t dwReserved2;                        /* 10276: not filled */
    int32_t  nIsDst;                             /* 10280: daylight-saving flag */
    int32_t  nUtcOffsetSeconds;                  /* 10284: local time minus UTC */
    uint32_t dwEventSource;                      /* 10288: 3 alarm events, 0 connection events */
    uint32_t dwEventLevel;                       /* 10292: 5 */
} VexioEventRecord;

#pragma pack(pop)

VX_STATIC_ASSERT(sizeof(VexioEventRecord) == 10296, "event record is 10296 bytes");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, dwEventType) == 4, "event type at 4");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, szEventText) == 8, "event text at 8");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, nMicrosecond) == 10248, "time fields at 10248");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, nYear) == 10272, "year at 10272");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, nIsDst) == 10280, "daylight-saving flag at 10280");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, nUtcOffsetSeconds) == 10284, "UTC offset at 10284");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, dwEventSource) == 10288, "event source at 10288");
VX_STATIC_ASSERT(offsetof(VexioEventRecord, dwEventLevel) == 10292, "event level at 10292");

#ifdef __cplusplus
}
#endif

#endif /* VEXIO_RECORDS_H */
