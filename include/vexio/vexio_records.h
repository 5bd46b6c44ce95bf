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
    char     szSubnetMask[16];     /**< 24: subnet mask */
    char     szGateway[16];        /**< 40: default gateway */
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
    char     szSoftwareVersion[64]; /**< 0: firmware version text, NUL-terminated */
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

/* ---- alarm detection, read commands 11 to 26 / write commands 6 to 20 ---- */
#pragma pack(push, 1)

/** Motion detection, read command 11 / write command 6 (76 bytes). */
typedef struct VexioMotionParam {
    uint16_t wEnable;            /**< 0: 0 off; on write the low byte is stored */
    uint16_t wSensitivity;       /**< 2: counted from 0 (device level - 1); 255 = detection off */
    int16_t  wChannel;           /**< 4: channel counted from 1 (write only) */
    uint8_t  byReserved[70];     /**< 6 */
} VexioMotionParam;

/** Rows of the motion grid that read command 12 reports, at most. */
#define VEXIO_MOTION_READ_ROWS 18
/** Columns of the motion grid that read command 12 reports, at most. */
#define VEXIO_MOTION_READ_COLS 22
/** Motion grid as read, read command 12 (336 bytes). */
typedef struct VexioMotionAreaParam {
    uint16_t wRows;              /**< 0: grid rows, at most 18 */
    uint16_t wCols;              /**< 2: grid columns, at most 22 */
    uint16_t wReserved[2];       /**< 4: 0 */
    uint32_t dwRowBits[VEXIO_MOTION_READ_ROWS]; /**< 8: per row, bit c set when cell c detects */
    uint8_t  byReserved[256];    /**< 80 */
} VexioMotionAreaParam;

/** Rows of the cell matrix of write command 7. */
#define VEXIO_MOTION_SET_ROWS 64
/** Cells per row of the matrix of write command 7. */
#define VEXIO_MOTION_SET_COLS 96
/** Motion grid as written, write command 7 (24582 bytes). */
typedef struct VexioMotionAreaSet {
    uint8_t  byReserved[4];      /**< 0 */
    uint32_t dwCells[VEXIO_MOTION_SET_ROWS][VEXIO_MOTION_SET_COLS]; /**< 4: cell (r, c), low byte 1 = detect; rows 0-17, columns 0-21 used */
    int16_t  wChannel;           /**< 24580: channel counted from 1 */
} VexioMotionAreaSet;

/** Video blocking alarm, read command 13 / write command 8 (74 bytes). */
typedef struct VexioHideAlarmParam {
    uint16_t wLevel;             /**< 0: 0 off, else the level (read: at most 3) */
    int16_t  wChannel;           /**< 2: channel counted from 1 (write only) */
    uint8_t  byReserved[70];     /**< 4 */
} VexioHideAlarmParam;

/** Video loss alarm, read command 15 / write command 10 (74 bytes). */
typedef struct VexioVideoLostParam {
    uint16_t wEnable;            /**< 0: 0 off, else on (its low byte is stored) */
    int16_t  wChannel;           /**< 2: channel counted from 1 (write only) */
    uint8_t  byReserved[70];     /**< 4 */
} VexioVideoLostParam;

/** Privacy cover flag, read command 16 (74 bytes). */
typedef struct VexioHideParam {
    uint16_t wHide;              /**< 0: 1 when the channel has a cover block */
    uint8_t  byReserved[72];     /**< 2 */
} VexioHideParam;

/** A cover area in the 352 x 288 picture space (80 bytes). */
typedef struct VexioCoverArea {
    int16_t  wLeft;              /**< 0: left edge, 0..352 */
    int16_t  wTop;               /**< 2: top edge, 0..288 */
    int16_t  wRight;             /**< 4: right edge, 0..352 */
    int16_t  wBottom;            /**< 6: bottom edge, 0..288 */
    uint8_t  byReserved[72];     /**< 8 */
} VexioCoverArea;

/** Cover areas of a VexioHideAreaParam. */
#define VEXIO_MAX_COVER_AREAS 6
/** Privacy cover areas, read command 17 / write command 12 (554 bytes). */
typedef struct VexioHideAreaParam {
    int16_t        wAreaCount;                      /**< 0: areas in use, at most 6 */
    VexioCoverArea stArea[VEXIO_MAX_COVER_AREAS];   /**< 2: the areas, the first wAreaCount used */
    int16_t        wChannel;                        /**< 482: channel counted from 1 (write only) */
    uint8_t        byReserved[66];                  /**< 484 */
    uint16_t       wWidth;                          /**< 550: 352 (read only) */
    uint16_t       wHeight;                         /**< 552: 288 (read only) */
} VexioHideAreaParam;

/** PTZ protocol offer, read command 23 (28748 bytes). */
typedef struct VexioPTZProtocolInfo {
    uint32_t dwCount;            /**< 0: 1 */
    int32_t  nProtocolAttr;      /**< 4: the device's protocol attribute byte, passed through */
    char     szName[36];         /**< 8: "1" */
    uint8_t  byReserved[28704];  /**< 44 */
} VexioPTZProtocolInfo;

/** PTZ link of an alarm input to one video input (84 bytes). */
typedef struct VexioAlarmPtzLink {
    uint16_t wType;              /**< 0: link type (read) */
    uint16_t wValue;             /**< 2: link value (read) */
    uint16_t wSetType;           /**< 4: link type (read; the write takes its low byte) */
    uint16_t wSetValue;          /**< 6: link value (read; the write takes its low byte) */
    uint16_t wReserved[2];       /**< 8: 0 */
    uint8_t  byReserved[72];     /**< 12 */
} VexioAlarmPtzLink;

/** A time segment of an alarm input's day (80 bytes). */
typedef struct VexioAlarmSegment {
    uint16_t wBeginHour;         /**< 0: begin hour, 0..23 (a write uses the low byte) */
    uint16_t wBeginMinute;       /**< 2: begin minute, 0..59 (low byte) */
    uint16_t wEndHour;           /**< 4: end hour, 0..24 (low byte) */
    uint16_t wEndMinute;         /**< 6: end minute, 0..59 (low byte) */
    uint8_t  byReserved[72];     /**< 8 */
} VexioAlarmSegment;

/** Time segments of a VexioAlarmDay. */
#define VEXIO_ALARM_DAY_SEGMENTS 6
/** One day of an alarm input's schedule (730 bytes). */
typedef struct VexioAlarmDay {
    char              szDay[16];                           /**< 0: "MON" .. "SUN" */
    int16_t           wSegmentCount;                       /**< 16: segments in use (read: 6) */
    VexioAlarmSegment stSegment[VEXIO_ALARM_DAY_SEGMENTS]; /**< 18: the segments, the first wSegmentCount used */
    uint8_t           byReserved[232];                     /**< 498 */
} VexioAlarmDay;

/** Alarm-output entries of the alarm input and exception records. */
#define VEXIO_MAX_ALARM_OUT 64
/** PTZ links of an alarm input, one per video input. */
#define VEXIO_MAX_PTZ_LINKS 16
/** Alarm input, read command 24 / write command 18 (16852 bytes). */
typedef struct VexioAlarmInParam {
    char              szName[128];                     /**< 0: "Alarmin_%d", channel counted from 0 (read only) */
    uint16_t          wContactType;                    /**< 128: 1 normally open (device type 0), 0 normally closed (type 1) */
    uint16_t          wEnable;                         /**< 130: 1 the input raises alarms, 0 not */
    uint16_t          wReserved1;                      /**< 132: 0 */
    uint16_t          wHandleBit8;                     /**< 134: handling bit 8 (a write only sets it) */
    uint16_t          wHandleBit0;                     /**< 136: handling bit 0 (a write only sets it) */
    uint16_t          wHandleBit3;                     /**< 138: handling bit 3 (a write only sets it) */
    uint16_t          wAlarmOutNum;                    /**< 140: alarm outputs of the device (read only) */
    uint16_t          wReserved2;                      /**< 142: 0 */
    uint8_t           byReserved3[4];                  /**< 144 */
    int16_t           wVideoInNum;                     /**< 148: read: video inputs; write: PTZ links to store */
    uint16_t          wAlarmOut[VEXIO_MAX_ALARM_OUT];  /**< 150: 0 (read only) */
    uint8_t           byReserved4[640];                /**< 278 */
    VexioAlarmPtzLink stPtzLink[VEXIO_MAX_PTZ_LINKS];  /**< 918: one per video input */
    uint8_t           byReserved5[9408];               /**< 2262 */
    VexioAlarmDay     stDay[7];                        /**< 11670: day 0 = Monday */
    int16_t           wChannel;                        /**< 16780: alarm input counted from 1 (write only) */
    uint8_t           byReserved6[70];                 /**< 16782 */
} VexioAlarmInParam;

/** Exception handling, read command 26 / write command 20 (470 bytes); the
 * handling mask is that of alarm input 1. */
typedef struct VexioExceptionParam {
    uint8_t  byReserved1[128];                 /**< 0 */
    uint16_t wReserved2;                       /**< 128: 0 */
    uint16_t wHandleBit8;                      /**< 130: a write only sets it */
    uint16_t wHandleBit0;                      /**< 132: a write only sets it */
    uint16_t wHandleBit7;                      /**< 134: read only */
    uint16_t wHandleBit3;                      /**< 136: a write only sets it */
    uint16_t wAlarmOutNum;                     /**< 138: alarm outputs of the device (read only) */
    uint16_t wReserved3;                       /**< 140: 0 */
    uint16_t wAlarmOut[VEXIO_MAX_ALARM_OUT];   /**< 142: 0 (read only) */
    uint8_t  byReserved4[200];                 /**< 270 */
} VexioExceptionParam;

/* ---- record schedules: DeviceObject_GetRecordConfig(Ex) / SetRecordConfig(Ex) ---- */

/** A day block of the record schedules (80 bytes). */
typedef struct VexioRecordDay {
    uint32_t dwFirst;            /**< 0: a read sets 0 */
    uint8_t  byReserved[76];     /**< 4 */
} VexioRecordDay;

/** Half-hour cells of a day of VexioRecordConfig. */
#define VEXIO_RECORD_CELLS 48
/** Record schedule in half-hour cells (1248 bytes). Cell k of a day covers
 * k x 30 minutes from midnight: '0' no recording, '1' regular, '2' motion,
 * '4' alarm, '5' motion and alarm. */
typedef struct VexioRecordConfig {
    int32_t        iRecord;                       /**< 0: 1 recording on; a write with 0 clears the schedule */
    VexioRecordDay stDay[7];                      /**< 4: one block per day, day 0 = Monday */
    char           szCells[7][VEXIO_RECORD_CELLS]; /**< 564: day 0 = Monday */
    uint8_t        byReserved1[12];               /**< 900 */
    uint32_t       dwRedundancy;                  /**< 912: read only */
    uint32_t       dwValid;                       /**< 916: a read sets 1 */
    uint8_t        byReserved2[324];              /**< 920 */
    uint32_t       dwStreamType;                  /**< 1244: stream recorded (taken by a write) */
} VexioRecordConfig;

/** A record segment (16 bytes). */
typedef struct VexioRecordSegment {
    uint8_t  byBeginHour;        /**< 0: begin hour, 0..23 */
    uint8_t  byBeginMinute;      /**< 1: begin minute, 0..59 */
    uint8_t  byEndHour;          /**< 2: end hour, 0..24 */
    uint8_t  byEndMinute;        /**< 3: end minute, 0..59 */
    uint32_t dwKind;             /**< 4: 0 not used, 1 regular, 2 motion, 4 alarm, 5 motion and alarm */
    uint8_t  byReserved[8];      /**< 8 */
} VexioRecordSegment;

/** Segments of a day of VexioRecordConfigEx. */
#define VEXIO_RECORD_SEGMENTS 8
/** Record schedule in segments (1808 bytes). */
typedef struct VexioRecordConfigEx {
    int32_t            iRecord;                            /**< 0: 1 recording on; 0 clears on write */
    VexioRecordDay     stDay[7];                           /**< 4: one block per day, day 0 = Monday */
    uint8_t            byReserved1[4];                     /**< 564 */
    VexioRecordSegment stSegment[7][VEXIO_RECORD_SEGMENTS]; /**< 568: day 0 = Monday */
    uint8_t            byReserved2[12];                    /**< 1464 */
    uint32_t           dwRedundancy;                       /**< 1476: read only */
    uint32_t           dwValid;                            /**< 1480: a read sets 1 */
    uint8_t            byReserved3[320];                   /**< 1484 */
    uint32_t           dwStreamType;                       /**< 1804: stream recorded */
} VexioRecordConfigEx;

#pragma pack(pop)

VX_STATIC_ASSERT(sizeof(VexioMotionParam) == 76, "motion record is 76 bytes");
VX_STATIC_ASSERT(offsetof(VexioMotionParam, wChannel) == 4, "motion channel at 4");
VX_STATIC_ASSERT(sizeof(VexioMotionAreaParam) == 336, "motion grid record is 336 bytes");
VX_STATIC_ASSERT(offsetof(VexioMotionAreaParam, dwRowBits) == 8, "motion grid rows at 8");
VX_STATIC_ASSERT(sizeof(VexioMotionAreaSet) == 24582, "motion grid write record is 24582 bytes");
VX_STATIC_ASSERT(offsetof(VexioMotionAreaSet, dwCells) == 4, "motion grid cells at 4");
VX_STATIC_ASSERT(offsetof(VexioMotionAreaSet, wChannel) == 24580, "motion grid channel at 24580");
VX_STATIC_ASSERT(sizeof(VexioHideAlarmParam) == 74, "blocking record is 74 bytes");
VX_STATIC_ASSERT(offsetof(VexioHideAlarmParam, wChannel) == 2, "blocking channel at 2");
VX_STATIC_ASSERT(sizeof(VexioVideoLostParam) == 74, "video-loss record is 74 bytes");
VX_STATIC_ASSERT(offsetof(VexioVideoLostParam, wChannel) == 2, "video-loss channel at 2");
VX_STATIC_ASSERT(sizeof(VexioHideParam) == 74, "cover flag record is 74 bytes");
VX_STATIC_ASSERT(sizeof(VexioCoverArea) == 80, "cover area is 80 bytes");
VX_STATIC_ASSERT(sizeof(VexioHideAreaParam) == 554, "cover area record is 554 bytes");
VX_STATIC_ASSERT(offsetof(VexioHideAreaParam, stArea) == 2, "cover areas at 2");
VX_STATIC_ASSERT(offsetof(VexioHideAreaParam, wChannel) == 482, "cover channel at 482");
VX_STATIC_ASSERT(offsetof(VexioHideAreaParam, wWidth) == 550, "cover width at 550");
VX_STATIC_ASSERT(offsetof(VexioHideAreaParam, wHeight) == 552, "cover height at 552");
VX_STATIC_ASSERT(sizeof(VexioPTZProtocolInfo) == 28748, "PTZ protocol record is 28748 bytes");
VX_STATIC_ASSERT(offsetof(VexioPTZProtocolInfo, nProtocolAttr) == 4, "protocol attribute at 4");
VX_STATIC_ASSERT(offsetof(VexioPTZProtocolInfo, szName) == 8, "protocol name at 8");
VX_STATIC_ASSERT(sizeof(VexioAlarmPtzLink) == 84, "PTZ link is 84 bytes");
VX_STATIC_ASSERT(sizeof(VexioAlarmSegment) == 80, "alarm segment is 80 bytes");
VX_STATIC_ASSERT(sizeof(VexioAlarmDay) == 730, "alarm day is 730 bytes");
VX_STATIC_ASSERT(offsetof(VexioAlarmDay, wSegmentCount) == 16, "segment count at 16");
VX_STATIC_ASSERT(offsetof(VexioAlarmDay, stSegment) == 18, "segments at 18");
VX_STATIC_ASSERT(sizeof(VexioAlarmInParam) == 16852, "alarm input record is 16852 bytes");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, wContactType) == 128, "contact type at 128");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, wHandleBit8) == 134, "handling bit 8 at 134");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, wAlarmOutNum) == 140, "alarm outputs at 140");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, wVideoInNum) == 148, "video inputs at 148");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, wAlarmOut) == 150, "alarm output list at 150");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, stPtzLink) == 918, "PTZ links at 918");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, stDay) == 11670, "days at 11670");
VX_STATIC_ASSERT(offsetof(VexioAlarmInParam, wChannel) == 16780, "alarm input channel at 16780");
VX_STATIC_ASSERT(sizeof(VexioExceptionParam) == 470, "exception record is 470 bytes");
VX_STATIC_ASSERT(offsetof(VexioExceptionParam, wHandleBit8) == 130, "exception bit 8 at 130");
VX_STATIC_ASSERT(offsetof(VexioExceptionParam, wHandleBit7) == 134, "exception bit 7 at 134");
VX_STATIC_ASSERT(offsetof(VexioExceptionParam, wAlarmOutNum) == 138, "exception alarm outputs at 138");
VX_STATIC_ASSERT(offsetof(VexioExceptionParam, wAlarmOut) == 142, "exception alarm output list at 142");
VX_STATIC_ASSERT(sizeof(VexioRecordDay) == 80, "record day block is 80 bytes");
VX_STATIC_ASSERT(offsetof(VexioRecordConfig, stDay) == 4, "record days at 4");
VX_STATIC_ASSERT(offsetof(VexioRecordConfig, szCells) == 564, "record cells at 564");
VX_STATIC_ASSERT(offsetof(VexioRecordConfig, dwRedundancy) == 912, "record redundancy at 912");
VX_STATIC_ASSERT(offsetof(VexioRecordConfig, dwValid) == 916, "record valid word at 916");
VX_STATIC_ASSERT(offsetof(VexioRecordConfig, dwStreamType) == 1244, "record stream type at 1244");
VX_STATIC_ASSERT(sizeof(VexioRecordConfig) == 1248, "record configuration is 1248 bytes");
VX_STATIC_ASSERT(sizeof(VexioRecordSegment) == 16, "record segment is 16 bytes");
VX_STATIC_ASSERT(offsetof(VexioRecordSegment, dwKind) == 4, "segment kind at 4");
VX_STATIC_ASSERT(sizeof(VexioRecordConfigEx) == 1808, "extended record configuration is 1808 bytes");
VX_STATIC_ASSERT(offsetof(VexioRecordConfigEx, stSegment) == 568, "record segments at 568");
VX_STATIC_ASSERT(offsetof(VexioRecordConfigEx, dwRedundancy) == 1476, "extended redundancy at 1476");
VX_STATIC_ASSERT(offsetof(VexioRecordConfigEx, dwValid) == 1480, "extended valid word at 1480");
VX_STATIC_ASSERT(offsetof(VexioRecordConfigEx, dwStreamType) == 1804, "extended stream type at 1804");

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
/* ---- device information, encoding and picture ------------------------- */
#pragma pack(push, 1)

/** One channel entry of the device information records (364 bytes). */
typedef struct VexioChannelEntry {
    char     szName[256];        /**< 0: channel name, UTF-8, NUL-terminated */
    char     szSecondText[32];   /**< 256: second text; empty for audio and alarm entries */
    uint16_t wChannelNo;         /**< 288: channel number (video from 1, analog audio from 601) */
    uint16_t wOne;               /**< 290: always 1 */
    uint16_t wAudioFlag;         /**< 292: 0xFFFF for audio entries, else left as it was */
    uint8_t  byReserved[70];     /**< 294: left as it was */
} VexioChannelEntry;

/** Daylight-saving block of the device information record (12 bytes); all 0
 *  unless filled. Weeks count from 0 (0 the first week, 4 the last). */
typedef struct VexioDstBlock {
    uint8_t byRead;              /**< 0: 1 when the daylight-saving period was read */
    uint8_t byByWeek;            /**< 1: 1 when the period is given by week (the rest is filled only then) */
    uint8_t byBeginMonth;        /**< 2: 1..12 */
    uint8_t byBeginWeek;         /**< 3: 0..3, 4 the last week */
    uint8_t byBeginWeekday;      /**< 4: 0 Sunday .. 6 */
    uint8_t byBeginHour;         /**< 5: 0..23 */
    uint8_t byBeginMinute;       /**< 6: 0..59 */
    uint8_t byEndMonth;          /**< 7: 1..12 */
    uint8_t byEndWeek;           /**< 8: 0..3, 4 the last week */
    uint8_t byEndWeekday;        /**< 9: 0 Sunday .. 6 */
    uint8_t byEndHour;           /**< 10: 0..23 */
    uint8_t byEndMinute;         /**< 11: 0..59 */
} VexioDstBlock;

#define VEXIO_DEVINFO_CHANNELS 256 /**< channel entries of the device information record */

/** Device information, read command 4 (93696 bytes). */
typedef struct VexioDevInfo {
    char              szSerialNumber[128]; /**< 0: serial number, at most 48 characters */
    char              szDevName[256];      /**< 128: device name, UTF-8 ("Dev_" + address when the device has none) */
    uint8_t           byReserved1[36];     /**< 384 */
    uint32_t          dwDevType;           /**< 420: device type code of the login */
    int16_t           nVoiceType;          /**< 424: talk voice type: -1 none, 1, 2 or 6 */
    uint16_t          wAlarmInNum;         /**< 426: alarm inputs */
    uint16_t          wAlarmOutNum;        /**< 428: alarm outputs */
    uint16_t          wAudioChanNum;       /**< 430: audio channels */
    uint16_t          wDiskNum;            /**< 432: disks */
    uint16_t          wVideoChanNum;       /**< 434: video channels */
    uint16_t          wZero;               /**< 436: 0 */
    uint16_t          wOne;                /**< 438: 1 */
    VexioChannelEntry stChannels[VEXIO_DEVINFO_CHANNELS]; /**< 440: entry i for video channel i + 1 */
    uint8_t           byReserved2[4];      /**< 93624 */
    VexioDstBlock     stDst;               /**< 93628: daylight saving */
    uint8_t           byReserved3[56];     /**< 93640 */
} VexioDevInfo;

/** Extended device information, read command 33 (the header; the channel
 *  entries are in the host's array). Fields not listed are left as they were. */
typedef struct VexioDevInfoEx {
    char               szSerialNumber[128]; /**< 0: serial number, at most 48 characters */
    char               szDevName[256];      /**< 128: device name, UTF-8 */
    uint8_t            byReserved1[36];     /**< 384 */
    uint32_t           dwDevType;           /**< 420: device type code */
    int16_t            nVoiceType;          /**< 424: talk voice type: -1 none, 1, 2 or 6 */
    uint16_t           wAlarmInNum;         /**< 426: alarm inputs */
    uint16_t           wAlarmOutNum;        /**< 428: alarm outputs */
    uint16_t           wAudioChanNum;       /**< 430: analog audio channels + analog video channels */
    uint16_t           wDiskNum;            /**< 432: disks */
    uint16_t           wAnalogChanNum;      /**< 434: video channels N of the host's total */
    uint16_t           wZero[3];            /**< 436: 0 */
    uint16_t           wOne;                /**< 442: 1 */
    uint8_t            byReserved2[4];      /**< 444 */
    VexioChannelEntry* pstChannelInfo;      /**< 448: input: the host's array of channel entries */
    int16_t            iChanNumTotal;       /**< 456: input: entries in that array (read command 32's count) */
} VexioDevInfoEx;

/** Compression, read command 10 / write command 5 (100 bytes). */
typedef struct VexioCompressionParam {
    uint8_t  byReserved1[6];     /**< 0 */
    uint16_t wBitRateType;       /**< 6: 1 constant bit rate, 0 any other */
    uint8_t  byReserved2[12];    /**< 8 */
    uint32_t dwEncodeValue;      /**< 20: the stream's encoding value (low byte used) */
    uint8_t  byReserved3[4];     /**< 24 */
    int16_t  wChannel;           /**< 28: channel counted from 1 (write only) */
    int16_t  wStream;            /**< 30: 2 the second stream, else the main stream (write only) */
    uint8_t  byReserved4[68];    /**< 32 */
} VexioCompressionParam;

/** Picture (channel name and time overlays), read command 18 / write
 *  command 13 (350 bytes). Positions in a 352 x 288 space. */
typedef struct VexioPicParam {
    char     szChannelName[256]; /**< 0: UTF-8, at most 255 bytes (the device keeps 31) */
    uint16_t wNameShow;          /**< 256: channel-name overlay shown */
    int16_t  wNameX;             /**< 258: channel-name overlay x, 0..352 */
    int16_t  wNameY;             /**< 260: channel-name overlay y, 0..288 */
    uint16_t wTimeShow;          /**< 262: time overlay shown */
    int16_t  wTimeX;             /**< 264: time overlay x */
    int16_t  wTimeY;             /**< 266: time overlay y */
    uint16_t wDateFormat;        /**< 268: the device's date format */
    uint16_t wConst4;            /**< 270: 4 (read only) */
    uint16_t wTimeOption;        /**< 272: time overlay option byte */
    uint16_t wTimeFormat;        /**< 274: the device's time format */
    uint16_t wConst2;            /**< 276: 2 (read only) */
    uint16_t wWidth;             /**< 278: 352 (read only) */
    uint16_t wHeight;            /**< 280: 288 (read only) */
    int16_t  wChannel;           /**< 282: channel counted from 1 (write only) */
    uint8_t  byReserved[66];     /**< 284 */
} VexioPicParam;

#define VEXIO_SHOW_STRINGS 8 /**< text overlays of a channel */

/** One text overlay (206 bytes); x in 0..704, y in 0..576. */
typedef struct VexioShowStringEntry {
    char     szText[128];        /**< 0: UTF-8, at most 127 bytes (the device keeps 63) */
    uint16_t wShow;              /**< 128: shown */
    int16_t  wX;                 /**< 130: x, 0..704 */
    int16_t  wY;                 /**< 132: y, 0..576 */
    uint8_t  byReserved[72];     /**< 134 */
} VexioShowStringEntry;

/** Text overlays, read command 19 / write command 14 (2134 bytes). */
typedef struct VexioShowStringParam {
    int16_t              wCount;      /**< 0: overlays; the read sets 8, the write uses at most 8 */
    VexioShowStringEntry stEntries[VEXIO_SHOW_STRINGS]; /**< 2: the overlays, the first wCount used */
    uint8_t              byReserved1[412]; /**< 1650 */
    int16_t              wChannel;    /**< 2062: channel counted from 1 (write only) */
    uint8_t              byReserved2[70]; /**< 2064 */
} VexioShowStringParam;

/** PTZ serial line (RS-485), read command 20 / write command 15 (88 bytes). */
typedef struct VexioRS485Param {
    uint32_t dwBaudRate;         /**< 0: baud-rate code 4..14 (13 unsupported); low byte used */
    uint16_t wDataBits;          /**< 4: data bits as the device keeps them */
    uint16_t wStopBits;          /**< 6: 0 one stop bit, 1 two */
    uint16_t wParity;            /**< 8: parity as the device keeps it */
    uint16_t wFlowControl;       /**< 10: 0 (read only) */
    uint16_t wReserved;          /**< 12: 0 (read only) */
    uint16_t wDecoderAddress;    /**< 14: the decoder byte of the line */
    int16_t  wChannel;           /**< 16: channel counted from 1 (write only) */
    uint8_t  byReserved[70];     /**< 18 */
} VexioRS485Param;

#define VEXIO_RESOLUTIONS 128 /**< entries of the resolution list record */

/** One resolution name (174 bytes). */
typedef struct VexioResolutionEntry {
    char    szName[64];          /**< 0: name, "D1", "CIF", ... */
    char    szSize[32];          /**< 64: width "*" height */
    char    szIndex[6];          /**< 96: the device's image-size index, decimal */
    uint8_t byReserved[72];      /**< 102 */
} VexioResolutionEntry;

/** Resolution list, read command 27 (22346 bytes). */
typedef struct VexioResolutionList {
    uint16_t             wCount;      /**< 0: entries used, 30 */
    VexioResolutionEntry stEntries[VEXIO_RESOLUTIONS]; /**< 2: the entries, the first wCount used */
    uint8_t              byReserved[72]; /**< 22274 */
} VexioResolutionList;

#pragma pack(pop)

VX_STATIC_ASSERT(sizeof(VexioChannelEntry) == 364, "channel entry is 364 bytes");
VX_STATIC_ASSERT(offsetof(VexioChannelEntry, szSecondText) == 256, "second text at 256");
VX_STATIC_ASSERT(offsetof(VexioChannelEntry, wChannelNo) == 288, "channel number at 288");
VX_STATIC_ASSERT(offsetof(VexioChannelEntry, wOne) == 290, "word 1 at 290");
VX_STATIC_ASSERT(offsetof(VexioChannelEntry, wAudioFlag) == 292, "audio flag at 292");
VX_STATIC_ASSERT(sizeof(VexioDstBlock) == 12, "DST block is 12 bytes");
VX_STATIC_ASSERT(sizeof(VexioDevInfo) == 93696, "device information record is 93696 bytes");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, szDevName) == 128, "device name at 128");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, dwDevType) == 420, "device type at 420");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, nVoiceType) == 424, "voice type at 424");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, wAudioChanNum) == 430, "audio channels at 430");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, wVideoChanNum) == 434, "video channels at 434");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, wOne) == 438, "word 1 at 438");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, stChannels) == 440, "channel entries at 440");
VX_STATIC_ASSERT(offsetof(VexioDevInfo, stDst) == 93628, "DST block at 93628");
VX_STATIC_ASSERT(offsetof(VexioDevInfoEx, nVoiceType) == 424, "extended voice type at 424");
VX_STATIC_ASSERT(offsetof(VexioDevInfoEx, wAnalogChanNum) == 434, "analog channels at 434");
VX_STATIC_ASSERT(offsetof(VexioDevInfoEx, wOne) == 442, "extended word 1 at 442");
VX_STATIC_ASSERT(offsetof(VexioDevInfoEx, pstChannelInfo) == 448, "channel array at 448");
VX_STATIC_ASSERT(offsetof(VexioDevInfoEx, iChanNumTotal) == 456, "channel total at 456");
VX_STATIC_ASSERT(sizeof(VexioCompressionParam) == 100, "compression record is 100 bytes");
VX_STATIC_ASSERT(offsetof(VexioCompressionParam, wBitRateType) == 6, "bit-rate type at 6");
VX_STATIC_ASSERT(offsetof(VexioCompressionParam, dwEncodeValue) == 20, "encoding value at 20");
VX_STATIC_ASSERT(offsetof(VexioCompressionParam, wChannel) == 28, "compression channel at 28");
VX_STATIC_ASSERT(offsetof(VexioCompressionParam, wStream) == 30, "compression stream at 30");
VX_STATIC_ASSERT(sizeof(VexioPicParam) == 350, "picture record is 350 bytes");
VX_STATIC_ASSERT(offsetof(VexioPicParam, wNameShow) == 256, "name overlay shown at 256");
VX_STATIC_ASSERT(offsetof(VexioPicParam, wTimeShow) == 262, "time overlay shown at 262");
VX_STATIC_ASSERT(offsetof(VexioPicParam, wDateFormat) == 268, "date format at 268");
VX_STATIC_ASSERT(offsetof(VexioPicParam, wTimeOption) == 272, "time option at 272");
VX_STATIC_ASSERT(offsetof(VexioPicParam, wHeight) == 280, "height at 280");
VX_STATIC_ASSERT(offsetof(VexioPicParam, wChannel) == 282, "picture channel at 282");
VX_STATIC_ASSERT(sizeof(VexioShowStringEntry) == 206, "text overlay entry is 206 bytes");
VX_STATIC_ASSERT(offsetof(VexioShowStringEntry, wShow) == 128, "overlay shown at 128");
VX_STATIC_ASSERT(offsetof(VexioShowStringEntry, wY) == 132, "overlay y at 132");
VX_STATIC_ASSERT(sizeof(VexioShowStringParam) == 2134, "text overlay record is 2134 bytes");
VX_STATIC_ASSERT(offsetof(VexioShowStringParam, stEntries) == 2, "overlay entries at 2");
VX_STATIC_ASSERT(offsetof(VexioShowStringParam, wChannel) == 2062, "overlay channel at 2062");
VX_STATIC_ASSERT(sizeof(VexioRS485Param) == 88, "RS-485 record is 88 bytes");
VX_STATIC_ASSERT(offsetof(VexioRS485Param, wStopBits) == 6, "stop bits at 6");
VX_STATIC_ASSERT(offsetof(VexioRS485Param, wDecoderAddress) == 14, "decoder byte at 14");
VX_STATIC_ASSERT(offsetof(VexioRS485Param, wChannel) == 16, "RS-485 channel at 16");
VX_STATIC_ASSERT(sizeof(VexioResolutionEntry) == 174, "resolution entry is 174 bytes");
VX_STATIC_ASSERT(offsetof(VexioResolutionEntry, szSize) == 64, "resolution size at 64");
VX_STATIC_ASSERT(offsetof(VexioResolutionEntry, szIndex) == 96, "resolution index at 96");
VX_STATIC_ASSERT(sizeof(VexioResolutionList) == 22346, "resolution list is 22346 bytes");
VX_STATIC_ASSERT(offsetof(VexioResolutionList, stEntries) == 2, "resolution entries at 2");

#ifdef __cplusplus
}
#endif

#endif /* VEXIO_RECORDS_H */
