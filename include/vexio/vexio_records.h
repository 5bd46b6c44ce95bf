/**
 * @file vexio_records.h
 * @brief Fixed-layout records exchanged with vexio_plugin.
 *
 * Little-endian and packed (no padding between fields); sizes and the
 * offsets the plugin relies on are checked at compile time. Offsets are
 * given in bytes from the start of a record. Texts are NUL-terminated within
 * their field unless a field says otherwise; "reserved" bytes are neither read
 * nor written unless stated.
 */
#ifndef VEXIO_RECORDS_H
#define VEXIO_RECORDS_H

#include <stddef.h>
#include <stdint.h>

/** @def VX_STATIC_ASSERT
 * Compile-time check of a record's size or field offset (C11 and C++11). */
#ifdef __cplusplus
#  define VX_STATIC_ASSERT(c, m) static_assert(c, m)
extern "C" {
#else
#  define VX_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

#pragma pack(push, 1)

/** Device login record handed to DeviceObject_OpenDevice() (274 bytes); copied by the call. */
typedef struct VexioDevLoginPara {
    char     szDevIp[16];        /**< 0: IPv4 address text; any text with a colon selects szDevIPv6 instead. */
    uint16_t nPort;              /**< 16: device port. */
    char     szUserName[64];     /**< 18: user name. */
    char     szPassword[64];     /**< 82: password; never logged. */
    char     szDevIPv6[128];     /**< 146: IPv6 address text; may be empty. */
} VexioDevLoginPara;

/** Device facts as the login returns them (53 bytes); the source of VexioDevBaseParam. */
typedef struct VexioDvrInfo {
    char    sSerialNumber[48];   /**< 0: serial number text; not terminated when it fills the field. */
    uint8_t byAlarmInPortNum;    /**< 48: number of alarm inputs. */
    uint8_t byAlarmOutPortNum;   /**< 49: number of alarm outputs. */
    uint8_t byDiskNum;           /**< 50: number of disks. */
    uint8_t byDVRType;           /**< 51: device type code. */
    uint8_t byChanNum;           /**< 52: number of video channels. */
} VexioDvrInfo;

/** Device base record, read command ::VEXIO_GET_DEV_BASE (286 bytes): cleared, then
 *  filled from the login's device facts without device traffic. */
typedef struct VexioDevBaseParam {
    char     szSerialNumber[48]; /**< 0: serial number; not terminated when it uses all 48 bytes. */
    uint8_t  byReserved1[144];   /**< 48: zero. */
    uint16_t wChannelNum;        /**< 192: number of video channels. */
    uint16_t wChannelNum2;       /**< 194: the same value. */
    uint16_t wDevType;           /**< 196: device type code. */
    uint16_t wDiskNum;           /**< 198: number of disks. */
    uint16_t wAlarmInNum;        /**< 200: number of alarm inputs. */
    uint16_t wAlarmInNum2;       /**< 202: the same value. */
    uint16_t wAlarmOutNum;       /**< 204: number of alarm outputs. */
    uint16_t wAlarmOutNum2;      /**< 206: the same value. */
    uint16_t wReserved2[3];      /**< 208: zero. */
    uint8_t  byReserved3[72];    /**< 214: zero. */
} VexioDevBaseParam;

/** Number of words of VexioPluginAbility. */
#define VEXIO_PLUGIN_ABILITY_WORDS 169
/** Plugin ability record filled by DeviceObject_GetPluginAbility() (676 bytes). */
typedef struct VexioPluginAbility {
    uint32_t dwAbility[VEXIO_PLUGIN_ABILITY_WORDS]; /**< 0: every word set to 1; the meaning of each is the host's layout. */
} VexioPluginAbility;

/** NTP record of DeviceObject_SetNtpCfg() (by value) and DeviceObject_GetNtpCfg() (108 bytes).
 *  Layout: enable byte at 0 (1 on), server address or host name at 1 (32
 *  bytes), port at 36, update interval at 40, IPv6 server text at 44 (64 bytes). */
typedef struct VexioNtpConfig {
    uint8_t byData[108];         /**< 0: the record's bytes. */
} VexioNtpConfig;

/** Data descriptor of DeviceObject_SendVoiceDataEx() (12 bytes). */
typedef struct VexioVoiceData {
    const uint8_t* pData;        /**< 0: audio data; read during the call only. */
    uint32_t       dwLength;     /**< 8: its length in bytes. */
} VexioVoiceData;

/* ---- configuration commands ------------------------------------------ */
/* Records of DeviceObject_GetConfigParam / DeviceObject_SetConfigParam, by
 * command; each area of configuration adds its records here. */

/** Image colours, read command ::VEXIO_GET_IMAGE / write command ::VEXIO_SET_IMAGE (80 bytes).
 *  Colour values 0 to 250 (the device's 0 to 100 times 2.5). */
typedef struct VexioImageParam {
    int16_t  wHue;               /**< 0: hue, 0..250. */
    int16_t  wContrast;          /**< 2: contrast, 0..250. */
    int16_t  wBrightness;        /**< 4: brightness, 0..250. */
    int16_t  wSaturation;        /**< 6: saturation, 0..250. */
    int16_t  wChannel;           /**< 8: channel counted from 1 (write only; a read takes it from extra). */
    uint8_t  byReserved[70];     /**< 10: zero after a read. */
} VexioImageParam;

/* ---- media ---------------------------------------------------------- */

/** Stream request record of DeviceObject_StartStream() and, inside
 *  VexioPlayBackRequest, of playback (64 bytes). The texts are read during
 *  the call only. */
typedef struct VexioStreamRequest {
    uint8_t     byReserved1[8];      /**< 0: not read. */
    const char* pszDevAddr;          /**< 8: device address text. */
    uint16_t    wDevPort;            /**< 16: device port. */
    uint8_t     byPadding[2];        /**< 18: not read. */
    int32_t     nChannel;            /**< 20: channel counted from 1; StartStream and StartPlayBack leave it one lower. */
    int32_t     nStreamType;         /**< 24: 0 main stream, 1 first sub-stream, ... (live only; the device gets it + 2). */
    uint8_t     byReserved2[4];      /**< 28: not read. */
    const char* pszUserName;         /**< 32: user name text. */
    const char* pszPassword;         /**< 40: password text; never logged. */
    uint8_t     byReserved3[8];      /**< 48: not read. */
    const char* pszUrl;              /**< 56: stream URL text, may be NULL; only logged, with credentials removed. */
} VexioStreamRequest;

/** Local device time (24 bytes); values pass to the device unchecked. */
typedef struct VexioTime {
    uint32_t dwYear;             /**< 0: year, for example 2026. */
    uint32_t dwMonth;            /**< 4: month, 1..12. */
    uint32_t dwDay;              /**< 8: day of month, 1..31. */
    uint32_t dwHour;             /**< 12: hour, 0..23. */
    uint32_t dwMinute;           /**< 16: minute, 0..59. */
    uint32_t dwSecond;           /**< 20: second, 0..59. */
} VexioTime;

/** Playback request of DeviceObject_StartPlayBack() (24 bytes). */
typedef struct VexioPlayBackRequest {
    VexioStreamRequest* pStream;     /**< 0: address, port, channel from 1 (decremented in place), user name, password, URL. */
    VexioTime*          pStartTime;  /**< 8: start of the span. */
    VexioTime*          pEndTime;    /**< 16: end of the span. */
} VexioPlayBackRequest;

/** Extended playback request of DeviceObject_StartPlayBackEx() (28 bytes); the records it points to are copied, not changed. */
typedef struct VexioPlayBackRequestEx {
    VexioStreamRequest* pStream;     /**< 0: as VexioPlayBackRequest::pStream. */
    VexioTime*          pStartTime;  /**< 8: start of the span. */
    VexioTime*          pEndTime;    /**< 16: end of the span. */
    uint32_t            dwExtra;     /**< 24: not used. */
} VexioPlayBackRequestEx;

/** Record search condition of DeviceObject_FindRecordFiles() (132 bytes). */
typedef struct VexioFindRecordPara {
    uint32_t  dwChannel;             /**< 0: channel counted from 1. */
    uint8_t   byRecordType;          /**< 4: '1' or 0xFF all files, '2' motion, 'E' any alarm; others are refused. */
    uint8_t   byReserved1[7];        /**< 5: not read. */
    VexioTime stStartTime;           /**< 12: start of the span. */
    uint8_t   byReserved2[72];       /**< 36: not read. */
    VexioTime stEndTime;             /**< 108: end of the span. */
} VexioFindRecordPara;

/** Record file record filled by DeviceObject_FindNextRecordFile() (992 bytes).
 *  Only the named fields are written; the reserved ones keep what the host put there. */
typedef struct VexioRecordFileInfo {
    uint8_t   byReserved1[4];        /**< 0: left as passed. */
    char      szFileName[256];       /**< 4: file name, NUL-padded. */
    uint8_t   byReserved2[256];      /**< 260: left as passed. */
    uint32_t  dwFileSize;            /**< 516: size in bytes (the device's kilobytes x 1024, kept to 32 bits). */
    uint8_t   byReserved3[4];        /**< 520: left as passed. */
    uint32_t  dwReserved4;           /**< 524: written as 0. */
    VexioTime stStartTime;           /**< 528: start of the file; give it to playback. */
    uint8_t   byReserved5[72];       /**< 552: left as passed. */
    VexioTime stEndTime;             /**< 624: end of the file. */
    uint8_t   byReserved6[340];      /**< 648: left as passed. */
    uint8_t   byRecordType;          /**< 988: '2' motion, 'E' alarm, '1' any other kind (not necessarily the searched one). */
    uint8_t   byReserved7[3];        /**< 989: left as passed. */
} VexioRecordFileInfo;

/** @name Data types of the host's stream data callback */
/** @{ */
/** The 40-byte VexioMediaHeader; once per device object, after ::VEXIO_DATA_MEDIA_INFO. */
#define VEXIO_DATA_MEDIA_HEADER 1u
/** One packet of the device's stream format, unchanged. */
#define VEXIO_DATA_STREAM       2u
/** The 1612-byte VexioMediaInfo; once per device object, before anything else. */
#define VEXIO_DATA_MEDIA_INFO   10u
/** The playback reached the end of its span; the descriptor is all zero. */
#define VEXIO_DATA_END          100u
/** @} */

/** Stream data descriptor handed to the stream data callback (24 bytes); valid only during the call. */
typedef struct VexioStreamData {
    const uint8_t* pData;            /**< 0: the data (the SDK's own buffer for stream data). */
    uint32_t       dwLength;         /**< 8: its length in bytes. */
    uint32_t       dwPayloadType;    /**< 12: 96 for the media header and playback data, 0 for the media information and live data. */
    uint32_t       dwValid;          /**< 16: 1 (0 for ::VEXIO_DATA_END). */
    uint32_t       dwReserved;       /**< 20: 0. */
} VexioStreamData;

/** Media header delivered as ::VEXIO_DATA_MEDIA_HEADER (40 bytes); fixed content, 16-bit fields in network byte order. */
typedef struct VexioMediaHeader {
    char     szMagic[4];             /**< 0: "ZTQB", not terminated. */
    uint8_t  byVersion[2];           /**< 4: 01 01. */
    uint8_t  byReserved1[2];         /**< 6: zero. */
    uint8_t  byVideoFlags[2];        /**< 8: C0 00. */
    uint8_t  byAudioFlags[2];        /**< 10: C0 00. */
    uint8_t  byReserved2[12];        /**< 12: zero. */
    char     szMaker[6];             /**< 24: "toria". */
    uint8_t  byReserved3[8];         /**< 30: zero. */
    uint8_t  byReserved4[2];         /**< 38: zero. */
} VexioMediaHeader;

/** Media information block delivered as ::VEXIO_DATA_MEDIA_INFO (1612 bytes): a fixed
 *  description of an MPEG-4 visual RTP stream, the same for every device and channel. */
typedef struct VexioMediaInfo {
    char     szMediaKind[32];        /**< 0: "video". */
    uint8_t  byHeader[256];          /**< 32: a copy of the VexioMediaHeader, then zero. */
    uint32_t dwHeaderLength;         /**< 288: 40, the media header's length. */
    uint32_t dwPayloadType;          /**< 292: 96, the RTP payload type. */
    uint32_t dwClockRate;            /**< 296: 90000, the RTP clock rate in Hz. */
    char     szEncodingName[64];     /**< 300: "MP4V-ES". */
    char     szFormatParams[1240];   /**< 364: SDP format parameters ("profile-level-id=8;config=..."). */
    uint32_t dwStreamCount;          /**< 1604: 1. */
    uint32_t dwReserved;             /**< 1608: 0. */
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

/** Size of VexioEventRecord::szEventText in bytes. */
#define VEXIO_EVENT_TEXT_BYTES 10240
/** Event record handed to the host's event callback (10296 bytes); valid only
 *  during the call. The time fields give the local time at which the plugin
 *  handled the device's message (or the connection-state query). */
typedef struct VexioEventRecord {
    uint32_t dwReserved1;                        /**< 0: not filled. */
    uint32_t dwEventType;                        /**< 4: a ::VexioEventType. */
    char     szEventText[VEXIO_EVENT_TEXT_BYTES]; /**< 8: event text, NUL-padded. */
    int32_t  nMicrosecond;                       /**< 10248: microseconds, 0..999999. */
    int32_t  nSecond;                            /**< 10252: seconds, 0..60. */
    int32_t  nMinute;                            /**< 10256: minutes, 0..59. */
    int32_t  nHour;                              /**< 10260: hours, 0..23. */
    int32_t  nDay;                               /**< 10264: day of month, 1..31. */
    int32_t  nMonth;                             /**< 10268: month, 1..12. */
    int32_t  nYear;                              /**< 10272: year, for example 2026. */
    uint32_t dwReserved2;                        /**< 10276: not filled. */
    int32_t  nIsDst;                             /**< 10280: daylight-saving flag: positive in effect, 0 not, negative unknown. */
    int32_t  nUtcOffsetSeconds;                  /**< 10284: local time minus UTC, in seconds. */
    uint32_t dwEventSource;                      /**< 10288: a ::VexioEventSource: 3 alarm events, 0 connection events. */
    uint32_t dwEventLevel;                       /**< 10292: 5. */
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
