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

#pragma pack(pop)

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

#ifdef __cplusplus
}
#endif

#endif /* VEXIO_RECORDS_H */
