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

/** NTP client settings of DeviceObject_SetNtpCfg (passed by value) and
 *  DeviceObject_GetNtpCfg (108 bytes). */
typedef struct VexioNtpConfig {
    uint8_t  byEnable;           /**< 0: 1 on, 0 off */
    char     szServer[32];       /**< 1: IPv4 address (dotted) or host name, NUL-terminated within the field */
    uint8_t  byPadding[3];       /**< 33: not used */
    uint32_t dwPort;             /**< 36: server port (usually 123) */
    uint32_t dwInterval;         /**< 40: update interval, in the device's unit (minutes on the stand-in devices) */
    char     szIPv6Server[64];   /**< 44: IPv6 server address; used by the write only when it holds a colon; the read leaves it */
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

/* ---- network, server, users, time ------------------------------------- */

/** Server parameters: read command ::VEXIO_GET_SERVER (496 bytes); write command 1 takes
 *  szDevName and dwDevNo. Counts are as the device reports them. */
typedef struct VexioServerParam {
    char     szSerialNumber[48];   /**< 0: serial number text, not terminated when it fills all 48 bytes */
    uint8_t  byReserved1[80];      /**< 48 */
    char     szDevName[256];       /**< 128: device name, UTF-8, at most 255 bytes (the device keeps 15 bytes of its code page) */
    uint32_t dwDevNo;              /**< 384: device number, 0..65535 */
    uint32_t dwOverWrite;          /**< 388: 1 when recording overwrites the oldest files on full disks */
    uint16_t wDevType;             /**< 392: device type code */
    uint16_t wChannelNum;          /**< 394: video channels */
    uint16_t wChannelNum2;         /**< 396: video channels (same value) */
    uint16_t wDiskNum;             /**< 398: disks */
    uint16_t wAlarmInNum;          /**< 400: alarm inputs */
    uint16_t wAlarmOutNum;         /**< 402: alarm outputs */
    uint16_t wRS232Num;            /**< 404: RS-232 functions */
    uint16_t wReserved2;           /**< 406: 0 */
    uint16_t wNetIfNum;            /**< 408: network interfaces */
    uint16_t wReserved3;           /**< 410: 0 */
    uint16_t wAudioInNum;          /**< 412: audio inputs */
    uint16_t wReserved4;           /**< 414: 0 */
    uint32_t dwConstant1;          /**< 416: always 2 */
    uint32_t dwConstant2;          /**< 420: always 2 */
    uint8_t  byReserved5[72];      /**< 424 */
} VexioServerParam;

/** Interface type codes of VexioNetParam::dwInterfaceType. */
#define VEXIO_NET_IF_100M_HALF  1u  /**< 100 Mbit/s half duplex */
#define VEXIO_NET_IF_10M_HALF   2u  /**< 10 Mbit/s half duplex */
#define VEXIO_NET_IF_1000M_FULL 3u  /**< 1000 Mbit/s full duplex */
#define VEXIO_NET_IF_100M_FULL  4u  /**< 100 Mbit/s full duplex */
#define VEXIO_NET_IF_AUTO       5u  /**< automatic (also reported for 10 Mbit/s full duplex and 10/100 automatic) */

/** Network parameters of the first Ethernet interface with DNS: read
 *  command 5 and write command 2 (676 bytes). Address texts are dotted IPv4
 *  addresses of at most 15 bytes. Fields marked read-only are ignored by the
 *  write. */
typedef struct VexioNetParam {
    uint32_t dwInterfaceType;      /**< 0: VEXIO_NET_IF_*; 0 when the device reports another kind */
    char     szIPAddress[16];      /**< 4: address */
    uint32_t dwPort;               /**< 20: TCP service port, 1..65535; a new port restarts the device */
    char     szSubnetMask[16];     /**< 24 */
    char     szGateway[16];        /**< 40 */
    char     szMulticast[16];      /**< 56: multicast address */
    char     szMacAddress[64];     /**< 72: MAC address text, at most 40 bytes; read-only */
    uint32_t dwHttpPort;           /**< 136: HTTP port, 1..65535 */
    uint16_t wMtu;                 /**< 140: always 1480; read-only */
    char     szPrimaryDns[16];     /**< 142: primary DNS server */
    char     szSecondaryDns[16];   /**< 158: secondary DNS server */
    char     szAlarmHost[16];      /**< 174: alarm host address */
    uint8_t  byReserved1[2];       /**< 190 */
    uint32_t dwAlarmHostPort;      /**< 192: alarm host port, 0..65535 */
    char     szReserved2[256];     /**< 196: empty text; read-only */
    uint32_t dwReserved3;          /**< 452: 0; read-only */
    uint16_t wPPPoEEnable;         /**< 456: 1 PPPoE on, 0 off */
    char     szPPPoEUser[64];      /**< 458: PPPoE user name, at most 63 bytes */
    char     szPPPoEPassword[64];  /**< 522: PPPoE password; the device keeps 32 bytes. Never logged */
    char     szPPPoEAddress[16];   /**< 586: address PPPoE obtained */
    uint8_t  byReserved4[74];      /**< 602 */
} VexioNetParam;

/** DDNS entries of VexioDdnsParam. */
#define VEXIO_DDNS_ENTRIES 16
/** One DDNS server (714 bytes). */
typedef struct VexioDdnsServer {
    char     szAlias[256];         /**< 0: alias text; 32 bytes used */
    char     szUserName[64];       /**< 256: user name, at most 63 bytes */
    char     szPassword[64];       /**< 320: password; 32 bytes used. Never logged */
    char     szDomainName[256];    /**< 384: domain name, at most 255 bytes */
    uint16_t wPort;                /**< 640: server port */
    uint8_t  byReserved[72];       /**< 642 */
} VexioDdnsServer;

/** DDNS server list: read command 6 and write command 3 (11502 bytes). */
typedef struct VexioDdnsParam {
    uint16_t        wEnable;       /**< 0: 1 DDNS on (the first server's enable flag) */
    int16_t         nServerType;   /**< 2: provider type number; the read reports 0 */
    int16_t         nServerCount;  /**< 4: entries used by a write (at most 10; 0 or less: none); the read reports 10 */
    VexioDdnsServer stServers[VEXIO_DDNS_ENTRIES]; /**< 6: the device's servers in its order; the first 10 are used */
    uint8_t         byReserved[72]; /**< 11430 */
} VexioDdnsParam;

/** Firmware versions: read command 7 (460 bytes). Version texts have the
 *  form "V<major>.<minor> build <yy><mm><dd>". */
typedef struct VexioVersionParam {
    char     szSoftwareVersion[64]; /**< 0 */
    uint8_t  byReserved1[64];       /**< 64 */
    char     szDspVersion[64];      /**< 128: DSP software version */
    uint8_t  byReserved2[64];       /**< 192 */
    uint32_t dwPanelVersion;        /**< 256: the device's panel version word */
    char     szHardwareVersion[128]; /**< 260: the device's hardware version word as decimal text */
    uint8_t  byReserved3[72];       /**< 388 */
} VexioVersionParam;

/** User entries of VexioUserParam. */
#define VEXIO_USER_ENTRIES 32
/** One user account (2400 bytes). */
typedef struct VexioUserEntry {
    char     szUserName[64];       /**< 0: empty for an unused entry; the device keeps 16 bytes */
    char     szPassword[64];       /**< 64: the device keeps 16 bytes. Never logged */
    uint8_t  byReserved[2272];     /**< 128 */
} VexioUserEntry;

/** User accounts: read command 9 and write command 4 (76880 bytes). The
 *  write changes the password of the device's first account to the first
 *  entry's (the entry's name must be that account's). */
typedef struct VexioUserParam {
    uint32_t       dwReserved1;    /**< 0 */
    uint16_t       wUserCount;     /**< 4: the read always reports 32 */
    VexioUserEntry stUsers[VEXIO_USER_ENTRIES]; /**< 6: accounts in the device's order; missing ones empty */
    uint8_t        byReserved2[74]; /**< 76806 */
} VexioUserParam;

/** Device clock: read command 36 and write command 23 (96 bytes). The
 *  device's local time; values pass unchanged. */
typedef struct VexioDevTime {
    uint32_t dwYear;               /**< 0: e.g. 2026 */
    uint32_t dwMonth;              /**< 4: 1..12 */
    uint32_t dwDay;                /**< 8: 1..31 */
    uint32_t dwHour;               /**< 12: 0..23 */
    uint32_t dwMinute;             /**< 16: 0..59 */
    uint32_t dwSecond;             /**< 20: 0..59 */
    uint8_t  byReserved[72];       /**< 24: zero after a read */
} VexioDevTime;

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

VX_STATIC_ASSERT(sizeof(VexioServerParam) == 496, "VexioServerParam is 496 bytes");
VX_STATIC_ASSERT(offsetof(VexioServerParam, szDevName) == 128, "server device name at 128");
VX_STATIC_ASSERT(offsetof(VexioServerParam, dwDevNo) == 384, "device number at 384");
VX_STATIC_ASSERT(offsetof(VexioServerParam, dwOverWrite) == 388, "overwrite flag at 388");
VX_STATIC_ASSERT(offsetof(VexioServerParam, wDevType) == 392, "server device type at 392");
VX_STATIC_ASSERT(offsetof(VexioServerParam, wAlarmInNum) == 400, "server alarm inputs at 400");
VX_STATIC_ASSERT(offsetof(VexioServerParam, wRS232Num) == 404, "RS-232 count at 404");
VX_STATIC_ASSERT(offsetof(VexioServerParam, wNetIfNum) == 408, "interface count at 408");
VX_STATIC_ASSERT(offsetof(VexioServerParam, wAudioInNum) == 412, "audio inputs at 412");
VX_STATIC_ASSERT(offsetof(VexioServerParam, dwConstant1) == 416, "constant at 416");
VX_STATIC_ASSERT(offsetof(VexioServerParam, dwConstant2) == 420, "constant at 420");
VX_STATIC_ASSERT(sizeof(VexioNetParam) == 676, "VexioNetParam is 676 bytes");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szIPAddress) == 4, "address at 4");
VX_STATIC_ASSERT(offsetof(VexioNetParam, dwPort) == 20, "port at 20");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szSubnetMask) == 24, "mask at 24");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szGateway) == 40, "gateway at 40");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szMulticast) == 56, "multicast at 56");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szMacAddress) == 72, "MAC at 72");
VX_STATIC_ASSERT(offsetof(VexioNetParam, dwHttpPort) == 136, "HTTP port at 136");
VX_STATIC_ASSERT(offsetof(VexioNetParam, wMtu) == 140, "MTU at 140");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szPrimaryDns) == 142, "primary DNS at 142");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szSecondaryDns) == 158, "secondary DNS at 158");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szAlarmHost) == 174, "alarm host at 174");
VX_STATIC_ASSERT(offsetof(VexioNetParam, dwAlarmHostPort) == 192, "alarm host port at 192");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szReserved2) == 196, "empty text at 196");
VX_STATIC_ASSERT(offsetof(VexioNetParam, dwReserved3) == 452, "zero word at 452");
VX_STATIC_ASSERT(offsetof(VexioNetParam, wPPPoEEnable) == 456, "PPPoE enable at 456");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szPPPoEUser) == 458, "PPPoE user at 458");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szPPPoEPassword) == 522, "PPPoE password at 522");
VX_STATIC_ASSERT(offsetof(VexioNetParam, szPPPoEAddress) == 586, "PPPoE address at 586");
VX_STATIC_ASSERT(sizeof(VexioDdnsServer) == 714, "VexioDdnsServer is 714 bytes");
VX_STATIC_ASSERT(offsetof(VexioDdnsServer, szUserName) == 256, "DDNS user at 256");
VX_STATIC_ASSERT(offsetof(VexioDdnsServer, szPassword) == 320, "DDNS password at 320");
VX_STATIC_ASSERT(offsetof(VexioDdnsServer, szDomainName) == 384, "DDNS domain at 384");
VX_STATIC_ASSERT(offsetof(VexioDdnsServer, wPort) == 640, "DDNS port at 640");
VX_STATIC_ASSERT(sizeof(VexioDdnsParam) == 11502, "VexioDdnsParam is 11502 bytes");
VX_STATIC_ASSERT(offsetof(VexioDdnsParam, nServerCount) == 4, "DDNS count at 4");
VX_STATIC_ASSERT(offsetof(VexioDdnsParam, stServers) == 6, "DDNS entries at 6");
VX_STATIC_ASSERT(sizeof(VexioVersionParam) == 460, "VexioVersionParam is 460 bytes");
VX_STATIC_ASSERT(offsetof(VexioVersionParam, szDspVersion) == 128, "DSP version at 128");
VX_STATIC_ASSERT(offsetof(VexioVersionParam, dwPanelVersion) == 256, "panel version at 256");
VX_STATIC_ASSERT(offsetof(VexioVersionParam, szHardwareVersion) == 260, "hardware version at 260");
VX_STATIC_ASSERT(sizeof(VexioUserEntry) == 2400, "VexioUserEntry is 2400 bytes");
VX_STATIC_ASSERT(offsetof(VexioUserEntry, szPassword) == 64, "user password at 64");
VX_STATIC_ASSERT(sizeof(VexioUserParam) == 76880, "VexioUserParam is 76880 bytes");
VX_STATIC_ASSERT(offsetof(VexioUserParam, wUserCount) == 4, "user count at 4");
VX_STATIC_ASSERT(offsetof(VexioUserParam, stUsers) == 6, "user entries at 6");
VX_STATIC_ASSERT(sizeof(VexioDevTime) == 96, "VexioDevTime is 96 bytes");
VX_STATIC_ASSERT(offsetof(VexioDevTime, dwSecond) == 20, "second at 20");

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
VX_STATIC_ASSERT(offsetof(VexioNtpConfig, szServer) == 1, "NTP server at 1");
VX_STATIC_ASSERT(offsetof(VexioNtpConfig, dwPort) == 36, "NTP port at 36");
VX_STATIC_ASSERT(offsetof(VexioNtpConfig, dwInterval) == 40, "NTP interval at 40");
VX_STATIC_ASSERT(offsetof(VexioNtpConfig, szIPv6Server) == 44, "NTP IPv6 server at 44");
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

/* ---- PTZ ---- */
#pragma pack(push, 1)

/** Rectangle drawn on the picture for 3D positioning (PTZ outer command 8). */
typedef struct VexioPtzRect {
    int16_t x1; /**< start corner, 0..255 from the left edge */
    int16_t y1; /**< start corner, 0..255 from the top edge */
    int16_t x2; /**< end corner, 0..255 */
    int16_t y2; /**< end corner, 0..255 */
} VexioPtzRect;

/** PTZ command record of DeviceObject_PTZControl, and the user data of
 *  DeviceObject_GetPTZConfig (24 bytes at least). */
typedef struct VexioPtzCommandParam {
    int16_t  nChannel;        /**< 0: channel as the SDK counts it (from 0) */
    uint8_t  byReserved[2];   /**< 2: not read */
    uint32_t dwPtzCmd;        /**< 4: inner PTZ command number */
    uint32_t dwStop;          /**< 8: 0 start moving / switch on, 1 stop / switch off */
    uint32_t dwSpeed;         /**< 12: speed of a move (low 8 bits sent), or the
                                   cruise route counted from 1 (PtzCruiseRoute) */
    union {
        uint8_t      byPresetNum; /**< 16: preset number of preset commands (one byte) */
        VexioPtzRect stRect;      /**< 16: rectangle of 3D positioning */
    } uArgs;                  /**< 16: the command's arguments (preset number or rectangle) */
} VexioPtzCommandParam;

/** One point of a cruise route or one entry of a preset list (84 bytes). */
typedef struct VexioPtzPoint {
    uint32_t dwPresetIndex;   /**< 0: preset number (from 1 in a route) */
    uint32_t dwDwellTime;     /**< 4: the device's dwell time of the point, seconds */
    uint32_t dwSpeed;         /**< 8: the device's speed of the point */
    uint16_t wState;          /**< 12: 0 valid point; 0xFFFF empty position */
    uint8_t  byReserved[6];   /**< 14: not used */
    char     szName[64];      /**< 20: preset name, NUL-padded (preset list only) */
} VexioPtzPoint;

#define VEXIO_PTZ_ROUTE_POINTS 64   /**< points a cruise route read fills at most */
#define VEXIO_PTZ_LIST_PRESETS 300  /**< entries a preset list fills at most */
#define VEXIO_PTZ_WRITE_POINTS 32   /**< points a cruise route write takes at most */

/** Cruise route or preset list (GetPTZConfig 3 and 9, SetPTZConfig 4 and 5).
 *  The host sizes it: a route read needs the first 64 points (5400 bytes),
 *  a preset list all 300 (25224 bytes). */
typedef struct VexioPtzPointList {
    int16_t       nChannel;          /**< 0: channel as the SDK counts it */
    uint8_t       byReserved1[6];    /**< 2: not used */
    uint32_t      dwCruiseRoute;     /**< 8: route number, from 1 (PtzCruiseRoute) */
    uint32_t      dwPointNum;        /**< 12: entries that follow (PtzCruisePtNum);
                                          0xFFFFFFFF: the route is not enabled */
    uint8_t       byReserved2[8];    /**< 16: not used */
    VexioPtzPoint stPoints[VEXIO_PTZ_LIST_PRESETS]; /**< 24: the entries */
} VexioPtzPointList;

/** Entry of DeviceObject_GetPreset (68 bytes). */
typedef struct VexioPtzPresetItem {
    uint32_t dwPresetIndex;   /**< 0: preset number */
    char     szName[64];      /**< 4: preset name in UTF-8, NUL-padded */
} VexioPtzPresetItem;

#pragma pack(pop)

VX_STATIC_ASSERT(sizeof(VexioPtzRect) == 8, "PTZ rectangle is 8 bytes");
VX_STATIC_ASSERT(sizeof(VexioPtzCommandParam) == 24, "PTZ command record is 24 bytes");
VX_STATIC_ASSERT(offsetof(VexioPtzCommandParam, dwPtzCmd) == 4, "inner command at 4");
VX_STATIC_ASSERT(offsetof(VexioPtzCommandParam, dwStop) == 8, "stop flag at 8");
VX_STATIC_ASSERT(offsetof(VexioPtzCommandParam, dwSpeed) == 12, "speed at 12");
VX_STATIC_ASSERT(offsetof(VexioPtzCommandParam, uArgs) == 16, "preset and rectangle at 16");
VX_STATIC_ASSERT(sizeof(VexioPtzPoint) == 84, "PTZ point is 84 bytes");
VX_STATIC_ASSERT(offsetof(VexioPtzPoint, wState) == 12, "point state at 12");
VX_STATIC_ASSERT(offsetof(VexioPtzPoint, szName) == 20, "point name at 20");
VX_STATIC_ASSERT(offsetof(VexioPtzPointList, dwCruiseRoute) == 8, "route at 8");
VX_STATIC_ASSERT(offsetof(VexioPtzPointList, dwPointNum) == 12, "point count at 12");
VX_STATIC_ASSERT(offsetof(VexioPtzPointList, stPoints) == 24, "points at 24");
VX_STATIC_ASSERT(offsetof(VexioPtzPointList, stPoints[VEXIO_PTZ_ROUTE_POINTS]) == 5400, "a route record is 5400 bytes");
VX_STATIC_ASSERT(sizeof(VexioPtzPointList) == 25224, "a preset list record is 25224 bytes");
VX_STATIC_ASSERT(sizeof(VexioPtzPresetItem) == 68, "preset item is 68 bytes");

#ifdef __cplusplus
}
#endif

#endif /* VEXIO_RECORDS_H */
